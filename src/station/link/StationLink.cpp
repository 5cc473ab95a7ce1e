/*
 * Runs the station's link to its broker. First it registers, then it opens four listeners. Once
 * they settle it sends the station version, starts the echo and list polls, and starts the
 * connection monitor. Requests go to two request workers: automatic polls, echo and registration
 * use the shared one, while journaled requests are split by TRequestLanes. The flags
 * FWrongVersion, FLost and FRegistered combine into one state in SetState. Loss is set by failed
 * sends, failed registration or the monitor, and cleared by the monitor or a new registration,
 * which also switches polling off and on.
 */
#include "station/link/StationLink.h"

#include "logging/uLogger.h"
#include "protocol/uConnectionThread.h"
#include "protocol/uKeepAlive.h"
#include "protocol/uStompHeadersFactory.h"
#include "station/link/BrokerProbe.h"
#include "station/link/RequestSessions.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

TStationLink::TStationLink(TLinkSettings aSettings, TLinkServices aServices, QObject *aParent)
    : QObject(aParent), FSettings(std::move(aSettings)), FServices(std::move(aServices))
{
    // Repeating, yet every handler stops its timer and restarts it, so each interval counts from
    // the last run.
    for (QTimer *timer : {&TimerEchoToLisketServer, &TimerPagerList, &TimerAlarmList, &TimerPumpsList})
        timer->setSingleShot(false);
    TimerEchoToLisketServer.setInterval(5000);
    TimerPagerList.setInterval(2000);
    TimerAlarmList.setInterval(4000);
    TimerPumpsList.setInterval(1000);
    // Single-shot, restarted by Failed and by a deferred registration, so registration is tried
    // again after each failure.
    TimerRetryRegistration.setInterval(FServices.RegistrationRetryMs);
    TimerRetryRegistration.setSingleShot(true);
    connect(&TimerEchoToLisketServer, &QTimer::timeout, this, &TStationLink::TimerEchoToLisketServerTimer);
    connect(&TimerPagerList, &QTimer::timeout, this, &TStationLink::TimerPagerListTimer);
    connect(&TimerAlarmList, &QTimer::timeout, this, &TStationLink::TimerAlarmListTimer);
    connect(&TimerPumpsList, &QTimer::timeout, this, &TStationLink::TimerPumpsListTimer);
    connect(&TimerRetryRegistration, &QTimer::timeout, this, &TStationLink::CheckCommunication);
    FResyncSoon.setSingleShot(true);
    FResyncSoon.setInterval(kResyncSettleMs);
    connect(&FResyncSoon, &QTimer::timeout, this, &TStationLink::Resync);

    // Done before the workers are built: RequestsOnBrokers reads FBrokers.
    StartBrokerChoice();
    // A Send given in the services replaces the broker sessions; otherwise each worker gets its
    // own TRequestSessions from its own RequestsOnBrokers call.
    FWorker = std::make_unique<TRequestWorker>(FServices.Send ? FServices.Send : RequestsOnBrokers());
    // Sessions of its own too: the shared worker's are used on its thread only.
    FOwnWorker = std::make_unique<TRequestWorker>(FServices.Send ? FServices.Send : RequestsOnBrokers());
    FLanes = std::make_unique<TRequestLanes>(*FWorker, *FOwnWorker);
    FRequests = std::make_unique<TJournaledRequests>(*FLanes, FServices.Journal);
    // Registration posts straight to the shared worker, outside the lanes and the journal.
    FRegistration = std::make_unique<TRegistration>(*FWorker, FServices.ParseRegistration, *FServices.Prompt);
}

// One long-lived session per broker for every request; a request that fails
// tries the next broker for itself and never moves the listeners.
TRequestSend TStationLink::RequestsOnBrokers() const
{
    std::vector<TBrokerAddress> addresses;
    for (int i = 0; i < FBrokers->Count(); ++i)
        addresses.push_back(FBrokers->At(i));
    // FBrokers is passed as the station choice, which the sessions only read to pick their first
    // broker.
    return RequestSendOn(std::make_shared<TRequestSessions>(std::move(addresses), FBrokers, FSettings.Sender));
}

TStationLink::~TStationLink()
{
    Stop();
}

