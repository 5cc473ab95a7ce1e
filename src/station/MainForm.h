#pragma once
// The station's main window: creation (start conditions, grid), showing
// (registration, listeners, version, timers, monitor), the dispatch of
// listened frames to the parser and of bus messages to the tiles, the
// connection-lost indication, closing and destruction.

#include "failover/BrokerChoice.h"
#include "failover/FailoverPolicy.h"
#include "protocol/parser/uParserTargets.h"
#include "protocol/uMessaging.h"
#include "station/ListenerConnection.h"
#include "station/Registration.h"
#include "station/RepeatingAction.h"
#include "station/RequestWorker.h"
#include "station/StationTile.h"
#include "station/views/HeaderIcons.h"
#include "journal/JournalSink.h"
#include "station/views/StationCommandRules.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IStationPrompts;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScreen;
class TBedFrame;
class TWardGrid;
class THelpMePopups;
class THTMListBox;
class TPumpsPanel;
class ISilenceSound;
class TSilenceControl;
class TStationAlarmList;
struct THelpMeEvent;
class QToolButton;
class TConfiguration;
class TConfigurationParserSettings;
class TConnectionThread;
class TFormStatus;
class TStompParser;
class THTMLabel;
class Tdm_CommonData;
struct TStationIdentity;

// A tile as the grid holds it: the widget and its station view.
struct TCreatedTile {
    QWidget *Widget = nullptr;
    std::unique_ptr<IStationTile> Tile;
};

// What a tile factory gets from the main window.
struct TTileFactoryContext {
    TConfiguration &Configuration;
    IRequestPoster &Poster;
    Tdm_CommonData &Common;
    QWidget *Parent;
    // Hands a device details answer to the parser (frame, destination).
    std::function<void(const StompFramePtr &, const QString &)> ParseReply = nullptr;
    // The station's PIN and ward, shared with every tile: registration may
    // change them after the grid is built.
    std::shared_ptr<const TStationIdentity> Station = nullptr;
    // Asks the nurse a yes/no question through the station's prompts.
    std::function<bool(const QString &)> Confirm = nullptr;
    IJournalSink *Journal = nullptr;
};

// Makes one tile per configured bed position.
using TTileFactory = std::function<std::vector<TCreatedTile>(const TTileFactoryContext &aContext)>;

// The station's own factory: a bed tile per planned slot, in grid order.
std::vector<TCreatedTile> BedTilesInGridOrder(const TTileFactoryContext &aContext);

struct TMainFormServices {
    IStationPrompts *Prompts = nullptr;
    TTileFactory MakeTiles;                   // empty: a bed tile per configured position
    TRequestSend Send;                        // empty: the request sender on the configured broker
    TListenerSessionFactory ListenerSessions; // empty: a session per destination on the broker
    std::function<void()> Terminate;          // ends the application
    IJournalSink *Journal = nullptr;          // none: nothing is recorded
    QString JournalPath;                      // the file the history and statistics read; empty: no such menu items
    int MonitorIntervalMs = 1000;
    int RegistrationRetryMs = 10000;
    int ListenerRefreshMs = 15000;            // while the loss shows: fresh listener sessions this often
    qint64 BrokerReturnMs = TReturnPolicy::kDefaultIntervalMs; // least time between moves to the preferred broker
};

class TJournal;

