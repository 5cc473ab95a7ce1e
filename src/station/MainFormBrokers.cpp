// The main window's broker list: the one broker all its connections use, the
// moves between brokers as they fail, the way back to the preferred one at a
// quiet moment, and the resync once the listeners are together again.
#include "station/MainForm.h"
#include "station/MainFormShared.h"
#include "station/StationTexts.h"

#include "config/uConfiguration.h"
#include "logging/uLogger.h"
#include "station/StatusWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QRandomGenerator>

#include <mutex>

using namespace main_form;

namespace {
// The server may be moving between brokers too and miss the resync's question
// for the alarm list: it is asked again, a jittered 2 to 4 s apart (a ward's
// stations do not ask in step), until an answer arrives or the tries run out.
// A list answered twice changes nothing on the tiles.
constexpr int kAlarmListAsks = 5;

int AlarmListAskAgainMs()
{
    return 2000 + QRandomGenerator::global()->bounded(2000);
}
} // namespace

// Hands the choice's moves, made on any thread, to the main window while it
// lives; cleared under the lock when it goes.
struct TMainForm::TBrokerMoves {
    std::mutex Mutex;
    TMainForm *Form = nullptr;

    void Post(const TBrokerChoice::TPick &aFrom, const TBrokerChoice::TPick &aTo)
    {
        std::lock_guard lock(Mutex);
        if (Form)
            QMetaObject::invokeMethod(
                Form, [form = Form, aFrom, aTo] { form->BrokerMoved(aFrom, aTo); }, Qt::QueuedConnection);
    }
};

void TMainForm::StartBrokerChoice()
{
    TConfiguration &conf = Conf();
    const TBrokerListReading reading = ReadBrokerList(conf.fIpAddress, BrokerPort(conf));
    for (const QString &rejected : reading.Rejected)
        LogError(QStringLiteral("Broker address ignored: ") + rejected);
    std::vector<TBrokerAddress> addresses = reading.Addresses;
    // Nothing usable: the setting as it is, which fails and says so as before.
    if (addresses.empty())
        addresses.push_back({conf.fIpAddress.trimmed(), BrokerPort(conf)});
    FBrokers = std::make_shared<TBrokerChoice>(std::move(addresses));
    FBrokerMoves = std::make_shared<TBrokerMoves>();
    FBrokerMoves->Form = this;
    FBrokers->SetOnMoved([moves = FBrokerMoves](const auto &aFrom, const auto &aTo) { moves->Post(aFrom, aTo); });
    FReturnPolicy = TReturnPolicy(FServices.BrokerReturnMs);
    TimerBrokerReturn.setInterval(std::max(100, int(std::min<qint64>(FServices.BrokerReturnMs / 10, 30000))));
    connect(&TimerBrokerReturn, &QTimer::timeout, this, &TMainForm::TimerBrokerReturnTimer);
    TimerAlarmListUnanswered.setSingleShot(true);
    connect(&TimerAlarmListUnanswered, &QTimer::timeout, this, &TMainForm::AskAlarmListUntilAnswered);
    if (FBrokers->Count() > 1)
        TimerBrokerReturn.start();
}

void TMainForm::StopBrokerChoice()
{
    TimerBrokerReturn.stop();
    TimerAlarmListUnanswered.stop();
    if (!FBrokerMoves)
        return;
    std::lock_guard lock(FBrokerMoves->Mutex);
    FBrokerMoves->Form = nullptr;
}

QString TMainForm::BrokerInUse() const
{
    return FBrokers ? FBrokers->Current().Address.Text() : QString();
}

void TMainForm::BrokerMoved(const TBrokerChoice::TPick &aFrom, const TBrokerChoice::TPick &aTo)
{
    FReturnPolicy.Moved(QDateTime::currentMSecsSinceEpoch());
    const QString move = aFrom.Address.Text() + QStringLiteral(" -> ") + aTo.Address.Text();
    LogError(QStringLiteral("Broker changed: ") + move);
    Note(TJournalKind::BrokerMoved, move);
    ShowBrokerInUse();
}

// Named in the header's hint (and About) only while away from the preferred
// broker: the usual case stays as it always looked.
void TMainForm::ShowBrokerInUse()
{
    PanelTop->setToolTip(FBrokers && !FBrokers->OnPreferred() ? BrokerHint() : QString());
}

QString TMainForm::BrokerHint() const
{
    if (!FBrokers || FBrokers->OnPreferred())
        return {};
    return StationText(306) + BrokerInUse();
}

// No popup or dialog open and no request on its way: a move now interrupts
// nobody.
bool TMainForm::QuietMoment() const
{
    if (FWasNotConnected || !FWorker || FWorker->Pending() > 0 || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return false;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && window != FStatus)
            return false;
    return true;
}

void TMainForm::TimerBrokerReturnTimer()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!FBrokers || !FReturnPolicy.ShouldReturn(FBrokers->Current().Index, QuietMoment(), now))
        return;
    // Counted as a move even when the preferred broker fails again at once:
    // the next try waits the whole interval.
    FReturnPolicy.Moved(now);
    Conf().LogSw(Source(), QStringLiteral("Back to the preferred broker"));
    FBrokers->MoveTo(0);
}

// Every listener reports the broker its session is on ("" while it has none);
// once all are on the broker in use again after a reconnection, the station
// asks for what it may have missed.
void TMainForm::NoteListenerBroker(const QString &aDestination, TListenerReport aReport, const QString &aText)
{
    switch (aReport) {
    case TListenerReport::Subscribed:
        FListenerBrokers[aDestination] = aText;
        return;
    case TListenerReport::Resubscribed:
        FListenerBrokers[aDestination] = aText;
        FResyncWanted = true;
        break;
    case TListenerReport::ReceiveFailed:
    case TListenerReport::ResubscribeFailed:
        FListenerBrokers[aDestination].clear();
        return;
    case TListenerReport::FrameDiscarded:
        return;
    }
    const QString current = BrokerInUse();
    for (auto it = FListenerBrokers.cbegin(); it != FListenerBrokers.cend(); ++it)
        if (it.value() != current)
            return;
    FResyncWanted = false;
    Resync();
}

void TMainForm::Resync()
{
    if (!FRegistered || FWrongVersion)
        return;
    Conf().LogSw(Source(), QStringLiteral("Resync on ") + BrokerInUse());
    ++FResyncs;
    RetrieveBedList(false);
    FAlarmListAsksLeft = Conf().fRetrieveAlarmList ? kAlarmListAsks : 0;
    AskAlarmListUntilAnswered();
    RequestPagerList();
    if (Conf().fShowPumpsList)
        TimerPumpsListTimer();
}

void TMainForm::AskAlarmListUntilAnswered()
{
    if (FAlarmListAsksLeft <= 0 || !FRegistered || FWrongVersion)
        return;
    --FAlarmListAsksLeft;
    RequestAlarmList();
    TimerAlarmListUnanswered.start(AlarmListAskAgainMs());
}

void TMainForm::AlarmListAnswered()
{
    FAlarmListAsksLeft = 0;
    TimerAlarmListUnanswered.stop();
}