void TStationLink::Stop()
{
    // The monitor goes first, since its callbacks call SetLost, which can start the poll timers
    // stopped at the end.
    if (FConnectionThread)
        FConnectionThread->StopMonitoring();
    FConnectionThread.reset();
    StopBrokerChoice();
    TerminateListeners();
    // Stopping the workers drops queued requests and their completions, so no completion runs on
    // this object afterwards.
    if (FWorker)
        FWorker->Stop();
    if (FOwnWorker)
        FOwnWorker->Stop();
    for (QTimer *timer : {&TimerEchoToLisketServer,
                          &TimerPagerList,
                          &TimerAlarmList,
                          &TimerPumpsList,
                          &TimerRetryRegistration,
                          &FResyncSoon})
        timer->stop();
    FListenerRefresh.SetOn(false);
}

void TStationLink::Trace(const QString &aText) const
{
    if (FSettings.Trace)
        FSettings.Trace(QStringLiteral("Main"), aText);
}

void TStationLink::Note(TJournalKind aKind, const QString &aDetail, const QString &aActor)
{
    RecordEvent(FServices.Journal, aKind, aDetail, aActor);
}

void TStationLink::LogOutageError(const QString &aText)
{
    // The same text is logged only when FOutageRepeats lets it pass, and then it carries the count
    // held back meanwhile.
    if (const auto told = FOutageRepeats.Pass(aText, QDateTime::currentMSecsSinceEpoch()))
        LogError(*told);
}

// --- state -------------------------------------------------------------------------

TLinkState TStationLink::State() const
{
    return FState;
}

void TStationLink::SetState()
{
    // Wrong version outranks loss, and loss outranks registration: registered and lost gives Lost.
    const TLinkState state = FWrongVersion ? TLinkState::WrongVersion
                             : FLost       ? TLinkState::Lost
                             : FRegistered ? TLinkState::Online
                                           : TLinkState::Registering;
    // Emits only on a change, however often SetState is called.
    if (std::exchange(FState, state) != state)
        Q_EMIT StateChanged(state);
}

bool TStationLink::PollTimersOn() const
{
    return TimerPagerList.isActive() || TimerAlarmList.isActive() || TimerPumpsList.isActive();
}

void TStationLink::EnableTimers(bool aOn)
{
    for (QTimer *timer : {&TimerPagerList, &TimerAlarmList, &TimerPumpsList}) {
        if (aOn)
            timer->start();
        else
            timer->stop();
    }
}

void TStationLink::SetLost(bool aLost)
{
    // Called again while already lost, the refresh keeps its count going rather than starting
    // over.
    FListenerRefresh.SetOn(aLost);
    // Journaled only on a change, though both monitor and failed sends may report the same loss.
    if (aLost != FLost)
        Note(aLost ? TJournalKind::ConnectionLost : TJournalKind::ConnectionRestored);
    FLost = aLost;
    if (aLost) {
        EnableTimers(false);
    } else if (Usable()) {
        EnableTimers(true);
        // The pumps were emptied with the loss: asked again now, not at the
        // next refresh up to half a minute later.
        if (FPumpsListening)
            TimerPumpsListTimer();
    }
    SetState();
}

// A failed send shows the loss at once and hands the way back to the monitor:
// the counter at its limit and the loss flag set, so the first keep-alive
// seen restores the station.
void TStationLink::SendFailed()
{
    // The monitor's counter is set at its loss limit and its error flag raised, so the next
    // keep-alive it sees reports the link restored.
    SetLost(true);
    TKeepAlive::ResetCounterTo(TConnectionThread::kConnectionLostCount);
    TKeepAlive::SetConnectionError(true);
}

// --- registration ------------------------------------------------------------------

void TStationLink::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    CheckCommunication();
}

void TStationLink::CheckCommunication()
{
    // Nothing to do with a wrong version, once registered, or while a registration is running.
    if (FWrongVersion || FRegistered || FRegistration->Running())
        return;
    if (FServices.RegistrationDeferred && FServices.RegistrationDeferred()) {
        TimerRetryRegistration.start();
        return;
    }
    // Failed starts the retry timer, so an empty host is reported again at every retry.
    if (FSettings.Host.isEmpty())
        return Failed(QStringLiteral("Cannot connect to empty server"));
    Q_EMIT RegistrationStarted(!FLost);
    TRegistrationSettings settings{FSettings.InstallationQueue,
                                   FSettings.EchoQueue,
                                   FSettings.EchoMessage,
                                   FSettings.Guid,
                                   FSettings.Department,
                                   FSettings.Pin};
    FRegistration->Start(settings, [this](const TRegistrationOutcome &aOutcome) { OnRegistration(aOutcome); });
}

