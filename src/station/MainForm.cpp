// The main window's life: creation, showing and registration, the splash,
// closing and destruction.
#include "station/MainForm.h"
#include "protocol/routing/TileRouter.h"
#include "station/LinkFromConfiguration.h"
#include "station/MainFormShared.h"
#include "station/StartConditions.h"
#include "station/StationJournal.h"
#include "station/StationLossDisplay.h"

#include "bedview/markup/WidgetColors.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/TileSettings.h"
#include "bedview/tile/TileSound.h"
#include "config/SystemServices.h"
#include "config/uConfiguration.h"
#include "identity/uVersionInfo.h"
#include "journal/JournalWriter.h"
#include "l10n/fmResourceLocalizer.h"
#include "logging/uLogger.h"
#include "protocol/parser/uStompParser.h"
#include "station/BedListPanel.h"
#include "station/StationMenu.h"
#include "station/StationMessages.h"
#include "station/StationPrompts.h"
#include "station/StationSilence.h"
#include "station/StationTexts.h"
#include "station/StatusWindow.h"
#include "station/adapters/uParserConfiguration.h"
#include "station/views/PumpsPanel.h"
#include "station/views/StationHeader.h"
#include "station/views/WardGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace main_form;

namespace {

constexpr int kFirstStartAdviceText = 325;
constexpr int kSettingsNotWrittenText = 326;
constexpr int kConfirmCloseText = 216;

// Lets the parser ask whether a picture name exists in the common data's picture container; it
// holds a reference, and because FPictures is declared after FdmCommon, it is destroyed before it.
class TPicturesOf final : public IParserPictures {
public:
    explicit TPicturesOf(const Tdm_CommonData &aData) : FData(aData) {}
    bool ContainsPicture(const QString &aName) const override { return FData.PictureContainerData().contains(aName); }

private:
    const Tdm_CommonData &FData;
};

} // namespace

// The order of steps matters: the parser needs its settings, pictures and log, and FLoss and
// FHelpCalls dereference FLink, FHeader, FGrid and FBedList, so they come after BuildWindow and
// MakeLink.
TMainForm::TMainForm(TMainFormServices aServices, QWidget *aParent)
    : QMainWindow(aParent), FServices(std::move(aServices))
{
    setObjectName(QStringLiteral("MainForm"));
    // All three timers repeat; TimerWeb and TimerSound fire every 60000 ms, and TimerPumpFirstPage
    // gets its interval on the first show.
    for (QTimer *timer : {&TimerWeb, &TimerSound, &TimerPumpFirstPage})
        timer->setSingleShot(false);
    TimerWeb.setInterval(60000);
    TimerSound.setInterval(60000);

    TConfiguration &conf = Conf();
    // Chosen before any window is built, so that every text is in it.
    SetStationLanguageOffset(TDAResourceLocalizer::ChooseOffset(conf.Setting().fLanguage));
    station_messages::HoldFor(this);
    FTileSound = std::make_unique<TServiceTileSound>(Sound());
    // A failed sound is journaled only when a journal exists.
    Sound().OnSoundFailed([this](const QString &aFile, const QString &aInstead) {
        if (FServices.Journal)
            FServices.Journal->Record(SoundFailedEvent(aFile, aInstead));
    });
    // The supervisor's ending is routed to BeforeSupervisorEnds, so the journal is flushed first.
    Restart().OnSupervisorEnding(
        [this](const QString &aReason, bool aRestart) { BeforeSupervisorEnds(aReason, aRestart); });
    SetObservers();
    FdmCommon = std::make_unique<Tdm_CommonData>();
    FPictures = std::make_unique<TPicturesOf>(*FdmCommon);
    FParserSettings = std::make_unique<TConfigurationParserSettings>(conf);
    FParserLog = std::make_unique<TGlobalParserLog>();
    FParser = std::make_unique<TStompParser>(
        TStompParserTargets{*FParserSettings, *FPictures, TMessageManager::DefaultManager(), *FParserLog});

    FSplash = std::make_unique<TStationSplash>(*this, [this] { EndStation(); });
    BuildWindow();
    setWindowTitle(
        TVersionInfoExtractor::GetVersionInformation(QCoreApplication::applicationFilePath()).ExecutableFormTitle);
    CheckStartConditions();
    MakeLink();
    FLoss =
        std::make_unique<TStationLossDisplay>(TStationLossDisplay::TTargets{conf,
                                                                            *FLink,
                                                                            *FHeader,
                                                                            Sound(),
                                                                            *centralWidget(),
                                                                            *BedListPanel,
                                                                            *FBedList,
                                                                            *PanelRight,
                                                                            [this](bool aOn) { EnableViewTimers(aOn); },
                                                                            [this] { RequestSoundOnAllTiles(); }});
    FHelpCalls =
        std::make_unique<TStationHelpCalls>(TStationHelpCalls::TTargets{conf,
                                                                        *FGrid,
                                                                        fBeds,
                                                                        FLink->Requests(),
                                                                        FServices.Journal,
                                                                        FSilence->Sound(),
                                                                        [this] { return MainMonitorWorkArea(); },
                                                                        [this] { RequestSoundOnAllTiles(); }});
    FStation = std::make_shared<TStationIdentity>(TStationIdentity{conf.Corvane().fPIN, conf.Corvane().fDepartment});
    // The flag is read and then cleared in the configuration, so the first-start advice belongs to
    // this start alone.
    FFirstStart = conf.DefaultsInstalled;
    conf.DefaultsInstalled = false;
    PrepareBeds();
    ShowPanelTitle();
    // The global logger is initialized only when one exists.
    if (TGlobalLogger *logger = TGlobalLogger::Global())
        logger->Initialize(QStringLiteral("HLV"), QStringLiteral("E"));
}

