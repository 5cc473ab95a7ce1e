// The main window's ward views: the header's commands, the grid and its
// tiles, the bed list, the pumps panel, the silence and the monitor. Each
// lives in its own object; this wires them.
#include "station/MainForm.h"
#include "station/MainFormShared.h"

#include "bedview/markup/uCommonData.h"
#include "bedview/tile/frmBed.h"
#include "logging/uLogger.h"
#include "protocol/routing/TileRouter.h"
#include "station/BedListPanel.h"
#include "station/GridFrames.h"
#include "station/MonitorPlacement.h"
#include "station/StationMenu.h"
#include "station/StationPrompts.h"
#include "station/StationSilence.h"
#include "station/StationTexts.h"
#include "station/StatusWindow.h"
#include "station/adapters/AutoBedLayout.h"
#include "station/adapters/uParserConfiguration.h"
#include "station/views/GridLayoutRules.h"
#include "station/views/PumpsPanel.h"
#include "station/views/StationHeader.h"
#include "station/views/WardGrid.h"
#include "station/views/WorkAreaPanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using namespace main_form;

namespace {
// StationText indices: one for the alarm history entry added to each tile's popup menu, one for
// the splash shown while the bed list refreshes.
constexpr int kHistoryText = 249;
constexpr int kRefreshingText = 156;
} // namespace