void TStationLink::OnRegistration(const TRegistrationOutcome &aOutcome)
{
    using TResult = TRegistrationOutcome::TResult;
    // Only Registered goes past the switch; Cancelled ends without a retry, every other result
    // goes through Failed and retries.
    switch (aOutcome.Result) {
    case TResult::Registered:
        break;
    case TResult::Cancelled:
        Q_EMIT RegistrationEnded();
        Q_EMIT RegistrationCancelled();
        return;
    case TResult::SendError:
        NoteConnectError(aOutcome.Error);
        Q_EMIT RegistrationFailed(aOutcome.Error);
        return Failed(QStringLiteral("Connection problems: ") + aOutcome.Error);
    case TResult::NoAnswer:
        return Failed(QStringLiteral("Connection error (lFrame not assigned)"));
    case TResult::UnexpectedAnswer:
        return Failed(QStringLiteral("Connection error (unexpected answer)"));
    }
    // The configured department is kept unless one was chosen, and an empty pin keeps the
    // configured pin.
    const QString department = aOutcome.DepartmentChosen ? aOutcome.Department : FSettings.Department;
    const QString pin = aOutcome.Pin.isEmpty() ? FSettings.Pin : aOutcome.Pin;
    Note(TJournalKind::Registered, department, pin);
    NoteConnectError({});
    FSettings.Department = department;
    FSettings.Pin = pin;
    FRegistered = true;
    // Emits the outcome's own department and pin, not the fallbacks kept above.
    Q_EMIT RegisteredAs(aOutcome.Department, aOutcome.DepartmentChosen, aOutcome.Pin);
    Trace(QStringLiteral("CheckComunication needrestart= lCorrect=-1"));
    // SetLost(false) re-enables polls only when lost; SetState still runs to show Online
    // otherwise.
    if (FLost)
        SetLost(false);
    SetState();
    TKeepAlive::ResetCounter();
    TKeepAlive::SetConnectionError(false);
    // FRegistered now stays true, so CheckCommunication never starts the listeners again.
    StartListeners();
}

// The station stays up: the failure shows and registration is tried again
// until it succeeds.
void TStationLink::Failed(const QString &aLog)
{
    LogOutageError(aLog);
    Q_EMIT RegistrationEnded();
    SetLost(true);
    TimerRetryRegistration.start();
}

// --- listeners ---------------------------------------------------------------------

void TStationLink::StartListeners()
{
    Trace(QStringLiteral("Start Listners"));
    // Counts the four listeners started below; the pumps listener started later is not counted.
    FListenersSettling = 4;
    StartListener(FSettings.DeviceQueue + FSettings.Pin);
    StartListener(FSettings.AlarmQueue);
    StartListener(FSettings.BedQueue);
    StartListener(FSettings.AlarmListQueue + FSettings.Pin);
}

void TStationLink::StartListener(const QString &aDestination)
{
    TListenerEndpoint endpoint{FSettings.Host,
                               FSettings.Port,
                               FSettings.Login,
                               FSettings.Passcode,
                               aDestination,
                               FSettings.MaxFrameBytes,
                               FBrokers,
                               FSettings.Tls};
    TListenerEvents events{
        [this, aDestination](const StompFramePtr &aFrame, const QDateTime &aArrived) {
            OnFrame(aDestination, aFrame, aArrived);
        },
        [this, aDestination, settled = false](TListenerReport aReport, const QString &aText) mutable {
            OnListenerReport(aDestination, aReport, aText);
            if (!settled && aReport != TListenerReport::ReceiveFailed) {
                settled = true;
                if (FListenersSettling > 0 && --FListenersSettling == 0)
                    ListenersReady();
            }
        },
        // An alarm alone is painted at once rather than after another turn of
        // the event loop; frames arriving faster still share one paint.
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }};
    // Marked down until its first subscription is reported.
    FListenerUp[aDestination] = false;
    FListeners.push_back(std::make_unique<TListenerConnection>(
        endpoint,
        events,
        FServices.ListenerSessions ? FServices.ListenerSessions : TListenerConnection::DefaultFactory()));
    Trace(QStringLiteral("Start Listner Tread_Queue_") + aDestination);
}