TConfiguration &TMainForm::Conf() const
{
    return *FServices.Configuration;
}

ISoundService &TMainForm::Sound() const
{
    return *FServices.Sound;
}

IRestartService &TMainForm::Restart() const
{
    return *FServices.Restart;
}

const ITrace &TMainForm::Trace() const
{
    return *FServices.Trace;
}

void TMainForm::BuildWindow()
{
    // Built as the header on top and, below it, a row holding the bed list panel, which stretches,
    // and the right panel; both panels stay hidden here.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    // By palette: a style sheet here would put every tile under the
    // style-sheet engine (see WidgetColors.h).
    SetBackground(*central, QColor(0x10, 0x18, 0x20));
    FHeader = new TStationHeader(central, FdmCommon->PictureContainerData());
    FHeader->setProperty(kTag, kAlwaysEnabledTag);

    BedListPanel = new QWidget(central);
    BedListPanel->setObjectName(QStringLiteral("BedListPanel"));
    BedListPanel->setVisible(false);
    PanelRight = new QWidget(central);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    // The layout is owned by PanelRight; the pumps panel fills it later.
    new QVBoxLayout(PanelRight);
    PanelRight->setVisible(false);

    auto *body = new QHBoxLayout;
    body->addWidget(BedListPanel, 1);
    // Right-aligned in its cell: with the grid hidden on a lost connection the
    // pumps would otherwise drift to the middle of an empty window.
    body->addWidget(PanelRight, 0, Qt::AlignRight);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FHeader);
    layout->addLayout(body, 1);
    setCentralWidget(central);
    // The ward views receive the header's own layout and the body row to fill.
    BuildWardViews(FHeader->Layout(), *body);
}

void TMainForm::SetObservers()
{
    TMessageManager &bus = TMessageManager::DefaultManager();
    // Each subscription id is kept so that the destructor can unsubscribe, since every handler
    // captures this.
    FSubscriptions.push_back(bus.SubscribeToMessage<TShowBedParams>([this](TShowBedParams &aMessage) {
        Trace().LogSw(Source(), QStringLiteral("ShowBedParams ") + aMessage.Value());
        FBedList->ShowBedParams(aMessage.Value());
    }));
    FSubscriptions.push_back(bus.SubscribeToMessage<TConfigurationMessage>(
        [this](TConfigurationMessage &aMessage) { OnConfigurationMessage(aMessage); }));
    FSubscriptions.push_back(
        bus.SubscribeToMessage<TAppTerminate>([this](TAppTerminate &aMessage) { OnAppTerminate(aMessage.Value()); }));
    FSubscriptions.push_back(bus.SubscribeToMessage<TPumpListMessage>(
        [this](TPumpListMessage &aMessage) { FPumps->ShowPumpList(aMessage.Value()); }));
}

