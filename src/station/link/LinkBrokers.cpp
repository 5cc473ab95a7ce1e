// The link's broker list: where new connections go, the moves as they fail,
// the way back to the preferred broker once it answers, and one resync after
// the listeners reconnected.
#include "station/link/StationLink.h"

#include "logging/uLogger.h"
#include "station/link/BrokerProbe.h"

#include <QRandomGenerator>

#include <mutex>

namespace {
// The server may be moving between brokers too and miss the resync's question
// for the alarm list: it is asked again, a jittered 2 to 4 s apart (a ward's
// stations do not ask in step), until an answer arrives or the tries run out.
// A list answered twice changes nothing on the tiles.
constexpr int kAlarmListAsks = 5;
// Listeners still reconnecting when the first is back: the resync waits for
// them this long at most.
constexpr int kResyncWaitMs = 3000;

int AlarmListAskAgainMs()
{
    return 2000 + QRandomGenerator::global()->bounded(2000);
}
} // namespace

// Hands the choice's moves, made on any thread, to the link while it lives;
// cleared under the lock when it goes.
struct TStationLink::TBrokerMoves {
    std::mutex Mutex;
    TStationLink *Link = nullptr;

    void Post(const TBrokerChoice::TPick &aFrom, const TBrokerChoice::TPick &aTo)
    {
        std::lock_guard lock(Mutex);
        if (Link)
            QMetaObject::invokeMethod(
                Link, [link = Link, aFrom, aTo] { link->BrokerMoved(aFrom, aTo); }, Qt::QueuedConnection);
    }
};

void TStationLink::StartBrokerChoice()
{
    const TBrokerListReading reading = ReadBrokerList(FSettings.Host, FSettings.Port);
    for (const QString &rejected : reading.Rejected)
        LogError(QStringLiteral("Broker address ignored: ") + rejected);
    std::vector<TBrokerAddress> addresses = reading.Addresses;
    // Nothing usable: the setting as it is, which fails and says so as before.
    if (addresses.empty())
        addresses.push_back({FSettings.Host.trimmed(), FSettings.Port});
    FBrokers = std::make_shared<TBrokerChoice>(std::move(addresses));
    FBrokerMoves = std::make_shared<TBrokerMoves>();
    FBrokerMoves->Link = this;
    FBrokers->SetOnMoved([moves = FBrokerMoves](const auto &aFrom, const auto &aTo) { moves->Post(aFrom, aTo); });
    FReturnPolicy = TReturnPolicy(FServices.BrokerReturnMs);
    TimerBrokerReturn.setInterval(std::max(100, int(std::min<qint64>(FServices.BrokerReturnMs / 10, 30000))));
    connect(&TimerBrokerReturn, &QTimer::timeout, this, &TStationLink::TimerBrokerReturnTimer);
    TimerAlarmListUnanswered.setSingleShot(true);
    connect(&TimerAlarmListUnanswered, &QTimer::timeout, this, &TStationLink::AskAlarmListUntilAnswered);
    if (FBrokers->Count() > 1)
        TimerBrokerReturn.start();
}

void TStationLink::StopBrokerChoice()
{
    TimerBrokerReturn.stop();
    TimerAlarmListUnanswered.stop();
    FPreferredProbe.reset();
    if (!FBrokerMoves)
        return;
    std::lock_guard lock(FBrokerMoves->Mutex);
    FBrokerMoves->Link = nullptr;
}

QString TStationLink::BrokerInUse() const
{
    return FBrokers ? FBrokers->Current().Address.Text() : QString();
}

bool TStationLink::OnPreferredBroker() const
{
    return !FBrokers || FBrokers->OnPreferred();
}

