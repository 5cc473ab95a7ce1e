#pragma once
// The station's main window: creation (start conditions, grid), showing
// (registration, listeners, version, timers, monitor), the dispatch of
// listened frames to the parser and of bus messages to the tiles, the
// connection-lost indication, closing and destruction.

#include "protocol/parser/uParserTargets.h"
#include "protocol/uMessaging.h"
#include "station/StationTile.h"
#include "station/link/StationLink.h"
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
class TWorkAreaPanel;
struct THelpMeEvent;
class QToolButton;
class TConfiguration;
class TConfigurationParserSettings;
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
struct TSettingsWriteFailure;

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

    void ShutDown();
    // The station ends without a restart; true from then on.
    void EndStation();
    bool Ending() const { return FShuttingDown; }

    // The link to the ward, and its state as the tests and the header read it.
    TStationLink &Link() const { return *FLink; }
    bool Registered() const { return FLink->Usable(); }
    // Registered and every registration listener subscribed once.
    bool ListenersRunning() const { return FLink->ListenersRunning(); }
    bool ConnectionLost() const { return FLink->Lost(); }
    bool WrongVersion() const { return FLink->WrongVersion(); }
    bool WorkerTimersOn() const;
    int ListenerCount() const { return FLink->ListenerCount(); }
    int ListenerResubscriptions() const { return FLink->ListenerResubscriptions(); }
    // The broker new connections go to ("host:port"), how often the station
    // asked again for what it may have missed, and the header's hint.
    QString BrokerInUse() const { return FLink->BrokerInUse(); }
    int Resyncs() const { return FLink->Resyncs(); }
    QString BrokerHint() const;
    const TStationTiles &Tiles() const { return fBeds; }
    QString HeaderTitle() const;
    QString ErrorPanelHtml() const;
    QWidget *GridPanel() const { return BedListPanel; }
    IRequestPoster &Requests() { return FLink->Requests(); }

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
    // The alarm history (of one bed when given) and the statistics; read-only,
    // no password. Each answers the panel over the grid that shows it.
    QWidget *OpenHistory(const QString &aBed = {});
    QWidget *OpenStatistics();
    TWorkAreaPanel &WorkArea() const { return *FWorkArea; }
    QTimer TimerAlarm;
    QTimer TimerWeb;
    QTimer TimerSound;
    QTimer TimerPumpFirstPage;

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
    // Once the window is on the screen: the messages of the start, the
    // first-start advice, and a settings file that could not be written.
    void ShowStartMessages();
    void ShowWriteFailure(const TSettingsWriteFailure &aFailure);
    void BeforeSupervisorEnds(const QString &aReason, bool aRestart);
    void PrepareBeds();
    void ShowPanelTitle();
    void MakeLink();
    void OnRegisteredAs(const QString &aDepartment, bool aDepartmentChosen, const QString &aPin);
    void ShowLinkState(TLinkState aState);
    void ShowConnectionLost(bool aLost);
    void ShowLossBanner(); // with the broker and the reason, when known
    void EnableViewTimers(bool aOn);
    void ShowBrokerInUse();
    // aArrived: when the station received the frame; unknown for replies.
    void OnMessage(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived = {});
    void OnConfigurationMessage(TConfigurationMessage &aMessage);
    void OnAppTerminate(const QString &aServerVersion);
    void ShowSplash();
    void CloseSplash();
    TFormStatus &StatusWindow();
    void Note(TJournalKind aKind, const QString &aDetail = {}, const QString &aActor = {});
    void NoteSoundFailed(const QString &aFile, const QString &aInstead);
    TConfiguration &Conf() const;

    TMainFormServices FServices;
    std::unique_ptr<TStationLink> FLink;
    std::unique_ptr<TConfigurationParserSettings> FParserSettings;
    std::unique_ptr<Tdm_CommonData> FdmCommon;
    std::unique_ptr<IParserPictures> FPictures;
    std::unique_ptr<IParserLog> FParserLog;
    std::unique_ptr<TStompParser> FParser;
    std::shared_ptr<TStationIdentity> FStation;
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

    bool FShuttingDown = false;
    bool FShown = false;
    bool FFirstStart = false; // the shipped defaults were installed at this start
    bool FShowsLoss = false; // the connection-lost indication is up
    QString FLossTime;       // shown in it: when the loss began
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
    TWorkAreaPanel *FWorkArea = nullptr;
    int FBedListRefreshCount = 0;
};

// The journal's notice on the window now and whenever it changes.
void ShowJournalNotices(TJournal &aJournal, TMainForm &aForm);
// From now on each unexpected error, whose countdown ends in a restart, is a
// Restart row of its own in aJournal (nullptr: no longer). The station still
// runs then, so the row is written as any other.
void JournalUnexpectedErrors(IJournalSink *aJournal);