void TStationLink::OnFrame(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived)
{
    // Frames are ignored once the version is wrong, and when they have no headers.
    if (FWrongVersion || !aFrame || !aFrame->Headers() || aFrame->Headers()->Count() == 0)
        return;
    // The watchdog is fed here, whoever reads the frame afterwards.
    if (IsKeepAliveFrame(*aFrame))
        TKeepAlive::ResetCounter();
    // Compared against the same queue name StartListeners used, pin included.
    if (aDestination == FSettings.AlarmListQueue + FSettings.Pin)
        AlarmListAnswered();
    Q_EMIT FrameReceived(aDestination, aFrame, aArrived);
}

bool TStationLink::NoteConnectError(const QString &aText)
{
    // True only when the text changed: the same error twice gives false the second time, and an
    // empty text clears it.
    if (aText == std::exchange(FLastConnectError, aText))
        return false;
    Q_EMIT ConnectErrorChanged();
    return true;
}

void TStationLink::OnListenerReport(const QString &aDestination, TListenerReport aReport, const QString &aText)
{
    NoteListenerBroker(aDestination, aReport, aText);
    switch (aReport) {
    case TListenerReport::Subscribed:
        FListenerUp[aDestination] = true;
        NoteConnectError({});
        Trace(QStringLiteral("Subscribed ") + aDestination);
        AskVersionIfUnheard(aDestination);
        break;
    case TListenerReport::ReceiveFailed:
        FListenerUp[aDestination] = false;
        Trace(QStringLiteral("OnExceptionListen ") + aText + QStringLiteral(" - ") + aDestination);
        break;
    case TListenerReport::ResubscribeFailed:
        FListenerUp[aDestination] = false;
        Trace(QStringLiteral("OnExceptionListen Subscribe ") + aText + QStringLiteral(" - ") + aDestination);
        // Every listener retries on its own; the cause is logged once until it changes.
        if (NoteConnectError(aText))
            LogOutageError(QStringLiteral("Cannot connect to the broker: ") + aText);
        break;
    case TListenerReport::Resubscribed:
        FListenerUp[aDestination] = true;
        NoteConnectError({});
        // Read by ReconnectListeners to skip a refresh right after a reconnection.
        FLastResubscription = QDateTime::currentDateTimeUtc();
        ++FResubscriptions;
        Trace(QStringLiteral("Resubscribed ") + aDestination + QStringLiteral(" on ") + aText);
        AskVersionIfUnheard(aDestination);
        // Resync runs once the settle timer fires, so several listeners resubscribing close
        // together can share one resync.
        ResyncSoon();
        break;
    case TListenerReport::Moved:
        Trace(QStringLiteral("Moved ") + aDestination + QStringLiteral(" to ") + aText);
        break;
    case TListenerReport::MoveFailed:
        LogError(QStringLiteral("A listener stayed on its broker: ") + aText + QStringLiteral(" - ") + aDestination);
        break;
    case TListenerReport::FrameDiscarded:
        LogError(QStringLiteral("Malformed frame discarded on ") + aDestination + QStringLiteral(": ") + aText);
        break;
    }
}

void TStationLink::NoteListenerBroker(const QString &aDestination, TListenerReport aReport, const QString &aText)
{
    switch (aReport) {
    case TListenerReport::Subscribed:
    case TListenerReport::Resubscribed:
    case TListenerReport::Moved:
        FListenerBroker[aDestination] = aText;
        break;
    case TListenerReport::ReceiveFailed:
    case TListenerReport::ResubscribeFailed:
        FListenerBroker[aDestination].clear();
        break;
    case TListenerReport::MoveFailed:
    case TListenerReport::FrameDiscarded:
        break;
    }
}

// The version request is answered on the alarm destination, so it leaves only
// once the listeners have subscribed (or reported a first failure).
void TStationLink::ListenersReady()
{
    FListenersRunning = true;
    // True when the alarm listener is not up yet, so AskVersionIfUnheard sends the version again
    // once it subscribes.
    FVersionUnheard = !FListenerUp.value(FSettings.AlarmQueue);
    SendStationVersion();
    TimerEchoToLisketServer.start();
    // The pager timer's first run asks the bed list and starts the alarm timer.
    TimerPagerList.start();
    StartConnectionMonitor();
    Q_EMIT RegistrationEnded();
}

