#pragma once
// The station's link to the ward, apart from any window: registration, the
// listened destinations, the request worker, the broker list and its moves,
// the resync after a reconnection, the keep-alive watchdog and the poll
// timers. It shows nothing: its state (registering, online, lost, wrong
// version) comes with a change signal, frames and outcomes as signals, and
// the main window shows them.

#include "failover/BrokerChoice.h"
#include "failover/FailoverPolicy.h"
#include "journal/JournalSink.h"
#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"
#include "station/link/JournaledRequests.h"
#include "station/link/ListenerConnection.h"
#include "station/link/Registration.h"
#include "station/link/RepeatLimit.h"
#include "station/link/RepeatingAction.h"
#include "station/link/RequestLanes.h"
#include "station/link/RequestWorker.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TBrokerProbe;
class TConnectionThread;

enum class TLinkState {
    Registering,  // not yet registered, nothing lost so far
    Online,       // registered, the server's keep-alive arrives
    Lost,         // no keep-alive, a failed request or registration
    WrongVersion, // the server runs another version: the link is stopped
};

// What the link is told at its making; the PIN and department may change
// with registration.
struct TLinkSettings {
    QString Host;
    int Port = TStompSenderSettings::DefaultPort;
    QString Login;
    QString Passcode;
    qint64 MaxFrameBytes = kStompDefaultMaxFrameBytes;
    halvora::net::TlsSettings Tls{};
    TStompSenderSettings Sender; // the request sender's, port and TLS included

    QString InstallationQueue;
    QString EchoQueue;
    QString EchoMessage;
    QString Guid;
    QString Department;
    QString Pin;
    TBedListFilter BedListFilter; // CVMOBILE_ACTIVE and FILTER_DEPARTMENT
    QString DeviceQueue;          // + PIN
    QString AlarmQueue;
    QString BedQueue;
    QString AlarmListQueue;         // + PIN
    QString PumpsListQueue;         // + PIN
    bool RetrieveAlarmList = false; // the alarm list asked once the station has started
    bool ShowPumpsList = false;
    int PumpsListRefreshSec = 30;

    QString FileVersion; // sent with the station version
    QString ComputerName;
    QString OsName;

    // The trace of the configuration (source, text); may be empty.
    std::function<void(const QString &, const QString &)> Trace;
};

struct TLinkServices {
    IDepartmentPrompt *Prompt = nullptr;
    TRegistrationParse ParseRegistration;
    IJournalSink *Journal = nullptr;
    TRequestSend Send;                        // empty: requests on the station's brokers
    TListenerSessionFactory ListenerSessions; // empty: a session per destination on the broker
    // True while something the user does must not be interrupted (a dialog,
    // a popup): registration and the way back to the preferred broker wait.
    std::function<bool()> Busy;
    std::function<bool()> RegistrationDeferred; // the configuration dialog is open
    int MonitorIntervalMs = 1000;
    int RegistrationRetryMs = 10000;
    int ListenerRefreshMs = 15000;
    qint64 BrokerReturnMs = TReturnPolicy::kDefaultIntervalMs;
};

class TStationLink final : public QObject {
    Q_OBJECT
public:
    // The wait after the last listener is back before the one resync.
    static constexpr int kResyncSettleMs = 300;

    TStationLink(TLinkSettings aSettings, TLinkServices aServices, QObject *aParent = nullptr);
    ~TStationLink() override;

    // Registers the station; on success the listeners, the version report,
    // the timers and the watchdog follow. Once only; retries are its own.
    void Start();
    // Everything that can still hand work to the main thread stops.
    void Stop();

    // Where every request goes; a nurse's outcome is journaled.
    IRequestPoster &Requests() { return *FRequests; }
    TLinkState State() const;
    bool Registered() const { return FRegistered; }
    // Registered and not lost: requests and polls go out.
    bool Usable() const { return FRegistered && !FLost && !FWrongVersion; }
    bool Lost() const { return FLost; }
    bool WrongVersion() const { return FWrongVersion; }
    bool ListenersRunning() const { return FListenersRunning; }
    int ListenerCount() const { return int(FListeners.size()); }
    int ListenerResubscriptions() const { return FResubscriptions; }
    int Resyncs() const { return FResyncs; }
    // Returns to the preferred broker given up because it did not answer.
    int ReturnsDeclined() const { return FReturnsDeclined; }
    // "host:port" of each listener's session by destination; "" while it has none.
    const QHash<QString, QString> &ListenerBrokers() const { return FListenerBroker; }
    bool PollTimersOn() const;
    // "host:port" of the broker new connections go to.
    QString BrokerInUse() const;
    // Why the last connection to a broker failed; empty once one succeeded.
    const QString &LastConnectError() const { return FLastConnectError; }
    bool OnPreferredBroker() const;
    const TLinkSettings &Settings() const { return FSettings; }

    // Requests of the ward's views.
    void RetrieveBedList(bool aFromConfiguration, TRequestKind aKind = TRequestKind::Automatic);
    void RefreshBedList(); // the nurse's refresh: the bed list now, the pager list again
    void RequestPagerList();
    void RequestPumpsList();
    void RequestDeviceList(const QString &aBedId);
    // The server's configuration turned the pumps list on (its listener, one
    // however often told, and its poll) or off.
    void ListenToPumps(bool aOn, int aRefreshSec);
    // The pumps list asked now, and then every refresh.
    void TimerPumpsListTimer();
    // The server runs another version: nothing more is sent or taken.
    void StopForWrongVersion();
    // A request that failed shows the loss at once; the keep-alive brings it back.
    void SendFailed();