void TMainForm::CheckStartConditions()
{
    TConfiguration &conf = Conf();
    // When the conditions fail, the station ends, and neither the sound timer nor the window flags
    // are set.
    if (!::CheckStartConditions(conf, *FServices.Prompts))
        return EndStation();
    // The sound timer runs only when a sound-off period is configured.
    if (!conf.Layout().fSoundPeriodOff.isEmpty())
        TimerSound.start();
    // Without border icons no title bar either: the ward cannot be dragged
    // away, un-maximised or closed by a stray click.
    if (conf.Layout().fBorderIcons)
        setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
    else
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void TMainForm::ShowPanelTitle()
{
    const TConfiguration &conf = Conf();
    // The title is built from the department, the department filter, the mobile flag and the PIN.
    FHeader->SetTitle(StationPanelTitle(conf.Corvane().fDepartment,
                                        conf.Setting().fFilterDepartment,
                                        conf.Setting().fCVMobileActive,
                                        conf.Corvane().fPIN));
}

void TMainForm::ShowPanelStatus(const QString &aMsg)
{
    FHeader->SetTitle(aMsg);
}

QString TMainForm::HeaderTitle() const
{
    return FHeader->Title();
}

QString TMainForm::ErrorPanelHtml() const
{
    return FHeader->LossHtml();
}

// --- show and registration -------------------------------------------------------

void TMainForm::showEvent(QShowEvent *aEvent)
{
    QMainWindow::showEvent(aEvent);
    // Show events can repeat, for example after a minimise; this setup runs only once.
    if (FShown)
        return;
    FShown = true;
    // The interval is at least one second: 5 gives 5000 ms, while 0 or a negative value gives 1000
    // ms.
    TimerPumpFirstPage.setInterval(std::max(1, Conf().Layout().FPumpPageFreezedSec) * 1000);
    // After the window has painted, the messages first: a registration that
    // asks for the ward has them answered before its prompt, on top of the
    // window; otherwise it runs on beside them.
    QTimer::singleShot(0, this, &TMainForm::ShowStartMessages);
    // Queued after ShowStartMessages, so the link starts only once the messages are on screen.
    QTimer::singleShot(0, FLink.get(), &TStationLink::Start);
}

void TMainForm::ShowStartMessages()
{
    station_messages::MainWindowShown();
    if (FFirstStart)
        FServices.Prompts->ShowMessage(TDAResourceLocalizer::MessageText(StationText(kFirstStartAdviceText)));
    // A refused TLS flag is logged as well as shown; BrokerTls also puts the same text into the
    // link's TLS settings.
    if (const QString refusal = BrokerTlsRefusal(Conf()); !refusal.isEmpty()) {
        LogError(refusal);
        FServices.Prompts->ShowMessage(refusal);
    }
    // Hooked up only now, so a failed write shows over the visible window; the destructor removes
    // the hook.
    Conf().OnWriteFailed([this](const TSettingsWriteFailure &aFailure) { ShowWriteFailure(aFailure); });
}

void TMainForm::ShowWriteFailure(const TSettingsWriteFailure &aFailure)
{
    // The file path is shown with the platform's native separators.
    FServices.Prompts->ShowMessage(TDAResourceLocalizer::MessageText(StationText(kSettingsNotWrittenText))
                                       .arg(QDir::toNativeSeparators(aFailure.File), aFailure.Reason));
}

// --- listeners ---------------------------------------------------------------------

// --- close and destroy ---------------------------------------------------------------

void TMainForm::Note(TJournalKind aKind, const QString &aDetail, const QString &aActor)
{
    RecordEvent(FServices.Journal, aKind, aDetail, aActor);
}

void TMainForm::ShowJournalNotice(const QString &aNotice)
{
    // The status line exists only once the journal had something to say.
    if (aNotice.isEmpty() && !findChild<QStatusBar *>())
        return;
    // The bar is hidden while there is no notice.
    statusBar()->setVisible(!aNotice.isEmpty());
    statusBar()->showMessage(aNotice);
}

void ShowJournalNotices(TJournal &aJournal, TMainForm &aForm)
{
    aForm.ShowJournalNotice(aJournal.Notice());
    // The form is the connection's context, so the connection ends when the form is destroyed.
    QObject::connect(&aJournal, &TJournal::NoticeChanged, &aForm, &TMainForm::ShowJournalNotice);
}

void TMainForm::ShutDown()
{
    // A missing password or an unconfirmed prompt leaves the station running.
    if (!FMenu->PasswordGivenIfSet())
        return;
    if (!FServices.Prompts->Confirm(
            StationText(kConfirmCloseText).replace(QStringLiteral("%s"), QStringLiteral("Halvora"))))
        return;
    Note(TJournalKind::ShutDown);
    Restart().RestartHalvora(QStringLiteral("ShutDown"), true);
    EndStation();
}

// Ending on purpose: the window's close that follows must not restart it.
void TMainForm::EndStation()
{
    // The flag is set before Terminate, so the close that follows from termination does not ask
    // for a restart.
    FShuttingDown = true;
    FServices.Terminate();
}

// The supervisor ends the process as soon as it runs, before the journal's
// next batch: its rows are written first, and the window's close that
// follows asks for no second start.
void TMainForm::BeforeSupervisorEnds(const QString &aReason, bool aRestart)
{
    constexpr int kJournalWaitMs = 2000;
    FShuttingDown = true;
    if (aRestart)
        Note(TJournalKind::Restart, aReason);
    // The flush waits up to 2000 ms; when it times out, the failure is only logged.
    if (FServices.Journal && !FServices.Journal->Flush(kJournalWaitMs))
        LogError(QStringLiteral("Alarm journal: rows not yet written as the station ends"));
}

void TMainForm::closeEvent(QCloseEvent *aEvent)
{
    // A close the station did not start itself goes to the restart service with the reason "window
    // closed".
    if (!FShuttingDown)
        Restart().RestartHalvora(QStringLiteral("window closed"), false);
    // Sound is stopped and switched off on every close.
    Sound().StopSound();
    Sound().SetSoundON(false);
    QMainWindow::closeEvent(aEvent);
}

// Everything that can still hand work to the main thread stops first; the
// tiles and lists go next and the configuration last.
TMainForm::~TMainForm()
{
    // The bus subscriptions, the link and the service callbacks go first, so nothing can call into
    // the form while its parts are being torn down.
    for (TMessageManager::TSubscriptionId id : FSubscriptions)
        TMessageManager::DefaultManager().Unsubscribe(id);
    FLink->Stop();
    station_messages::Release();
    Sound().OnSoundFailed({});
    Conf().OnWriteFailed({});
    Restart().OnSupervisorEnding({});
    for (QTimer *timer : {&TimerWeb, &TimerSound, &TimerPumpFirstPage})
        timer->stop();
    // The router goes before fBeds is cleared, because it follows fBeds.
    FRouter.reset();
    fBeds.clear();
    // The tile views go before the tile widgets, which are deleted explicitly and then forgotten.
    FTileViews.clear();
    for (QWidget *tile : FTileWidgets)
        delete tile;
    FTileWidgets.clear();
    FSplash.reset();
    FParser.reset();
    // The parser's static bed list is cleared only after the parser itself is gone.
    TStompParser::BedList().Clear();
    if (TGlobalLogger *logger = TGlobalLogger::Global())
        logger->Finalize();
    // The configuration is freed last, because the steps above may still read it.
    FreeConf();
}