class TMainForm final : public QMainWindow, public IParserMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxBeds = 101;

    explicit TMainForm(TMainFormServices aServices, QWidget *aParent = nullptr);
    ~TMainForm() override;

    // IParserMainWindow
    int TotalBeds() const override { return int(fBeds.size()); }
    IParserBedTile *Beds(int aIndex) const override;
    void ShowHelpMeInChargePopup(const QString &aAlarmGuid, const QString &aAlarmId, bool aCodeBlue,
                                 const QString &aBedName, const QString &aUserInfo,
                                 const QString &aDateTime) override;
    void ShowPanelStatus(const QString &aMsg) override;
    // Nothing here reads the time of the last alarm.
    void SetTimerSoundOff(const QDateTime &) override {}

    void SetConnectionLost(bool aLost);
    void EnableTimers(bool aOn);
    void ShutDown();
    // The station ends without a restart; true from then on.
    void EndStation();
    bool Ending() const { return FShuttingDown; }

    // State the tests and the header read.
    bool Registered() const { return fOKCheckConnection; }
    // Registered and every registration listener subscribed once.
    bool ListenersRunning() const { return FListenersRunning; }
    bool ConnectionLost() const { return FWasNotConnected; }
    bool WrongVersion() const { return FWrongVersion; }
    bool WorkerTimersOn() const;
    int ListenerCount() const { return int(FListeners.size()); }
    int ListenerResubscriptions() const { return FResubscriptions; }
    // The broker the station's connections use now ("host:port"), how often
    // it asked again for what it may have missed, and the header's hint.
    QString BrokerInUse() const;
    int Resyncs() const { return FResyncs; }
    QString BrokerHint() const;
    const TStationTiles &Tiles() const { return fBeds; }
    QString HeaderTitle() const;
    QString ErrorPanelHtml() const;
    QWidget *GridPanel() const { return BedListPanel; }
    IRequestPoster &Requests() { return *FWorker; }

    // The ward views: grid, bed list panel, silence, help calls, pumps, menu.
    TWardGrid &Grid() const { return *FGrid; }
    QWidget *PanelListBoxWidget() const { return PanelListBox; }
    THTMListBox &BedListBoxWidget() const { return *BedListBox; }
    const TStationAlarmList &AlarmList() const { return *FAlarmList; }
    const THeaderIcons &HeaderIcons() const { return FIcons; }
    QMenu &Menu() const { return *puMenu; }
    THelpMePopups &HelpPopups() const { return *FHelpPopups; }
    TPumpsPanel &PumpsPanel() const { return *FPumps; }
    void imgBedDetailClick();
    void imgRefreshClick();
    void BedListBoxClick(int aRow);
    // One bed alone; false (nothing changes) when no tile has that name.
    bool ShowBedDetail(const QString &aBedName);
    // A tile's header double click: with the bed list closed, open it and show
    // that bed (its name matched exactly); an unknown name does nothing.
    void ShowBedParams(const QString &aBedName);
    void ShowHelpMePopup(const THelpMeEvent &aEvent);
    // "Dismiss" on a help call's popup.
    void DismissHelpCall(const QString &aGUID);
    void OnHelpMeConfirm(const QString &aGUID, bool aBlueCode, std::function<void(const QString &)> aDone = {});
    // Nothing for a dismissed prompt or a wrong password.
    std::optional<TPasswordLevel> RequestPassword();
    void Configuration1Click();
    void MultipleMonitorClick();
    void Aboutit1Click();
    void ClearAllAlarmsClick();
    void IconSilenceOFF(bool aSoundON);
    void TimerAlarmTimer();
    void TimerSoundTimer();
    void ChangeMonitorPosition(int aLeft, int aTop);
    void MoveToConfiguredMonitor();
    // What the program does to show the station: maximised on MONITOR.
    void ShowOnConfiguredMonitor();
    // Every tile with an open alarm or call asks for its sound again.
    void RequestSoundOnAllTiles();
    // The journal's fault, shown in a status line while there is one.
    void ShowJournalNotice(const QString &aNotice);
    // The alarm history (of one bed when given) and the statistics; read-only, no password.
    QWidget *OpenHistory(const QString &aBed = {});
    QWidget *OpenStatistics();
    QTimer TimerAlarm;

    QTimer TimerEchoToLisketServer;
    QTimer TimerPagerList;
    QTimer TimerWeb;
    QTimer TimerSound;
    QTimer TimerAlarmList;
    QTimer TimerPumpFirstPage;
    QTimer TimerPumpsList;
    QTimer TimerRetryRegistration;
    QTimer TimerBrokerReturn;
    QTimer TimerAlarmListUnanswered;