// While the loss shows every listener opens a fresh session now and then;
// not just after one of them reconnected, which would only repeat it.
void TStationLink::ReconnectListeners()
{
    // Skipped when a listener reconnected within ListenerRefreshMs.
    if (FLastResubscription.isValid() &&
        FLastResubscription.msecsTo(QDateTime::currentDateTimeUtc()) < FServices.ListenerRefreshMs)
        return;
    Trace(QStringLiteral("Reconnect listeners while the connection is lost"));
    for (auto &listener : FListeners)
        listener->Reconnect();
}

// Each listener unsubscribes the session it uses now; all are asked first so
// that they end together.
void TStationLink::TerminateListeners()
{
    // Runs once; a second call does nothing.
    if (FListenersTerminated)
        return;
    Trace(QStringLiteral("Terminate Listners"));
    for (auto &listener : FListeners)
        listener->Stop();
    for (auto &listener : FListeners) {
        Trace(QStringLiteral("Unsubscribed ") + listener->Destination());
        listener.reset();
    }
    FListeners.clear();
    FListenersTerminated = true;
}

void TStationLink::ListenToPumps(bool aOn, int aRefreshSec)
{
    FSettings.ShowPumpsList = aOn;
    FSettings.PumpsListRefreshSec = aRefreshSec;
    if (!aOn)
        return;
    // One pumps connection, however often the server repeats its answer.
    if (!FPumpsListening) {
        StartListener(FSettings.PumpsListQueue + FSettings.Pin);
        FPumpsListening = true;
    }
    // The first pumps request follows after one second; later ones use the refresh interval.
    TimerPumpsList.setInterval(1000);
    TimerPumpsList.start();
}

void TStationLink::StartConnectionMonitor()
{
    // One monitor for the link's lifetime, started by the first ListenersReady.
    if (FConnectionThread)
        return;
    FConnectionThread =
        std::make_unique<TConnectionThread>(true, std::chrono::milliseconds(FServices.MonitorIntervalMs));
    FConnectionThread->SetOnError([this](TConnectionThread *, const QString &aText) {
        SetLost(true);
        Trace(QStringLiteral("Connection Error: ") + aText);
    });
    FConnectionThread->SetOnConnected([this](TConnectionThread *) {
        SetLost(false);
        Trace(QStringLiteral("Connection Restored"));
    });
    FConnectionThread->StartMonitoring();
}

// Listeners keep running, but OnFrame now ignores their frames.
void TStationLink::StopForWrongVersion()
{
    if (FWrongVersion)
        return;
    FWrongVersion = true;
    EnableTimers(false);
    TimerEchoToLisketServer.stop();
    TimerRetryRegistration.stop();
    SetState();
}

// --- requests ----------------------------------------------------------------------

void TStationLink::PostRequest(StompHeadersPtr aHeaders, const QString &aLogText, bool aLossOnError, TRequestKind aKind)
{
    TOutgoingRequest request;
    request.Topic = FSettings.EchoQueue;
    request.Body = FSettings.EchoMessage;
    request.Headers = std::move(aHeaders);
    request.LogSource = QStringLiteral("Main");
    request.LogText = aLogText;
    request.Kind = aKind;
    // Without the callback a send error is not noticed.
    if (!aLossOnError)
        return FWorker->Post(std::move(request));
    // A failed send marks the loss at once, without waiting for the monitor.
    FWorker->Post(std::move(request), [this](const StompFramePtr &, const QString &aError) {
        if (!aError.isEmpty())
            SendFailed();
    });
}

void TStationLink::AskVersionIfUnheard(const QString &aDestination)
{
    // std::exchange clears the flag, so the version is asked again at most once after
    // ListenersReady.
    if (aDestination != FSettings.AlarmQueue || !FListenersRunning || !std::exchange(FVersionUnheard, false))
        return;
    Trace(QStringLiteral("The alarm topic is subscribed now: the version is asked again"));
    SendStationVersion();
}