// The order matters. The bed list panel and the menu both take the grid and the work area by
// reference, so those two are made first.
void TMainForm::BuildWardViews(QHBoxLayout &aHeader, QHBoxLayout &aBody)
{
    TConfiguration &conf = Conf();
    FIcons = THeaderIcons::Build(*FHeader, aHeader, conf.Layout().fSoundActive);
    btnMenu = FIcons.imgDownDetail;
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    // Tagged so the menu button stays usable while the connection is lost.
    btnMenu->setProperty(kTag, kAlwaysEnabledTag);
    connect(btnMenu, &QToolButton::clicked, this, [this] { PopupStationMenu(FMenu->Menu(), *btnMenu); });
    connect(FIcons.imgBedDetail, &QToolButton::clicked, this, [this] { FBedList->Toggle(); });
    connect(FIcons.imgRefresh, &QToolButton::clicked, this, [this] { imgRefreshClick(); });
    connect(FIcons.ImageSilenceOn, &QToolButton::clicked, this, [this] { FSilence->Press(false); });
    connect(FIcons.ImageSilenceOff, &QToolButton::clicked, this, [this] { FSilence->Press(true); });
    connect(FIcons.ImagePumpsList, &QToolButton::clicked, this, [this] { FLink->TimerPumpsListTimer(); });

    // The grid, with the work area below it, fills BedListPanel's vertical layout with no margins.
    FGrid = new TWardGrid(BedListPanel);
    FGrid->setObjectName(QStringLiteral("scbBedRows"));
    FGrid->SetColumnForBed(conf.Layout().fColumnForBed);
    FGrid->setVerticalScrollBarPolicy(conf.Layout().fShowScroolBox ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    auto *gridLayout = new QVBoxLayout(BedListPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(FGrid);
    FWorkArea = new TWorkAreaPanel(*FGrid);
    gridLayout->addWidget(FWorkArea);
    // The device-list callback reaches FLink only when a bed asks, not while the panel is being
    // built.
    FBedList = std::make_unique<TBedListPanel>(
        *centralWidget(),
        TBedListPanel::TTargets{conf,
                                *FGrid,
                                fBeds,
                                *FWorkArea,
                                *FServices.Prompts,
                                FdmCommon->PictureContainerData(),
                                [this](const QString &aBedId) { FLink->RequestDeviceList(aBedId); }});
    // Index 0 puts the bed list ahead of whatever the body layout already holds.
    aBody.insertWidget(0, &FBedList->Widget());
    // Menu commands reach back into this window through callbacks: reloading the bed list, moving
    // to the monitor at a point, the broker hint and shutdown.
    FMenu = std::make_unique<TStationMenu>(
        TStationMenu::TTargets{*this,
                               conf,
                               Restart(),
                               *FServices.Prompts,
                               *FGrid,
                               *FWorkArea,
                               FServices.Journal,
                               FServices.JournalPath,
                               [this] { FLink->RetrieveBedList(false); },
                               [this](int aLeft, int aTop) { ChangeMonitorPosition(aLeft, aTop); },
                               [this] { return BrokerHint(); },
                               [this] { ShutDown(); }});

    // The pumps panel gets logging as callbacks, and the right panel is fixed to the panel's own
    // width.
    FPumps = new TPumpsPanel(PanelRight);
    FPumps->LogDebug = [](const QString &aText) { LogDebug(aText); };
    FPumps->LogError = [](const QString &aText) { LogError(aText); };
    PanelRight->setFixedWidth(TPumpsPanel::kWidth);
    PanelRight->layout()->addWidget(FPumps);

    FSilence = std::make_unique<TStationSilence>(FIcons, conf, Sound(), FServices.Journal);

    // TimerAlarm is single-shot and TimerAlarmTimer starts it again when it finishes. Each tick
    // therefore comes 1 s after the previous one ends, and ticks never overlap.
    TimerAlarm.setInterval(1000);
    TimerAlarm.setSingleShot(true);
    connect(&TimerAlarm, &QTimer::timeout, this, &TMainForm::TimerAlarmTimer);
    TimerSound.setInterval(5000);
    connect(&TimerSound, &QTimer::timeout, this, [this] { FSilence->SoundHoursTick(); });
    TimerWeb.setInterval(5000);
    // TimerWeb only stops itself, so it stays active for 5 s after each start; WorkerTimersOn
    // counts it as running during that time.
    connect(&TimerWeb, &QTimer::timeout, this, [this] { TimerWeb.stop(); });
}

QRect TMainForm::MainMonitorWorkArea() const
{
    // Falls back to the primary screen, and then to a fixed 1024x768 area when there is no screen
    // at all.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// --- grid ----------------------------------------------------------------------------

void TMainForm::PrepareBeds()
{
    TConfiguration &conf = Conf();
    // The pumps panel starts hidden; the server's configuration shows it when the pumps list is
    // on.
    PanelRight->setVisible(false);
    MoveToConfiguredMonitor();
    // The grid is planned against the configured monitor's screen, where the window has just been
    // moved.
    const TStationGridPlan grid = PlanStationGrid(conf, ScreenNumber(conf.Layout().fMonitor));
    const TGridPlan &plan = grid.Plan;

    // The default factory makes the tiles in grid order, one per planned slot.
    const TTileFactory factory = FServices.MakeTiles ? FServices.MakeTiles : TTileFactory(BedTilesInGridOrder);
    const auto parseReply = [this](const StompFramePtr &aFrame, const QString &aDestination) {
        OnMessage(aDestination, aFrame);
    };
    const auto confirm = [this](const QString &aQuestion) { return FServices.Prompts->Confirm(aQuestion); };
    const auto trace = [&trace = Trace()](const QString &aSource, const QString &aText) {
        trace.LogSw(aSource, aText);
    };
    std::vector<TCreatedTile> created = factory({conf,
                                                 FLink->Requests(),
                                                 *FdmCommon,
                                                 FGrid->widget(),
                                                 grid.Widths,
                                                 parseReply,
                                                 FStation,
                                                 confirm,
                                                 FServices.Journal,
                                                 FTileSound.get(),
                                                 trace});
    // Tiles past kMaxBeds are dropped before any slot is assigned.
    if (created.size() > size_t(kMaxBeds))
        created.resize(kMaxBeds);
    // Each tile takes its planned slot, and tiles beyond the plan get a fallback slot built from
    // their index and bed name. Example: with 4 planned slots and 6 tiles, tiles 4 and 5 get
    // fallback slots whose second field is 5 and 6.
    TGridPlan placed;
    for (size_t i = 0; i < created.size(); ++i)
        placed.Slots.push_back(
            i < plan.Slots.size() ? plan.Slots[i] : TGridSlot{1, int(i) + 1, 1, created[i].Tile->BedName(), QString()});
    // The callback hands CreateBedGrid the widget already made for each slot index. It reads
    // created by reference, and created lives only until PrepareBeds returns.
    FGrid->CreateBedGrid(placed, grid.FrameHeight, [&created](QWidget *, const TGridSlot &, int aSlot) {
        return created[size_t(aSlot)].Widget;
    });
    FGrid->ShowSpareRow(conf.Layout().fPanelActive);
    // fBeds holds raw pointers to the tiles that FTileViews now owns. Moving a unique_ptr leaves
    // its pointer unchanged, so these stay valid while FTileViews keeps the tiles.
    for (TCreatedTile &tile : created) {
        FTileWidgets.push_back(tile.Widget);
        fBeds.push_back(tile.Tile.get());
        FTileViews.push_back(std::move(tile.Tile));
        WireTile(FTileWidgets.back());
    }
    TTileRouterHooks hooks;
    // Read at each call, so a changed PIN or see-all-beds setting applies to the next routed
    // alarm.
    hooks.Addressee = [this] { return TAlarmAddressee{Conf().Corvane().fPIN, Conf().Layout().fSeeAllBeds}; };
    // Beds the router reports as not shown are handed to the automatic bed layout, which reports
    // through the panel status.
    hooks.BedsNotShown = [this](const QStringList &aBeds) {
        RunAutoBedLayout({Conf(), Restart(), [this](const QString &aText) { ShowPanelStatus(aText); }}, aBeds);
    };
    hooks.HelpTaken = [this](const THelpTaken &aTaken) { FHelpCalls->ShowTaken(aTaken); };
    FRouter = std::make_unique<TTileRouter>(
        TMessageManager::DefaultManager(), TRoutedTiles(fBeds.begin(), fBeds.end()), std::move(hooks));
    // The bed list is filled, and the alarm tick started, only once the tiles and the router
    // exist, because each tick updates the bed list.
    FBedList->Fill();
    TimerAlarm.start();
}

void TMainForm::WireTile(QWidget *aTile)
{
    auto *frame = qobject_cast<TBedFrame *>(aTile);
    // Tiles that are not a TBedFrame get no signals wired.
    if (!frame)
        return;
    // Each event goes to the part that handles it, so a part already gone
    // (the window closing) is never called.
    TStationHelpCalls *calls = FHelpCalls.get();
    connect(frame, &TBedFrame::HelpMeReceived, calls, &TStationHelpCalls::Show);
    connect(frame, &TBedFrame::HelpMeConfirmed, calls, [calls](const QString &aGuid, bool aBlue) {
        calls->Confirm(aGuid, aBlue);
    });
    // One alarm ending stops the station's one sound: the others ask again.
    connect(frame, &TBedFrame::SoundStopped, this, &TMainForm::RequestSoundOnAllTiles);
    // The tile's state is read when the signal fires, so the work area gets the alarm as it stands
    // at that moment.
    connect(frame, &TBedFrame::AlarmSounded, FWorkArea, [workArea = FWorkArea, frame] {
        const TBedTileState &bed = frame->State();
        workArea->NoteAlarm({bed.BedName(), bed.Header().Severity, bed.AlarmDesc(), QColor(bed.Header().TileColor)});
    });
    connect(frame, &TBedFrame::PageOffered, FWorkArea, &TWorkAreaPanel::ShowPage);
    // The history entry is added only when a journal path is set, and it opens the history for the
    // tile's hint.
    if (!FServices.JournalPath.isEmpty()) {
        QAction *history = frame->puMenu()->addAction(StationText(kHistoryText));
        history->setObjectName(QStringLiteral("mnuAlarmHistory"));
        connect(history, &QAction::triggered, this, [this, frame] { FMenu->OpenHistory(frame->Hint()); });
    }
}

void TMainForm::RequestSoundOnAllTiles()
{
    // The lost connection is still open too; the higher sound of the two wins.
    if (FLink->Lost()) {
        TConfiguration &conf = Conf();
        Sound().PlaySound(conf.Layout().fSoundDisconnection, TSoundEvent::Disconnection);
    }
    // After that, every bed frame in the grid gets RequestSoundIfOpen.
    for (TBedFrame *frame : BedFrames(*FGrid))
        frame->RequestSoundIfOpen();
}

void TMainForm::MoveToConfiguredMonitor()
{
    if (QScreen *screen = ScreenNumber(Conf().Layout().fMonitor))
        FillMonitor(*this, *screen);
}

void TMainForm::ChangeMonitorPosition(int aLeft, int aTop)
{
    // A point outside every screen gives no screen, and the window then stays where it is.
    if (QScreen *screen = QGuiApplication::screenAt(QPoint(aLeft, aTop)))
        FillMonitor(*this, *screen);
}

void TMainForm::ShowOnConfiguredMonitor()
{
    // FillMonitor leaves a hidden window unmaximised, so showMaximized follows the move.
    MoveToConfiguredMonitor();
    showMaximized();
}

// --- bed list refresh ----------------------------------------------------------------

void TMainForm::imgRefreshClick()
{
    // A lost link skips both the splash and the refresh.
    if (FLink->Lost())
        return;
    FSplash->Show(StationText(kRefreshingText));
    FLink->RefreshBedList();
}

// --- station alarm list and silence -------------------------------------------------

void TMainForm::TimerAlarmTimer()
{
    TimerAlarm.stop();
    // The guard restarts the single-shot timer on every way out of this method, including the
    // early return below.
    struct Restart {
        QTimer &Timer;
        ~Restart() { Timer.start(); }
    } restart{TimerAlarm};
    TConfiguration &conf = Conf();
    // The bed list is updated on every tick while the link is usable, even when sound is off.
    if (FLink->Usable())
        FBedList->Update(false);
    // With sound inactive, the silence tick, the counter and the periodic reload are all skipped.
    if (!Sound().SoundActive())
        return;
    FSilence->AlarmTick();
    ++FBedListRefreshCount;
    // The counter only rises on ticks with sound active. With fTimerBedList at 60, the reload
    // comes on the 61st such tick, about 61 s, and the count starts again. A setting of 0 turns
    // the reload off. While the link is unusable the count keeps rising, so the reload happens on
    // the first usable tick.
    if (conf.Layout().fTimerBedList > 0 && FBedListRefreshCount > conf.Layout().fTimerBedList && FLink->Usable()) {
        Trace().LogSw(
            Source(),
            QStringLiteral("Refresh bedlist %1-%2").arg(FBedListRefreshCount).arg(conf.Layout().fTimerBedList));
        if (conf.Setting().fIconized)
            showMinimized();
        FLink->RetrieveBedList(false);
        FBedListRefreshCount = 0;
    }
}