    // Link timers, named as the station has always named them.
    QTimer TimerEchoToLisketServer;
    QTimer TimerPagerList;
    QTimer TimerAlarmList;
    QTimer TimerPumpsList;
    QTimer TimerRetryRegistration;
    QTimer TimerBrokerReturn;

Q_SIGNALS:
    void StateChanged(TLinkState aState);
    // A listened frame, with the moment its listener read it.
    void FrameReceived(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived);
    void RegistrationStarted(bool aFirstAttempt);
    void RegistrationEnded();
    // Registered: the department (when it was chosen) and PIN (when the server
    // gave one) to keep.
    void RegisteredAs(const QString &aDepartment, bool aDepartmentChosen, const QString &aPin);
    void RegistrationFailed(const QString &aError);
    void RegistrationCancelled();
    void FirstPoll();
    void BrokerChanged();
    void ConnectErrorChanged();

private:
    TRequestSend RequestsOnBrokers() const;
    void CheckCommunication();
    void OnRegistration(const TRegistrationOutcome &aOutcome);
    void Failed(const QString &aLog);
    void SetLost(bool aLost);
    void SetState();
    void EnableTimers(bool aOn);
    void StartListeners();
    void StartListener(const QString &aDestination);
    void OnFrame(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived);
    void OnListenerReport(const QString &aDestination, TListenerReport aReport, const QString &aText);
    bool NoteConnectError(const QString &aText); // true when it changed
    void NoteListenerBroker(const QString &aDestination, TListenerReport aReport, const QString &aText);
    void ListenersReady();
    void ReconnectListeners();
    void TerminateListeners();
    void StartConnectionMonitor();
    void SendStationVersion();
    void AskVersionIfUnheard(const QString &aDestination);
    void PostRequest(StompHeadersPtr aHeaders, const QString &aLogText, bool aLossOnError,
                     TRequestKind aKind = TRequestKind::Automatic);
    void TimerEchoToLisketServerTimer();
    void TimerPagerListTimer();
    void TimerAlarmListTimer();
    void RequestAlarmList(bool aWhateverTheSetting);
    // Brokers
    void StartBrokerChoice();
    void StopBrokerChoice();
    void BrokerMoved(const TBrokerChoice::TPick &aFrom, const TBrokerChoice::TPick &aTo);
    bool QuietMoment() const;
    void TimerBrokerReturnTimer();
    void PreferredProbed(bool aAnswered, const QString &aError);
    void ResyncSoon();
    void Resync();
    void AskAlarmListUntilAnswered();
    void AlarmListAnswered();
    void Note(TJournalKind aKind, const QString &aDetail = {}, const QString &aActor = {});
    void LogOutageError(const QString &aText);
    void Trace(const QString &aText) const;

    TLinkSettings FSettings;
    TLinkServices FServices;
    std::unique_ptr<TRequestWorker> FWorker;
    std::unique_ptr<TRequestWorker> FOwnWorker; // requests that wait long for their answer
    std::unique_ptr<TRequestLanes> FLanes;
    std::unique_ptr<TJournaledRequests> FRequests;
    std::unique_ptr<TRegistration> FRegistration;
    std::vector<std::unique_ptr<TListenerConnection>> FListeners;
    std::unique_ptr<TConnectionThread> FConnectionThread;
    struct TBrokerMoves;
    std::shared_ptr<TBrokerChoice> FBrokers;
    std::shared_ptr<TBrokerMoves> FBrokerMoves;
    TReturnPolicy FReturnPolicy;
    TRepeatLimit FOutageRepeats; // error lines and move rows that come round during an outage
    std::unique_ptr<TBrokerProbe> FPreferredProbe;
    QHash<QString, bool> FListenerUp;        // destination -> its session is subscribed
    QHash<QString, QString> FListenerBroker; // destination -> its session's broker
    QTimer FResyncSoon;                      // one resync for the listeners reconnecting together
    QTimer TimerAlarmListUnanswered;
    int FResyncs = 0;
    int FReturnsDeclined = 0;
    int FAlarmListAsksLeft = 0;
    // A session can look open while nothing reaches it: while the loss shows,
    // every listener opens a fresh one now and then.
    TRepeatingAction FListenerRefresh{FServices.ListenerRefreshMs, [this] { ReconnectListeners(); }};
    QDateTime FLastResubscription; // the refresh spares sessions younger than its interval

    bool FStarted = false;
    bool FFirstPoll = true;
    bool FRegistered = false;
    bool FLost = false;
    bool FWrongVersion = false;
    bool FEchoInFlight = false;
    bool FPumpsListening = false;
    bool FListenersRunning = false;
    // The version went out while the alarm topic, where its answer comes, had
    // no subscription: it is asked again once that listener subscribes.
    bool FVersionUnheard = false;
    bool FListenersTerminated = false;
    int FListenersSettling = 0;
    int FResubscriptions = 0;
    QString FLastConnectError;
    TLinkState FState = TLinkState::Registering;
};