void TStationLink::BrokerMoved(const TBrokerChoice::TPick &aFrom, const TBrokerChoice::TPick &aTo)
{
    FReturnPolicy.Moved(QDateTime::currentMSecsSinceEpoch());
    // A listener still trying the broker left behind gives up at once.
    for (auto &listener : FListeners)
        listener->LeaveAttemptOn(aFrom.Index);
    const QString move = aFrom.Address.Text() + QStringLiteral(" -> ") + aTo.Address.Text();
    if (const auto told = FOutageRepeats.Pass(move, QDateTime::currentMSecsSinceEpoch())) {
        LogError(QStringLiteral("Broker changed: ") + *told);
        Note(TJournalKind::BrokerMoved, *told);
    }
    Q_EMIT BrokerChanged();
}

// No nurse's request on its way and nothing the user is doing: a move now
// interrupts nobody. The move itself loses nothing (each listener subscribes
// on the preferred broker before it leaves the other).
bool TStationLink::QuietMoment() const
{
    return !FLost && FWorker && FWorker->Pending() == 0 && !(FServices.Busy && FServices.Busy());
}

// The preferred broker is asked first from a session of its own; the
// listeners move only when it answered.
void TStationLink::TimerBrokerReturnTimer()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!FBrokers || FPreferredProbe || !FReturnPolicy.ShouldReturn(FBrokers->Current().Index, QuietMoment(), now))
        return;
    // Counted as a move even when the preferred broker does not answer: the
    // next try waits the whole interval.
    FReturnPolicy.Moved(now);
    Trace(QStringLiteral("Probing the preferred broker"));
    const TBrokerAddress preferred = FBrokers->At(0);
    TListenerEndpoint endpoint{preferred.Host,
                               preferred.Port,
                               FSettings.Login,
                               FSettings.Passcode,
                               FSettings.AlarmQueue,
                               FSettings.MaxFrameBytes,
                               nullptr,
                               FSettings.Tls};
    FPreferredProbe = std::make_unique<TBrokerProbe>(
        endpoint,
        FServices.ListenerSessions ? FServices.ListenerSessions : TListenerConnection::DefaultFactory(),
        [this](bool aAnswered, const QString &aError) { PreferredProbed(aAnswered, aError); });
}

void TStationLink::PreferredProbed(bool aAnswered, const QString &aError)
{
    FPreferredProbe.reset();
    if (!aAnswered) {
        ++FReturnsDeclined;
        LogError(QStringLiteral("The preferred broker did not answer; staying on ") + BrokerInUse() +
                 QStringLiteral(": ") + aError);
        return;
    }
    Trace(QStringLiteral("Back to the preferred broker"));
    FBrokers->MoveTo(0);
}

// One resync for the listeners that reconnected together: once all are
// subscribed again (or after a short wait for those still failing).
void TStationLink::ResyncSoon()
{
    bool allUp = true;
    for (auto it = FListenerUp.cbegin(); it != FListenerUp.cend(); ++it)
        allUp = allUp && it.value();
    if (allUp)
        FResyncSoon.start(kResyncSettleMs);
    else if (!FResyncSoon.isActive())
        FResyncSoon.start(kResyncWaitMs);
}

void TStationLink::Resync()
{
    if (!FRegistered || FWrongVersion)
        return;
    Trace(QStringLiteral("Resync on ") + BrokerInUse());
    ++FResyncs;
    RetrieveBedList(false);
    FAlarmListAsksLeft = kAlarmListAsks;
    AskAlarmListUntilAnswered();
    RequestPagerList();
    if (FPumpsListening)
        TimerPumpsListTimer();
}

void TStationLink::AskAlarmListUntilAnswered()
{
    if (FAlarmListAsksLeft <= 0 || !FRegistered || FWrongVersion)
        return;
    --FAlarmListAsksLeft;
    RequestAlarmList(true);
    TimerAlarmListUnanswered.start(AlarmListAskAgainMs());
}

void TStationLink::AlarmListAnswered()
{
    FAlarmListAsksLeft = 0;
    TimerAlarmListUnanswered.stop();
}