void TStationLink::SendStationVersion()
{
    Trace(QStringLiteral("HLV Version"));
    PostRequest(TStompHeadersFactory::HLVVersionToSend(FSettings.FileVersion,
                                                       QStringLiteral("HLV - [") + FSettings.ComputerName + u']',
                                                       FSettings.OsName,
                                                       FSettings.Pin),
                QString(),
                true);
}

void TStationLink::TimerEchoToLisketServerTimer()
{
    // The echo goes on while lost, and only a wrong version stops it.
    TimerEchoToLisketServer.stop();
    // One echo at a time: behind a peer that never answers they would pile up.
    if (!FEchoInFlight) {
        TOutgoingRequest request;
        request.Topic = FSettings.EchoQueue;
        request.Body = QStringLiteral("echo");
        // The server takes the echo's second value as its send time.
        request.Headers = TStompHeadersFactory::NewEchoHeaders(
            FSettings.Pin, TStompHeadersFactory::RequestTimeStamp(QDateTime::currentDateTime()));
        request.LogSource = QStringLiteral("Main");
        request.LogText = QStringLiteral("SendEchoToLisketServer Pager:") + FSettings.Pin;
        // Cleared by the completion, whatever its error.
        FEchoInFlight = true;
        FWorker->Post(std::move(request), [this](const StompFramePtr &, const QString &) { FEchoInFlight = false; });
    }
    if (!FWrongVersion)
        TimerEchoToLisketServer.start();
}

void TStationLink::TimerPagerListTimer()
{
    TimerPagerList.stop();
    // The timer stays stopped until SetLost(false) starts polling again.
    if (!Usable())
        return;
    // The first run asks only the bed list; the pager list waits for the next run.
    if (FFirstPoll) {
        FFirstPoll = false;
        Q_EMIT FirstPoll();
        RetrieveBedList(false);
        TimerAlarmList.start();
        TimerPagerList.start();
        return;
    }
    RequestPagerList();
}

void TStationLink::TimerAlarmListTimer()
{
    TimerAlarmList.stop();
    if (Usable())
        RequestAlarmList(false);
}

void TStationLink::TimerPumpsListTimer()
{
    TimerPumpsList.stop();
    if (!Usable() || !FSettings.ShowPumpsList)
        return;
    RequestPumpsList();
    // At least one second: a setting of 0 gives 1000 ms and 30 gives 30000 ms.
    TimerPumpsList.setInterval(std::max(1, FSettings.PumpsListRefreshSec) * 1000);
    TimerPumpsList.start();
}

void TStationLink::RequestPumpsList()
{
    PostRequest(TStompHeadersFactory::NewPumpsListRequest(FSettings.Department, FSettings.Pin),
                QStringLiteral("PumpsList"),
                true);
}

void TStationLink::RetrieveBedList(bool aFromConfiguration, TRequestKind aKind)
{
    PostRequest(
        TStompHeadersFactory::NewBedListRequest(FSettings.Department, aFromConfiguration, FSettings.BedListFilter),
        QStringLiteral("BedList"),
        true,
        aKind);
}

void TStationLink::RefreshBedList()
{
    // Posted as a nurse request, ahead of automatic ones, and the pager poll restarts its full
    // interval.
    RetrieveBedList(false, TRequestKind::Nurse);
    TimerPagerList.start();
}

void TStationLink::RequestPagerList()
{
    PostRequest(TStompHeadersFactory::NewPagerListRequest(QString(), FSettings.Pin), QStringLiteral("PagerList"), true);
}

void TStationLink::RequestDeviceList(const QString &aBedId)
{
    PostRequest(TStompHeadersFactory::NewDeviceListRequest(aBedId, FSettings.Pin),
                QStringLiteral("DeviceList"),
                true,
                TRequestKind::Nurse);
}

// RETRIEVEALARMLIST governs the list at start and the periodic one; after a
// reconnection it is asked whatever the setting says, since every alarm
// published while the station was away would otherwise never show.
void TStationLink::RequestAlarmList(bool aWhateverTheSetting)
{
    // Both timer and first poll pass false, so the setting decides for them.
    if (!aWhateverTheSetting && !FSettings.RetrieveAlarmList)
        return;
    PostRequest(TStompHeadersFactory::NewAlarmListRequest(FSettings.Department, FSettings.Pin),
                QStringLiteral("AlarmList"),
                true);
}
