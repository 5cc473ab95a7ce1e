#pragma once
// The station's main window: it makes the ward's parts (link, parser, grid
// and tiles, header, bed list, menu, help calls, silence, pumps) and wires
// them; it shows registration and the connection-lost indication, and
// closes and ends the station.

#include "journal/JournalSink.h"
#include "protocol/parser/uParserTargets.h"
#include "protocol/uMessaging.h"
#include "station/StationHelpCalls.h"
#include "station/StationMenu.h"
#include "station/StationServices.h"
#include "station/StationTile.h"
#include "station/link/StationLink.h"
#include "station/views/HeaderIcons.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <vector>

class QHBoxLayout;
class TBedListPanel;
class TWardGrid;
class TPumpsPanel;
class TStationSilence;
class TStationLossDisplay;
class TStationHeader;
class TTileRouter;
class TWorkAreaPanel;
class QToolButton;
class TConfiguration;
class TConfigurationParserSettings;
class ISoundService;
class IRestartService;
class ITileSound;
class ITrace;
class TStationSplash;
class TStompParser;
class Tdm_CommonData;
struct TStationIdentity;
class TJournal;
struct TSettingsWriteFailure;

class TMainForm final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxBeds = 101;

    explicit TMainForm(TMainFormServices aServices, QWidget *aParent = nullptr);
    ~TMainForm() override;

    // The title strip shows aMsg in the station's title's place.
    void ShowPanelStatus(const QString &aMsg);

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
    TBedListPanel &BedList() const { return *FBedList; }
    const THeaderIcons &HeaderIcons() const { return FIcons; }
    QMenu &Menu() const { return FMenu->Menu(); }
    TStationMenu &StationMenu() const { return *FMenu; }
    THelpMePopups &HelpPopups() const { return FHelpCalls->Popups(); }
    TPumpsPanel &PumpsPanel() const { return *FPumps; }
    void imgRefreshClick();
    void TimerAlarmTimer();
    void ChangeMonitorPosition(int aLeft, int aTop);
    void MoveToConfiguredMonitor();
    // What the program does to show the station: maximised on MONITOR.
    void ShowOnConfiguredMonitor();
    // Every tile with an open alarm or call asks for its sound again.
    void RequestSoundOnAllTiles();
    // The journal's fault, shown in a status line while there is one.
    void ShowJournalNotice(const QString &aNotice);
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
    QRect MainMonitorWorkArea() const;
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
    void EnableViewTimers(bool aOn);
    // aArrived: when the station received the frame; unknown for replies.
    void OnMessage(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived = {});
    void OnConfigurationMessage(TConfigurationMessage &aMessage);
    void OnAppTerminate(const QString &aServerVersion);
    void Note(TJournalKind aKind, const QString &aDetail = {}, const QString &aActor = {});
    TConfiguration &Conf() const;
    ISoundService &Sound() const;
    IRestartService &Restart() const;
    const ITrace &Trace() const;

    TMainFormServices FServices;
    std::unique_ptr<TStationLink> FLink;
    std::unique_ptr<TConfigurationParserSettings> FParserSettings;
    std::unique_ptr<ITileSound> FTileSound; // the tiles' way to the station's sound
    std::unique_ptr<Tdm_CommonData> FdmCommon;
    std::unique_ptr<IParserPictures> FPictures;
    std::unique_ptr<IParserLog> FParserLog;
    std::unique_ptr<TStompParser> FParser;
    std::shared_ptr<TStationIdentity> FStation;
    std::vector<TMessageManager::TSubscriptionId> FSubscriptions;
    std::vector<QWidget *> FTileWidgets;
    std::vector<std::unique_ptr<IStationTile>> FTileViews;
    TStationTiles fBeds;
    std::unique_ptr<TTileRouter> FRouter; // follows fBeds
    std::unique_ptr<TStationSplash> FSplash;

    TStationHeader *FHeader = nullptr;
    QToolButton *btnMenu = nullptr;
    QWidget *BedListPanel = nullptr;
    QWidget *PanelRight = nullptr;

    bool FShuttingDown = false;
    bool FShown = false;
    bool FFirstStart = false; // the shipped defaults were installed at this start
    TWardGrid *FGrid = nullptr;
    THeaderIcons FIcons;
    std::unique_ptr<TStationMenu> FMenu;
    TPumpsPanel *FPumps = nullptr;
    std::unique_ptr<TBedListPanel> FBedList;
    std::unique_ptr<TStationSilence> FSilence;
    std::unique_ptr<TStationHelpCalls> FHelpCalls;
    std::unique_ptr<TStationLossDisplay> FLoss;
    TWorkAreaPanel *FWorkArea = nullptr;
    int FBedListRefreshCount = 0;
};

// The journal's notice on the window now and whenever it changes.
void ShowJournalNotices(TJournal &aJournal, TMainForm &aForm);