protected:
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void BuildWindow();
    void BuildWardViews(QHBoxLayout &aHeader, QHBoxLayout &aBody);
    void WireTile(QWidget *aTile);
    void AddJournalMenuItems();
    void FillBedListBox();
    void UpdateBedListBox(bool aJustOpened);
    void ShowDeviceRequestOrNone(int aSlot);
    TBedFrame *Frame(int aSlot) const;
    QRect MainMonitorWorkArea() const;
    void FillMonitor(QScreen &aScreen);
    void SetObservers();
    void CheckStartConditions();
    void PrepareBeds();
    void ShowPanelTitle();
    void CheckCommunication();
    void OnRegistration(const TRegistrationOutcome &aOutcome);
    void RegistrationFailed(const QString &aLog);
    void StartListeners();
    void StartListener(const QString &aDestination);
    void TerminateListeners();
    void ReconnectListeners();
    void SendStationVersion();
    void StartBrokerChoice();
    void StopBrokerChoice();
    void BrokerMoved(const TBrokerChoice::TPick &aFrom, const TBrokerChoice::TPick &aTo);
    void ShowBrokerInUse();
    bool QuietMoment() const;
    void TimerBrokerReturnTimer();
    void NoteListenerBroker(const QString &aDestination, TListenerReport aReport, const QString &aText);
    void Resync();
    void AskAlarmListUntilAnswered();
    void AlarmListAnswered();
    void ListenersReady();
    void StartConnectionMonitor();
    // aArrived: when the station received the frame; unknown for replies.
    void OnMessage(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived = {});
    void OnListenerReport(const QString &aDestination, TListenerReport aReport, const QString &aText);
    void PostRequest(StompHeadersPtr aHeaders, const QString &aLogText, bool aLossOnError,
                     TRequestKind aKind = TRequestKind::Automatic);
    void SendFailed();
    void TimerEchoToLisketServerTimer();
    void TimerPagerListTimer();
    void TimerAlarmListTimer();
    void TimerPumpsListTimer();
    void RetrieveBedList(bool aFromConfiguration, TRequestKind aKind = TRequestKind::Automatic);
    void RequestPagerList();
    void RequestAlarmList();
    void OnConfigurationMessage(TConfigurationMessage &aMessage);
    void OnAppTerminate(const QString &aServerVersion);
    void ShowSplash();
    void CloseSplash();
    TFormStatus &StatusWindow();
    void Note(TJournalKind aKind, const QString &aDetail = {}, const QString &aActor = {});
    void NoteSoundFailed(const QString &aFile, const QString &aInstead);
    TConfiguration &Conf() const;

    TMainFormServices FServices;
    std::unique_ptr<TRequestWorker> FWorker;
    std::unique_ptr<TConfigurationParserSettings> FParserSettings;
    std::unique_ptr<Tdm_CommonData> FdmCommon;
    std::unique_ptr<IParserPictures> FPictures;
    std::unique_ptr<IParserLog> FParserLog;
    std::unique_ptr<TStompParser> FParser;
    std::unique_ptr<TRegistration> FRegistration;
    std::shared_ptr<TStationIdentity> FStation;
    std::vector<std::unique_ptr<TListenerConnection>> FListeners;
    struct TBrokerMoves;
    std::shared_ptr<TBrokerChoice> FBrokers;
    std::shared_ptr<TBrokerMoves> FBrokerMoves;
    TReturnPolicy FReturnPolicy;
    QHash<QString, QString> FListenerBrokers; // destination -> its session's broker, "" while it has none
    bool FResyncWanted = false;
    int FResyncs = 0;
    int FAlarmListAsksLeft = 0; // the resync's alarm list, asked again while unanswered
    // A session can look open while nothing reaches it: while the loss shows,
    // every listener opens a fresh one now and then.
    TRepeatingAction FListenerRefresh{FServices.ListenerRefreshMs, [this] { ReconnectListeners(); }};
    std::unique_ptr<TConnectionThread> FConnectionThread;
    std::vector<TMessageManager::TSubscriptionId> FSubscriptions;
    std::vector<QWidget *> FTileWidgets;
    std::vector<std::unique_ptr<IStationTile>> FTileViews;
    TStationTiles fBeds;
    TAlarmRoutes FAlarmRoutes; // follows fBeds
    TFormStatus *FStatus = nullptr;

    QWidget *PanelHeader = nullptr;
    QLabel *PanelTop = nullptr;
    THTMLabel *PanelError = nullptr;
    QToolButton *btnMenu = nullptr;
    QWidget *BedListPanel = nullptr;
    QWidget *PanelRight = nullptr;

    bool fStartHalvora = true;
    bool fOKCheckConnection = false;
    bool FRegistered = false;
    bool FWasNotConnected = false;
    bool FListenerTerminated = false;
    bool FWrongVersion = false;
    bool FEchoInFlight = false;
    bool FPumpsListening = false;
    bool FShuttingDown = false;
    bool FShown = false;
    int FResubscriptions = 0;
    QString FLastConnectError; // the last cause logged of a failed listener connection
    bool FListenersRunning = false;
    int FListenersSettling = 0; // registration listeners not yet subscribed or failed once
    TWardGrid *FGrid = nullptr;
    QWidget *PanelListBox = nullptr;
    THTMListBox *BedListBox = nullptr;
    THeaderIcons FIcons;
    QMenu *puMenu = nullptr;
    TPumpsPanel *FPumps = nullptr;
    std::unique_ptr<TStationAlarmList> FAlarmList;
    std::unique_ptr<ISilenceSound> FSilenceSound;
    std::unique_ptr<TSilenceControl> FSilence;
    std::unique_ptr<THelpMePopups> FHelpPopups;
    int FBedListRefreshCount = 0;
};

// The journal's notice on the window now and whenever it changes.
void ShowJournalNotices(TJournal &aJournal, TMainForm &aForm);
// From now on each unexpected error, whose countdown ends in a restart, is a
// Restart row of its own in aJournal (nullptr: no longer). The station still
// runs then, so the row is written as any other.
void JournalUnexpectedErrors(IJournalSink *aJournal);
