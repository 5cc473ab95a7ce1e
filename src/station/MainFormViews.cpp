// The main window's ward views: the grid and the bed list panel, the
// station alarm list and its silence, help calls, the pumps panel and the
// menu commands. The decisions live in station/views; this wires them.
#include "station/MainForm.h"
#include "station/MainFormShared.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/TileSettings.h"
#include "bedview/tile/TileSound.h"
#include "journal/JournalExport.h"
#include "journal/views/HistoryWindow.h"
#include "station/StationStatistics.h"
#include "bedview/factory/uBedFactory.h"
#include "bedview/tile/frmBed.h"
#include "station/BedFrameTile.h"
#include "config/dialogs/FormConfiguration.h"
#include "config/dialogs/FormMultipleMonitor.h"
#include "logging/uLogger.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uStompHeadersFactory.h"
#include "station/StationPrompts.h"
#include "station/StationTexts.h"
#include "station/StatusWindow.h"
#include "station/views/AboutWindow.h"
#include "station/views/WardGrid.h"
#include "station/views/GridLayoutRules.h"
#include "station/views/HelpMePopups.h"
#include "station/views/PumpListRules.h"
#include "station/views/PumpsPanel.h"
#include "station/views/SilenceControl.h"
#include "station/views/StationAlarmList.h"
#include "station/views/WorkAreaPanel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using namespace main_form;

namespace {

// The station's one sound, held by the configuration.
class TConfigurationSilenceSound final : public ISilenceSound {
public:
    bool SoundActive() const override { return GetConfiguration().fSoundActive; }
    void SetSoundActive(bool aActive) override { GetConfiguration().fSoundActive = aActive; }
    bool SoundPlaying() const override { return GetConfiguration().SoundON(); }
    void StopSound() override
    {
        GetConfiguration().StopSound();
        GetConfiguration().SetSoundON(false);
    }
};

// The configuration dialog's view of the server's beds.
class TParserBedListSource final : public IBedListSource {
public:
    explicit TParserBedListSource(std::function<void()> aRequest) : FRequest(std::move(aRequest)) {}
    void RequestBedList() override
    {
        TStompParser::BedList().Clear();
        FRequest();
    }
    std::optional<QStringList> BedList() const override
    {
        const TParserBedList &list = TStompParser::BedList();
        if (list.Count() == 0)
            return std::nullopt;
        return list.Entries();
    }

private:
    std::function<void()> FRequest;
};

QScreen *ScreenNumber(int aMonitor)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QGuiApplication::primaryScreen();
    return screens[ConfiguredMonitorIndex(aMonitor, int(screens.size()))];
}

// The level a configuration was saved at, for the journal (never the password).
QString PasswordLevelName(TPasswordLevel aLevel)
{
    switch (aLevel) {
    case TPasswordLevel::pswSysAdmin: return QStringLiteral("system administrator");
    case TPasswordLevel::pswAdmin: return QStringLiteral("administrator");
    case TPasswordLevel::pswNurse: return QStringLiteral("nurse");
    }
    return {};
}

} // namespace

std::vector<TCreatedTile> BedTilesInGridOrder(const TTileFactoryContext &aContext)
{
    static TConfigurationSound sound;
    const TConfiguration &conf = aContext.Configuration;
    const TTileSettings settings = TileSettingsFromConfiguration(conf, aContext.Station);
    std::vector<std::pair<QString, QString>> positions;
    for (const QString &entry : conf.fBedsPosition)
        positions.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    std::vector<TCreatedTile> tiles;
    for (const TGridSlot &slot : PlanBedGrid(positions, conf.fMAXROW, conf.fMAXCOL).Slots) {
        TBedFrame *frame = TBedFactory::newBed(aContext.Parent, slot.BedName, slot.Position, int(tiles.size()),
                                               aContext.Common,
                                               TBedFrameServices{.Settings = settings,
                                                                 .Poster = aContext.Poster,
                                                                 .Sound = sound,
                                                                 .Bus = TMessageManager::DefaultManager(),
                                                                 .ParseReply = aContext.ParseReply,
                                                                 .Confirm = aContext.Confirm,
                                                                 .Journal = aContext.Journal});
        tiles.push_back({frame, std::make_unique<TBedFrameTile>(*frame)});
    }
    return tiles;
}

void TMainForm::BuildWardViews(QHBoxLayout &aHeader, QHBoxLayout &aBody)
{
    TConfiguration &conf = Conf();
    // 57 px, taller only while the loss banner needs more lines for its reason.
    PanelHeader->setMinimumHeight(57);
    PanelHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FIcons = THeaderIcons::Build(*PanelHeader, aHeader, conf.fSoundActive);
    btnMenu = FIcons.imgDownDetail;
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setProperty(kTag, kAlwaysEnabledTag);
    puMenu = BuildStationMenu(*this, QGuiApplication::screens().size() > 1,
                              {[this] { Configuration1Click(); }, [this] { MultipleMonitorClick(); },
                               [this] { ClearAllAlarmsClick(); }, [this] { Aboutit1Click(); },
                               [this] { ShutDown(); }});
    AddJournalMenuItems();
    connect(btnMenu, &QToolButton::clicked, this, [this] { PopupStationMenu(*puMenu, *btnMenu); });
    connect(FIcons.imgBedDetail, &QToolButton::clicked, this, [this] { imgBedDetailClick(); });
    connect(FIcons.imgRefresh, &QToolButton::clicked, this, [this] { imgRefreshClick(); });
    connect(FIcons.ImageSilenceOn, &QToolButton::clicked, this, [this] { IconSilenceOFF(false); });
    connect(FIcons.ImageSilenceOff, &QToolButton::clicked, this, [this] { IconSilenceOFF(true); });
    connect(FIcons.ImagePumpsList, &QToolButton::clicked, this, [this] { FLink->TimerPumpsListTimer(); });

    PanelListBox = new QWidget(centralWidget());
    PanelListBox->setObjectName(QStringLiteral("PanelListBox"));
    PanelListBox->setFixedWidth(conf.fBedListWidth > 0 ? conf.fBedListWidth : 320);
    BedListBox = new THTMListBox(PanelListBox);
    BedListBox->setObjectName(QStringLiteral("BedListBox"));
    BedListBox->setItemHeight(75);
    BedListBox->setPictureContainer(&FdmCommon->PictureContainerData());
    auto *listLayout = new QVBoxLayout(PanelListBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(BedListBox);
    PanelListBox->hide();
    connect(BedListBox, &THTMListBox::itemClicked, this, [this](int aRow) { BedListBoxClick(aRow); });
    aBody.insertWidget(0, PanelListBox);

    FGrid = new TWardGrid(BedListPanel);
    FGrid->setObjectName(QStringLiteral("scbBedRows"));
    FGrid->SetColumnForBed(conf.fColumnForBed);
    FGrid->setVerticalScrollBarPolicy(conf.fShowScroolBox ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    auto *gridLayout = new QVBoxLayout(BedListPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(FGrid);
    FWorkArea = new TWorkAreaPanel(*FGrid);
    gridLayout->addWidget(FWorkArea);

    FPumps = new TPumpsPanel(PanelRight);
    FPumps->LogDebug = [](const QString &aText) { LogDebug(aText); };
    FPumps->LogError = [](const QString &aText) { LogError(aText); };
    PanelRight->setFixedWidth(TPumpsPanel::kWidth);
    PanelRight->layout()->addWidget(FPumps);

    FSilenceSound = std::make_unique<TConfigurationSilenceSound>();
    FSilence = std::make_unique<TSilenceControl>(*FSilenceSound, *FIcons.ImageSilenceOn, *FIcons.ImageSilenceOff,
                                                 conf.fSoundActive, conf.fSoundPeriodOff);
    FHelpPopups = std::make_unique<THelpMePopups>(
        [this] { return MainMonitorWorkArea(); },
        [this](const QString &aGuid, bool aBlue, std::function<void(const QString &)> aDone) {
            OnHelpMeConfirm(aGuid, aBlue, std::move(aDone));
        },
        [this](const QString &aGuid) { DismissHelpCall(aGuid); });

    TimerAlarm.setInterval(1000);
    TimerAlarm.setSingleShot(true);
    connect(&TimerAlarm, &QTimer::timeout, this, &TMainForm::TimerAlarmTimer);
    TimerSound.setInterval(5000);
    connect(&TimerSound, &QTimer::timeout, this, &TMainForm::TimerSoundTimer);
    TimerWeb.setInterval(5000);
    connect(&TimerWeb, &QTimer::timeout, this, [this] { TimerWeb.stop(); });
}

QRect TMainForm::MainMonitorWorkArea() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

TBedFrame *TMainForm::Frame(int aSlot) const
{
    return qobject_cast<TBedFrame *>(FGrid->Tile(aSlot));
}

// --- grid ----------------------------------------------------------------------------

void TMainForm::PrepareBeds()
{
    TConfiguration &conf = Conf();
    PanelRight->setVisible(false);
    std::vector<std::pair<QString, QString>> positions;
    QStringList keys;
    for (const QString &entry : conf.fBedsPosition) {
        positions.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        keys << entry.section(u'=', 0, 0);
    }
    TGridPlan plan = PlanBedGrid(positions, conf.fMAXROW, conf.fMAXCOL);
    if (!plan.Ignored.isEmpty())
        LogError(QStringLiteral("Bed positions beyond the %1 tiles of the grid ignored: ").arg(kGridSlots)
                 + plan.Ignored.join(QStringLiteral(", ")));

    MoveToConfiguredMonitor();
    const QScreen *screen = ScreenNumber(conf.fMonitor);
    const TTileSizes sizes = ComputeTileSizes({keys, screen ? screen->size() : QSize(1920, 1080), 57,
                                               conf.fBottomOffset, conf.fBorderIcons, 0, 0});
    if (sizes.TileWidth > 0) {
        conf.fFrameWidth = sizes.TileWidth;
        for (int *column : {&conf.fColAlarm, &conf.fColParam, &conf.fColTime, &conf.fColImg, &conf.fColPatient,
                            &conf.fColDevice, &conf.fColHelp, &conf.fColDeviceParameter})
            *column = ScaleTileColumn(*column, sizes.TileWidth);
    }

    // The default factory makes the tiles in grid order, one per planned slot.
    const TTileFactory factory = FServices.MakeTiles ? FServices.MakeTiles : TTileFactory(BedTilesInGridOrder);
    const auto parseReply = [this](const StompFramePtr &aFrame, const QString &aDestination) {
        OnMessage(aDestination, aFrame);
    };
    const auto confirm = [this](const QString &aQuestion) { return FServices.Prompts->Confirm(aQuestion); };
    std::vector<TCreatedTile> created =
        factory({conf, FLink->Requests(), *FdmCommon, FGrid->widget(), parseReply, FStation, confirm, FServices.Journal});
    if (created.size() > size_t(kMaxBeds))
        created.resize(kMaxBeds);
    TGridPlan placed;
    for (size_t i = 0; i < created.size(); ++i)
        placed.Slots.push_back(i < plan.Slots.size()
                                   ? plan.Slots[i]
                                   : TGridSlot{1, int(i) + 1, 1, created[i].Tile->BedName(), QString()});
    FGrid->CreateBedGrid(placed, sizes.FrameHeight, [&created](QWidget *, const TGridSlot &, int aSlot) {
        return created[size_t(aSlot)].Widget;
    });
    FGrid->ShowSpareRow(conf.fPanelActive);
    for (TCreatedTile &tile : created) {
        FTileWidgets.push_back(tile.Widget);
        fBeds.push_back(tile.Tile.get());
        FTileViews.push_back(std::move(tile.Tile));
        WireTile(FTileWidgets.back());
    }
    FAlarmRoutes = TAlarmRoutes(fBeds);
    FillBedListBox();
    TimerAlarm.start();
}

void TMainForm::WireTile(QWidget *aTile)
{
    auto *frame = qobject_cast<TBedFrame *>(aTile);
    if (!frame)
        return;
    frame->OnHelpMeReceived = [this](const THelpMeEvent &aEvent) { ShowHelpMePopup(aEvent); };
    frame->OnHelpMeConfirm = [this](const QString &aGuid, bool aBlue) { OnHelpMeConfirm(aGuid, aBlue); };
    // One alarm ending stops the station's one sound: the others ask again.
    frame->OnSoundStopped = [this] { RequestSoundOnAllTiles(); };
    frame->OnAlarmSounded = [this, frame] {
        const TBedTileState &bed = frame->State();
        FWorkArea->NoteAlarm({bed.BedName(), bed.Header().Severity, bed.AlarmDesc(), QColor(bed.Header().TileColor)});
    };
    frame->OnShowPage = [this](QWidget *aPage) { FWorkArea->ShowPage(aPage); };
    if (!FServices.JournalPath.isEmpty()) {
        QAction *history = frame->puMenu()->addAction(StationText(249));
        history->setObjectName(QStringLiteral("mnuAlarmHistory"));
        connect(history, &QAction::triggered, this, [this, frame] { OpenHistory(frame->Hint()); });
    }
}

void TMainForm::AddJournalMenuItems()
{
    if (FServices.JournalPath.isEmpty())
        return;
    // Before About, beside the other ward-wide commands.
    QAction *about = puMenu->findChild<QAction *>(QStringLiteral("Aboutit1"));
    const auto add = [&](const QString &aName, const QString &aText, std::function<void()> aOpen) {
        auto *action = new QAction(aText, puMenu);
        action->setObjectName(aName);
        connect(action, &QAction::triggered, this, std::move(aOpen));
        puMenu->insertAction(about, action);
    };
    add(QStringLiteral("AlarmHistory"), StationText(249), [this] { OpenHistory(); });
    add(QStringLiteral("AlarmStatistics"), StationText(250), [this] { OpenStatistics(); });
    puMenu->insertSeparator(about);
}

QWidget *TMainForm::OpenHistory(const QString &aBed)
{
    auto *history = new THistoryWindow(TJournalSource(FServices.JournalPath), aBed);
    history->SetExportFolder(JournalExportFolder(Conf().fJournalExportDir, Conf().fDirSettings));
    return FWorkArea->ShowPage(history);
}

QWidget *TMainForm::OpenStatistics()
{
    return FWorkArea->ShowPage(StatisticsPage(FServices.JournalPath, Conf()));
}

void TMainForm::RequestSoundOnAllTiles()
{
    // The lost connection is still open too; the higher sound of the two wins.
    if (FLink->Lost()) {
        TConfiguration &conf = Conf();
        conf.PlaySound(conf.fSoundDisconnection, TSoundEvent::Disconnection);
    }
    for (int slot = 0; slot < FGrid->TotalBeds(); ++slot)
        if (TBedFrame *frame = Frame(slot))
            frame->RequestSoundIfOpen();
}

void TMainForm::MoveToConfiguredMonitor()
{
    if (QScreen *screen = ScreenNumber(Conf().fMonitor))
        FillMonitor(*screen);
}

void TMainForm::ChangeMonitorPosition(int aLeft, int aTop)
{
    if (QScreen *screen = QGuiApplication::screenAt(QPoint(aLeft, aTop)))
        FillMonitor(*screen);
}

// The window covers the monitor's work area, and is maximised there once
// shown. Without a window manager (a kiosk session) maximising does nothing,
// hence the geometry; the screen goes first, as maximising fills the screen
// the window is on.
void TMainForm::FillMonitor(QScreen &aScreen)
{
    const bool maximised = isVisible();
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setScreen(&aScreen);
    setGeometry(aScreen.availableGeometry());
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::ShowOnConfiguredMonitor()
{
    MoveToConfiguredMonitor();
    showMaximized();
}

// --- bed list panel and detail -----------------------------------------------------

void TMainForm::imgBedDetailClick()
{
    BedListBox->setItemIndex(-1);
    const bool open = PanelListBox->isHidden();
    PanelListBox->setVisible(open);
    for (int slot = 0; slot < FGrid->TotalBeds(); ++slot)
        if (TBedFrame *frame = Frame(slot)) {
            frame->SetBedListShown(open);
            frame->HideDevicePanel();
        }
    if (open)
        UpdateBedListBox(true);
    else
        FGrid->RestoreGrid();
    FGrid->FitBedWidths();
}

void TMainForm::BedListBoxClick(int aRow)
{
    const TBedAlarm *entry = FAlarmList->EntryAt(aRow);
    if (!entry)
        return;
    if (entry->Bed().isEmpty()) {
        FServices.Prompts->ShowMessage(StationText(207));
        return;
    }
    ShowBedDetail(entry->Bed());
}

bool TMainForm::ShowBedDetail(const QString &aBedName)
{
    const int slot = FGrid->ShowBedDetail(aBedName);
    if (slot < 0)
        return false;
    FWorkArea->close(); // the bed asked for, not the page over it
    // The bed shown before keeps no device panel behind the new one.
    for (int other = 0; other < FGrid->TotalBeds(); ++other)
        if (TBedFrame *frame = Frame(other))
            frame->HideDevicePanel();
    ShowDeviceRequestOrNone(slot);
    return true;
}

void TMainForm::ShowBedParams(const QString &aBedName)
{
    if (!PanelListBox->isHidden() || FGrid->Tile(0) == nullptr)
        return;
    bool listed = false;
    for (const TBedAlarm &entry : FAlarmList->Entries())
        listed = listed || entry.Bed() == aBedName;
    if (!listed)
        return;
    imgBedDetailClick();
    ShowBedDetail(aBedName);
}

void TMainForm::ShowDeviceRequestOrNone(int aSlot)
{
    const IStationTile *tile = aSlot < int(fBeds.size()) ? fBeds[size_t(aSlot)] : nullptr;
    if (!tile)
        return;
    if (tile->BedID().isEmpty()) {
        if (TBedFrame *frame = Frame(aSlot))
            frame->ShowNoDevice();
        return;
    }
    FLink->RequestDeviceList(tile->BedID());
}

void TMainForm::imgRefreshClick()
{
    if (FLink->Lost())
        return;
    TFormStatus &status = StatusWindow();
    status.SetTitleAndMessage(StationText(156));
    status.MakeSplash(true);
    FLink->RefreshBedList();
}

// --- station alarm list and silence -------------------------------------------------

void TMainForm::FillBedListBox()
{
    TConfiguration &conf = Conf();
    FAlarmList = std::make_unique<TStationAlarmList>(
        *BedListBox, conf.fBedListHtml, conf.fColBedList, [this](const QString &aBed) -> std::optional<QString> {
            for (int slot = 0; slot < FGrid->TotalBeds(); ++slot)
                if (fBeds[size_t(slot)]->BedName() == aBed) {
                    const TBedFrame *frame = Frame(slot);
                    return frame ? frame->HTMLHeader()->Hint() : QString();
                }
            return std::nullopt;
        });
    QStringList beds;
    for (int slot = 0; slot < FGrid->TotalBeds(); ++slot)
        beds << fBeds[size_t(slot)]->BedName();
    FAlarmList->FillBedListBox(beds, QDateTime::currentDateTime());
}

void TMainForm::UpdateBedListBox(bool aJustOpened)
{
    FAlarmList->UpdateBedListBox(!PanelListBox->isHidden(), aJustOpened, QDateTime::currentDateTime());
}

void TMainForm::TimerAlarmTimer()
{
    TimerAlarm.stop();
    struct Restart {
        QTimer &Timer;
        ~Restart() { Timer.start(); }
    } restart{TimerAlarm};
    TConfiguration &conf = Conf();
    if (FLink->Usable())
        UpdateBedListBox(false);
    if (!conf.fSoundActive)
        return;
    FSilence->TimerAlarmTick();
    ++FBedListRefreshCount;
    if (conf.fTimerBedList > 0 && FBedListRefreshCount > conf.fTimerBedList && FLink->Usable()) {
        conf.LogSw(Source(), QStringLiteral("Refresh bedlist %1-%2").arg(FBedListRefreshCount).arg(conf.fTimerBedList));
        if (conf.fIconized)
            showMinimized();
        FLink->RetrieveBedList(false);
        FBedListRefreshCount = 0;
    }
}

void TMainForm::TimerSoundTimer()
{
    const bool soundBefore = FSilenceSound->SoundActive();
    FSilence->TimerSoundTick(QTime::currentTime());
    if (FSilenceSound->SoundActive() != soundBefore)
        Note(soundBefore ? TJournalKind::SoundOffStarted : TJournalKind::SoundOffEnded, Conf().fSoundPeriodOff);
}

void TMainForm::IconSilenceOFF(bool aSoundON)
{
    Note(TJournalKind::Silence, aSoundON ? QStringLiteral("sound on") : QStringLiteral("silenced"));
    FSilence->IconSilenceOFF(aSoundON);
    if (!aSoundON)
        TMessageManager::DefaultManager().SendMessage(TStationSilenced(QDateTime::currentDateTime()));
}

void TMainForm::ClearAllAlarmsClick()
{
    TConfiguration &conf = Conf();
    if ((!conf.fPsw.isEmpty() || !conf.SecretReadable(QStringLiteral("PSW"))) && !RequestPassword())
        return;
    if (!FServices.Prompts->Confirm(StationText(225)))
        return;
    // Every bed, also those hidden behind one bed in detail.
    for (int slot = 0; slot < FGrid->TotalBeds(); ++slot)
        if (TBedFrame *frame = Frame(slot))
            frame->Clearalarms1Click();
}

// --- help calls --------------------------------------------------------------------------

void TMainForm::ShowHelpMePopup(const THelpMeEvent &aEvent)
{
    TPopupHelpMeForm *popup = FHelpPopups->ShowHelpMePopup(
        {aEvent.GUID, aEvent.BlueCode, aEvent.BedName, aEvent.Department, aEvent.UserHelpMe, aEvent.TimeHelpMe});
    if (!FServices.Journal || !popup)
        return;
    TJournalEvent shown = JournalEvent(TJournalKind::HelpShown);
    shown.Bed = aEvent.BedName;
    shown.Guid = aEvent.GUID;
    shown.Actor = aEvent.UserHelpMe;
    shown.ServerTime = aEvent.TimeHelpMe;
    shown.Detail = QLatin1String(aEvent.BlueCode ? JournalHelpKind::CodeBlue : JournalHelpKind::HelpMe);
    FServices.Journal->Record(shown);
    connect(popup->DismissButton(), &QPushButton::clicked, this, [this, shown] {
        TJournalEvent dismissed = shown;
        dismissed.Kind = TJournalKind::HelpDismissed;
        dismissed.StationTime = QDateTime::currentDateTime();
        FServices.Journal->Record(dismissed);
    });
}

// The dismissed call stays on its tile without a sound; what else is open
// is heard again.
void TMainForm::DismissHelpCall(const QString &aGUID)
{
    for (int slot = 0; slot < FGrid->TotalBeds(); ++slot)
        if (TBedFrame *frame = Frame(slot))
            frame->DismissHelpCall(aGUID);
    FSilenceSound->StopSound();
    RequestSoundOnAllTiles();
}

void TMainForm::OnHelpMeConfirm(const QString &aGUID, bool aBlueCode, std::function<void(const QString &)> aDone)
{
    LogDebug(QStringLiteral("HelpMe Confermato GUID:") + aGUID + QStringLiteral(" BlueCode:")
             + (aBlueCode ? QStringLiteral("True") : QStringLiteral("False")));
    const TConfiguration &conf = Conf();
    TJournalEvent confirmed = JournalEvent(TJournalKind::HelpConfirmed);
    confirmed.Guid = aGUID;
    confirmed.Actor = conf.fPIN;
    confirmed.Detail = QLatin1String(aBlueCode ? JournalHelpKind::CodeBlue : JournalHelpKind::HelpMe);
    TOutgoingRequest request;
    request.Topic = conf.fEchoQueue;
    request.Body = conf.fEchoMessage;
    request.Headers = TStompHeadersFactory::TakeInChargeHelpMeRequest(aGUID, conf.fPIN);
    request.LogSource = Source();
    request.LogText = QStringLiteral("TakeInChargeHelpMe ") + aGUID;
    request.Kind = TRequestKind::Nurse;
    // Confirmed once the server has it: a request not sent, or not known to
    // have arrived, has its own row (request_not_sent) and confirms nothing.
    FLink->Requests().Post(std::move(request), [journal = FServices.Journal, confirmed = std::move(confirmed),
                                                aDone = std::move(aDone)](const StompFramePtr &,
                                                                          const QString &aError) mutable {
        if (journal && aError.isEmpty()) {
            confirmed.StationTime = QDateTime::currentDateTime();
            journal->Record(std::move(confirmed));
        }
        if (aDone)
            aDone(aError);
    });
}

void TMainForm::ShowHelpMeInChargePopup(const QString &aAlarmGuid, const QString &aAlarmId, bool aCodeBlue,
                                        const QString &aBedName, const QString &aUserInfo, const QString &aDateTime)
{
    const QString pin = TakerPin(aUserInfo);
    FHelpPopups->ShowHelpMeInChargePopup(aCodeBlue, aBedName, aUserInfo, aDateTime);
    for (IStationTile *tile : fBeds) {
        for (int row = 0; row < tile->AlarmCount(); ++row) {
            const TStompNotificationAlarmMessage *record = tile->AlarmRecord(row);
            if (!record || record->AlarmId() != aAlarmId)
                continue;
            auto notice = std::make_unique<TStompTakeInChargeAlarm>(aAlarmGuid, pin, aAlarmId);
            notice->SetPINTakeInCharge(pin);
            notice->SetTimeTakeInCharge(aDateTime);
            tile->OnStompTakeInChargeAlarm(std::move(notice));
            break;
        }
    }
}

// --- menu ----------------------------------------------------------------------------------

std::optional<TPasswordLevel> TMainForm::RequestPassword()
{
    const TConfiguration &conf = Conf();
    return MatchPassword(FServices.Prompts->AskPassword(),
                         {conf.fPsw, conf.SecretReadable(QStringLiteral("PSW"))},
                         {conf.fPswNurse, conf.SecretReadable(QStringLiteral("PSWNURSE"))});
}

void TMainForm::Configuration1Click()
{
    const std::optional<TPasswordLevel> level = RequestPassword();
    if (!level || !PasswordAllows(TGuardedCommand::Configuration, *level)) {
        FServices.Prompts->ShowMessage(StationText(206));
        return;
    }
    TConfiguration &conf = Conf();
    TParserBedListSource beds([this] { FLink->RetrieveBedList(false); });
    conf.fMainPosition = false;
    TFormConfiguration::Execute(conf, beds, *level == TPasswordLevel::pswSysAdmin, this,
                                [this, level] { Note(TJournalKind::ConfigurationSaved, PasswordLevelName(*level)); });
    conf.fMainPosition = true;
}

void TMainForm::MultipleMonitorClick()
{
    TformMultipleMonitor::Choose(Conf(), [this](int aMonitor) {
        if (const QScreen *screen = ScreenNumber(aMonitor))
            ChangeMonitorPosition(screen->geometry().left(), screen->geometry().top());
    }, this);
}

void TMainForm::Aboutit1Click()
{
    const TVersionInformation info = TVersionInfoExtractor::GetVersionInformation(QCoreApplication::applicationFilePath());
    const QString name = info.InternalName.isEmpty() ? QCoreApplication::applicationName() : info.InternalName;
    TAboutWindow::Show(Conf().fDirProgram + QStringLiteral("label/label_corvane.jpg"),
                       name + StationText(298) + info.FileVersion
                           + (BrokerHint().isEmpty() ? QString() : QStringLiteral(" - ") + BrokerHint()),
                       this);
}
