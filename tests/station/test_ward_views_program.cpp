// The ward views of a whole station against the ward simulator on the real
// broker: the bed list panel and one bed in detail, a help call confirmed
// and its in-charge notice, the pumps panel paging, the alarm history and
// statistics over the grid.
#include "station/StationHarness.h"
#include "station/StationMenu.h"
#include "station/StationProbes.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/tile/frmBed.h"
#include "broker/BrokerAddress.h"
#include "config/uConfiguration.h"
#include "journal/JournalWriter.h"
#include "journal/views/HistoryWindow.h"
#include "journal/views/StatisticsWindow.h"
#include "station/BedListPanel.h"
#include "station/views/AboutWindow.h"
#include "station/views/HeaderIcons.h"
#include "station/views/HelpMePopups.h"
#include "station/views/PumpsPanel.h"
#include "station/views/StationAlarmList.h"
#include "station/views/WardGrid.h"
#include "station/views/WorkAreaPanel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <csignal>
#include <optional>

using namespace station_harness;
using namespace std::chrono_literals;
using station_probes::TileOf;
using station_test::WaitFor;

namespace {

// A bed list entry that just moved refuses a click for a second (the nurse
// would have aimed at another bed): click the top entry once it has stood.
void ClickFirstBedWhenStill(TMainForm &aForm)
{
    QTest::qWait(1200);
    QTest::mouseClick(aForm.BedList().ListBox().viewport(), Qt::LeftButton, {}, QPoint(20, 20));
}

TStationOptions Options(int aBeds)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Beds = aBeds;
    options.Pin = QStringLiteral("7001");
    return options;
}

// A station with its alarm journal, as the program runs it (the history and
// the statistics in its menus), in a window the pages fit.
TWardOptions Journaled(int aKeepAliveMs = 1000)
{
    TWardOptions ward;
    ward.KeepAliveMs = aKeepAliveMs;
    ward.Journal = true;
    return ward;
}

bool StartWide(TStationWithWard &aWard)
{
    if (!aWard.Start())
        return false;
    aWard.Form().resize(1600, 900);
    return true;
}

void Open(TMainForm &aForm, const char *aMenuItem)
{
    aForm.Menu().findChild<QAction *>(aMenuItem)->trigger();
}

// The header, its lost-connection banner included, is painted as it paints
// itself: nothing lies over it, and the page lies below it in the window.
void ExpectHeaderUncovered(TMainForm &aForm)
{
    auto *header = aForm.findChild<QWidget *>(QStringLiteral("PanelHeader"));
    ASSERT_NE(header, nullptr);
    const QRect where(header->mapTo(&aForm, QPoint(0, 0)), header->size());
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(aForm.grab(where).toImage() == header->grab().toImage()) << "something covers the header";
    const TWorkAreaPanel &panel = aForm.WorkArea();
    EXPECT_EQ(panel.Page()->window(), &aForm) << "inside the station's window";
    EXPECT_GE(panel.mapTo(&aForm, QPoint(0, 0)).y(), where.bottom() + 1);
}

// On a real X server without a window manager, what the screen shows at a
// point; nothing on a platform without one screen picture.
std::optional<QColor> ScreenPixel(const QPoint &aGlobal)
{
    if (QGuiApplication::platformName() != u"xcb")
        return std::nullopt;
    return QGuiApplication::primaryScreen()->grabWindow(0, aGlobal.x(), aGlobal.y(), 1, 1).toImage().pixelColor(0, 0);
}

int SlotOf(TMainForm &aForm, const QString &aBed)
{
    for (int slot = 0; slot < aForm.Grid().TotalBeds(); ++slot)
        if (aForm.Tiles()[size_t(slot)]->BedName() == aBed)
            return slot;
    return -1;
}

} // namespace

TEST(WardViewsProgram, BedListSortsTheAlarmedBedOnTopAndOpensItAlone)
{
    TStationWithWard ward(Options(12), QStringLiteral("3 alarm bed=BED07 kind=spo2_low id=WV1\n"));
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Start()) << sim.Log().toStdString();
    TMainForm &form = ward.Form();
    form.resize(1920, 1080);

    QTest::mouseClick(form.HeaderIcons().imgBedDetail, Qt::LeftButton);
    ASSERT_TRUE(form.BedList().Widget().isVisible());
    ASSERT_TRUE(WaitFor(
        [&] { return form.BedList().Alarms().EntryAt(0) && form.BedList().Alarms().EntryAt(0)->Bed() == "BED07"; },
        20000))
        << sim.Log().toStdString();
    EXPECT_EQ(form.BedList().ListBox().count(), 12);

    const int slot = SlotOf(form, "BED07");
    ASSERT_GE(slot, 0);
    ClickFirstBedWhenStill(form);
    ASSERT_TRUE(WaitFor([&] { return form.Grid().DetailSlot() == slot; }, 2000));
    for (int i = 0; i < form.Grid().TotalBeds(); ++i)
        EXPECT_EQ(form.Grid().Tile(i)->isVisible(), i == slot) << i;
    EXPECT_TRUE(WaitFor([&] { return sim.Log().contains("device", Qt::CaseInsensitive); }, 10000))
        << "the bed's devices are asked for: " << sim.Log().toStdString();
    const QWidget *devices = form.Grid().Tile(slot)->findChild<QWidget *>(QStringLiteral("PDevice"));
    const QWidget *alarms = form.Grid().Tile(slot)->findChild<QWidget *>(QStringLiteral("AlarmsListBox"));
    ASSERT_TRUE(devices && alarms);
    EXPECT_TRUE(WaitFor([&] { return devices->isVisible(); }, 10000)) << "the device list answer is shown";

    QTest::mouseClick(form.HeaderIcons().imgBedDetail, Qt::LeftButton);
    EXPECT_FALSE(form.BedList().Widget().isVisible());
    for (int i = 0; i < form.Grid().TotalBeds(); ++i)
        EXPECT_TRUE(form.Grid().Tile(i)->isVisible()) << i;
    EXPECT_FALSE(devices->isVisible()) << "back in the grid the tile shows its alarms only";
    EXPECT_EQ(alarms->maximumHeight(), QWIDGETSIZE_MAX) << "and its alarm list fills the tile again";

    // A header double click names its bed: "BED1" is no prefix of "BED10".
    form.BedList().ShowBedParams("BED1");
    EXPECT_FALSE(form.BedList().Widget().isVisible()) << "no bed of that exact name";
    form.BedList().ShowBedParams("BED10");
    EXPECT_TRUE(form.BedList().Widget().isVisible());
    EXPECT_EQ(form.Grid().DetailSlot(), SlotOf(form, "BED10"));
}

TEST(WardViewsProgram, HelpCallConfirmedAndTakenInChargeOnEveryTile)
{
    TStationWithWard ward(Options(6), QStringLiteral("3 helpme bed=BED02 pin=9002 user=\"Station 9002\"\n"));
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Start()) << sim.Log().toStdString();
    TMainForm &form = ward.Form();

    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 20000)) << sim.Log().toStdString();
    TPopupHelpMeForm *popup = form.HelpPopups().HelpMePopups().front();
    EXPECT_TRUE(popup->TitleText().startsWith("HELP ME - BED02")) << popup->TitleText().toStdString();
    QTest::mouseClick(popup->ConfirmButton(), Qt::LeftButton);

    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().InChargePopups().empty(); }, 20000)) << sim.Log().toStdString();
    EXPECT_TRUE(form.HelpPopups().HelpMePopups().empty()) << "closed once the take-in-charge was sent";
    const TPopupHelpMeInChargeForm *notice = form.HelpPopups().InChargePopups().front();
    EXPECT_TRUE(notice->LineTexts().contains("BedName: BED02")) << notice->LineTexts().toStdString();
    EXPECT_TRUE(notice->LineTexts().contains("7001")) << notice->LineTexts().toStdString();

    int marked = 0;
    for (IStationTile *tile : form.Tiles())
        for (int row = 0; row < tile->AlarmCount(); ++row)
            if (const TStompNotificationAlarmMessage *record = tile->AlarmRecord(row))
                marked += record->TakeInChargePin() == "7001" ? 1 : 0;
    EXPECT_GE(marked, 1) << "the call is marked taken on the tile that lists it";
}

TEST(WardViewsProgram, PumpsPanelPagesAndReturnsToTheFirstPage)
{
    TWardOptions hundredBeds;
    hundredBeds.SimArguments = QStringList{"--beds", "101", "--pumps-below-minutes", "30"};
    TStationWithWard ward(Options(101), QString(), hundredBeds);
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();

    TPumpsPanel &pumps = form.PumpsPanel();
    ASSERT_TRUE(WaitFor([&] { return pumps.PagesNumber() >= 2; }, 20000))
        << pumps.PageIndicator().toStdString() << " " << pumps.TitleHtml().toStdString() << " tiles "
        << pumps.ShownTiles().size();
    EXPECT_TRUE(pumps.isVisible());
    EXPECT_EQ(pumps.ShownTiles().size(), 6) << "the server's page size";
    EXPECT_TRUE(pumps.NextVisible());
    QTest::mouseClick(pumps.NextButton(), Qt::LeftButton);
    EXPECT_EQ(pumps.ActivePage(), 2);
    EXPECT_TRUE(pumps.PageIndicator().startsWith("2 / "));
    EXPECT_TRUE(WaitFor([&] { return pumps.ActivePage() == 1; }, 15000)) << "back after the server's freeze time";
}

TEST(WardViewsProgram, PasswordsGuardTheMenuCommands)
{
    const TStationFolder folder(Options(2));
    RecordingPrompts prompts;
    TStation station(folder, prompts, {}, [](TConfiguration &aConf) {
        aConf.WriteValue("SETTING", "PSW", true, "Admin");
        aConf.WriteValue("SETTING", "PSWNURSE", true, "Ward");
        aConf.LoadFromFile(false);
    });
    TMainForm &form = station.Form();

    prompts.Password = QString("WARD");
    form.StationMenu().Configuration();
    EXPECT_EQ(prompts.Messages.filter("Invalid password").size(), 1) << "the nurse password does not configure";

    prompts.Password = std::nullopt;
    form.StationMenu().ClearAllAlarms();
    EXPECT_TRUE(prompts.Questions.isEmpty()) << "a dismissed prompt is a refusal";
    prompts.Password = QString("");
    form.StationMenu().ClearAllAlarms();
    EXPECT_TRUE(prompts.Questions.isEmpty()) << "an empty entry is no password here";
    prompts.Password = QString("ward");
    prompts.ConfirmAnswer = false;
    form.StationMenu().ClearAllAlarms();
    EXPECT_EQ(prompts.Questions.size(), 1) << "asked before anything is cleared";
}

TEST(WardViewsProgram, ClearAllAlarmsInOneBedsDetailClearsEveryBed)
{
    TStationWithWard ward(Options(4),
                          QStringLiteral("2 alarm bed=BED01 kind=spo2_low id=CA1\n"
                                         "2 alarm bed=BED03 kind=occlusion id=CA3\n"));
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Start()) << sim.Log().toStdString();
    TMainForm &form = ward.Form();
    const auto alarms = [&](const QString &aBed) { return form.Tiles()[size_t(SlotOf(form, aBed))]->AlarmCount(); };
    ASSERT_TRUE(WaitFor([&] { return alarms("BED01") == 1 && alarms("BED03") == 1; }, 20000))
        << sim.Log().toStdString();

    form.BedList().Toggle();
    ASSERT_TRUE(form.BedList().ShowBedDetail("BED01"));
    ward.Prompts.Password = GetConfiguration().Setting().fPsw;
    form.StationMenu().ClearAllAlarms();
    EXPECT_EQ(alarms("BED01"), 0);
    EXPECT_EQ(alarms("BED03"), 0) << "the bed hidden behind the detail view is cleared too";
}

// The restored connection stops the disconnection sound only: an alarm still
// open on a tile sounds again.
TEST(WardViewsProgram, RestoredConnectionKeepsOpenAlarmsAudible)
{
    TStationWithWard ward(Options(4), QStringLiteral("2 alarm bed=BED01 kind=spo2_low id=RC1\n"), 500);
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Start());
    TMainForm &form = ward.Form();
    ASSERT_TRUE(WaitFor([&] { return ward.Sound().SoundON(); }, 15000)) << "the alarm sounds";

    sim.Signal(SIGUSR1);
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
    sim.Signal(SIGUSR2);
    ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 8000));
    EXPECT_TRUE(ward.Sound().SoundON()) << "the open alarm asks for its sound again";
}

// A lost connection closes the bed list panel, so no frozen list and no bed
// alone outlast it; its return shows the whole grid.
TEST(WardViewsProgram, LostConnectionClosesTheBedListAndItsReturnShowsTheWholeGrid)
{
    TStationWithWard ward(Options(6), QString(), 500);
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    form.resize(1600, 900);
    QTest::mouseClick(form.HeaderIcons().imgBedDetail, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.BedList().ListBox().count() == 6; }, 5000));
    ClickFirstBedWhenStill(form);
    ASSERT_TRUE(WaitFor([&] { return form.Grid().DetailSlot() >= 0; }, 2000));

    ward.Sim.Signal(SIGUSR1);
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
    EXPECT_FALSE(form.BedList().Widget().isVisible());
    EXPECT_EQ(form.Grid().DetailSlot(), -1);

    ward.Sim.Signal(SIGUSR2);
    ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 8000));
    EXPECT_TRUE(form.GridPanel()->isVisible());
    EXPECT_FALSE(form.BedList().Widget().isVisible());
    for (int i = 0; i < form.Grid().TotalBeds(); ++i)
        EXPECT_TRUE(form.Grid().Tile(i)->isVisible()) << i;
}

// The history and statistics open in the grid's place, inside the
// station's window below its header, one at a time, and go by their button,
// Esc or some idle minutes.
TEST(WardViewsProgram, HistoryAndStatisticsOpenInTheGridsPlaceAndCloseByButtonEscAndIdleTime)
{
    TStationWithWard ward(Options(12), QString(), Journaled());
    ASSERT_TRUE(StartWide(ward)) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    TWorkAreaPanel &panel = form.WorkArea();

    Open(form, "AlarmStatistics");
    ASSERT_TRUE(panel.isVisible());
    ASSERT_NE(qobject_cast<TStatisticsWindow *>(panel.Page()), nullptr);
    ExpectHeaderUncovered(form);
    QTest::mouseClick(panel.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(form.Grid().isVisible());
    EXPECT_TRUE(form.findChildren<TStatisticsWindow *>().isEmpty());

    // A tile's history replaces the station's: one page at a time.
    Open(form, "AlarmHistory");
    ASSERT_NE(qobject_cast<THistoryWindow *>(panel.Page()), nullptr);
    TileOf(form, "BED03")->puMenu()->findChild<QAction *>("mnuAlarmHistory")->trigger();
    auto *history = qobject_cast<THistoryWindow *>(panel.Page());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->BedFilter()->text(), "BED03");
    EXPECT_EQ(form.findChildren<THistoryWindow *>().size(), 1);
    EXPECT_TRUE(panel.Title()->text().endsWith("BED03")) << panel.Title()->text().toStdString();
    ExpectHeaderUncovered(form);
    QTest::keyClicks(history->BedFilter(), "w");
    EXPECT_TRUE(panel.isVisible()) << "typing closes nothing";
    QTest::keyClick(history->BedFilter(), Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible()) << "Esc where the nurse types";

    // A bed asked for from the alarm list is shown, not the page over it.
    Open(form, "AlarmHistory");
    QTest::mouseClick(form.HeaderIcons().imgBedDetail, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.BedList().ListBox().count() == 12; }, 5000));
    ClickFirstBedWhenStill(form);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_GE(form.Grid().DetailSlot(), 0);
    QTest::mouseClick(form.HeaderIcons().imgBedDetail, Qt::LeftButton);

    // Input in the page keeps it open; without any, the grid comes back.
    panel.SetIdleTimeout(3s);
    Open(form, "AlarmStatistics");
    WaitFor([] { return false; }, 2000);
    QTest::mouseClick(panel.Page()->findChild<QPushButton *>("Refresh"), Qt::LeftButton);
    WaitFor([] { return false; }, 2000);
    EXPECT_TRUE(panel.isVisible()) << "a click two seconds ago";
    EXPECT_TRUE(WaitFor([&] { return !panel.isVisible(); }, 5000)) << "no input for the idle time";
    EXPECT_TRUE(form.Grid().isVisible());
}

// Over an open page the ward goes on: a new alarm reaches its tile and
// sounds, a Code Blue's popup shows above the station's window.
TEST(WardViewsProgram, AnAlarmAndACodeBlueArrivingWhileThePageIsOpenAreSeenAndHeard)
{
    TStationWithWard ward(Options(6),
                          QStringLiteral("4 alarm bed=BED02 kind=spo2_low id=WA1\n"
                                         "5 codeblue bed=BED04 pin=9002 user=\"Station 9002\"\n"),
                          Journaled());
    ASSERT_TRUE(StartWide(ward)) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    Open(form, "AlarmHistory");
    ASSERT_TRUE(form.WorkArea().isVisible());

    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 20000)) << ward.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return TileOf(form, "BED02")->AlarmCount() == 1; }, 5000));
    EXPECT_TRUE(ward.Sound().SoundON()) << "heard with the page open";
    EXPECT_TRUE(form.WorkArea().isVisible()) << "the page stays until the nurse closes it";

    TPopupHelpMeForm *popup = form.HelpPopups().HelpMePopups().front();
    EXPECT_TRUE(popup->TitleText().startsWith("BLUE CODE - BED04")) << popup->TitleText().toStdString();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->isWindow() && popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(popup->frameGeometry().intersects(form.frameGeometry())) << "placed over the station's window";
    if (const auto shown = ScreenPixel(popup->mapToGlobal(QPoint(3, popup->height() / 2)))) {
        EXPECT_EQ(*shown, QColor(0xff, 0xff, 0x00)) << "the popup's frame is what the screen shows";
    }
    ExpectHeaderUncovered(form);

    // The page's strip names the bed that sounds; a click on it shows the ward.
    QPushButton *note = form.WorkArea().AlarmNote();
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("BED02")) << note->text().toStdString();
    QTest::mouseClick(note, Qt::LeftButton);
    EXPECT_FALSE(form.WorkArea().isVisible());
    EXPECT_TRUE(TileOf(form, "BED02")->isVisible());

    // An alarm's whole text is a page too, never a window of its own.
    THTMListBox &rows = *TileOf(form, "BED02")->AlarmsListBox();
    Q_EMIT rows.anchorClicked(0, QStringLiteral("alarmtext"));
    ASSERT_TRUE(form.WorkArea().isVisible());
    QWidget *text = form.WorkArea().Page();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->objectName(), "AlarmTextView");
    EXPECT_FALSE(text->isWindow());
    EXPECT_TRUE(form.WorkArea().Title()->text().endsWith("BED02"));
    EXPECT_FALSE(note->isVisible()) << "a new page, nothing heard since";
    ExpectHeaderUncovered(form);
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(form.WorkArea().isVisible());
    EXPECT_TRUE(WaitFor([&] { return form.findChildren<QPlainTextEdit *>("AlarmTextView").isEmpty(); }, 1000));
}

// The lost connection shows in the header with a page open; the page goes
// with the grid's area while the connection is away and is back with it.
TEST(WardViewsProgram, TheLostConnectionShowsInTheHeaderWithAPageOpen)
{
    TStationWithWard ward(Options(4), QString(), Journaled(500));
    ASSERT_TRUE(StartWide(ward)) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    Open(form, "AlarmStatistics");
    ward.Sim.Signal(SIGUSR1);
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
    auto *banner = form.findChild<THTMLabel *>(QStringLiteral("PanelError"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    ExpectHeaderUncovered(form);

    ward.Sim.Signal(SIGUSR2);
    ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 8000));
    ASSERT_TRUE(form.WorkArea().isVisible()) << "the page the nurse left open";
    QTest::mouseClick(form.WorkArea().CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(form.WorkArea().isVisible());
    EXPECT_TRUE(form.Grid().isVisible());
}

TEST(WardViewsProgram, PanelsKeepTheirColoursWithoutPuttingTheTilesUnderAStyleSheet)
{
    const TStationFolder folder(Options(12));
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    form.resize(1280, 800);
    form.show();
    QWidget *header = form.findChild<QWidget *>(QStringLiteral("PanelHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->grab().toImage().pixelColor(2, 2), QColor(0x24, 0x36, 0x4a));
    // A style sheet on an ancestor makes every tile widget keep style rules
    // of its own: tens of megabytes over a full ward.
    ASSERT_GT(form.Grid().TotalBeds(), 0);
    QWidget &tile = *form.Grid().Tile(0);
    QList<QWidget *> widgets = tile.findChildren<QWidget *>();
    widgets << &tile;
    for (const QWidget *widget : widgets)
        EXPECT_FALSE(widget->style()->inherits("QStyleSheetStyle")) << qPrintable(widget->objectName());
}

// Pictures of the views for people to look at, when HALVORA_SHOTS_DIR names
// a folder (run under a real X server at 1920x1080 without a window manager).
TEST(WardViewsProgram, Screenshots)
{
    const QString dir = qEnvironmentVariable("HALVORA_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "HALVORA_SHOTS_DIR not set";
    QDir().mkpath(dir);
    auto shot = [&dir](const QString &aName) {
        QTest::qWait(600);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + aName);
    };
    TStationWithWard ward(Options(12),
                          QStringLiteral("2 alarm bed=BED01 kind=spo2_low id=S1\n"
                                         "2 alarm bed=BED03 kind=hr_high id=S2\n"
                                         "3 alarm bed=BED05 kind=occlusion id=S3\n"
                                         "3 alarm bed=BED08 kind=syringe_nearly_empty id=S4\n"
                                         "4 alarm bed=BED10 kind=low_battery id=S5\n"
                                         "4 alarm bed=BED12 kind=nibp_high id=S6\n"
                                         "12 helpme bed=BED06 pin=9002 user=\"Station 9002\"\n"));
    ASSERT_TRUE(ward.Start());
    TMainForm &form = ward.Form();
    form.setGeometry(QGuiApplication::primaryScreen()->geometry()); // no window manager to maximise it
    WaitFor([] { return false; }, 6000);
    shot("grid.png");
    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 20000));
    shot("helpme.png");
    form.HelpPopups().HelpMePopups().front()->close();
    QTest::mouseClick(form.HeaderIcons().imgBedDetail, Qt::LeftButton);
    QTest::qWait(1500);
    ClickFirstBedWhenStill(form);
    shot("bedlist_detail.png");
    QTest::mouseClick(form.HeaderIcons().imgBedDetail, Qt::LeftButton);
    WaitFor([&] { return form.PumpsPanel().isVisible() && !form.PumpsPanel().PageIndicator().isEmpty(); }, 10000);
    shot("pumps.png");
    TAboutWindow about(ward.Folder.Path() + "label/label_corvane.jpg", QString(), "halvora - Version 2.4.1.0", &form);
    about.show();
    shot("about.png");
}

namespace {

// A week of a ward's alarms in the journal: some beds busier than others,
// more by day than by night, most taken in charge within a minute or two.
void RecordAWeek(TJournal &aJournal)
{
    // By weight: high 2, medium 3, low 3, technical 1, no connection 1.
    const QStringList severities{
        "high", "high", "medium", "medium", "medium", "low", "low", "low", "technical", "no connection"};
    const QDateTime now = QDateTime::currentDateTime();
    quint32 seed = 38;
    const auto next = [&seed](int aBelow) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(aBelow));
    };
    for (int n = 0; n < 260; ++n) {
        const int hour = next(3) ? 7 + next(14) : next(24);
        const QDateTime at(now.date().addDays(-next(7)), QTime(hour, next(60), next(60)));
        if (at >= now)
            continue;
        const int bed = std::min(next(12), next(12)) + 1; // the first beds the busiest
        TJournalEvent e = JournalEvent(TJournalKind::AlarmReceived, at);
        e.Bed = QStringLiteral("BED%1").arg(bed, 2, 10, QLatin1Char('0'));
        e.Severity = severities[next(int(severities.size()))];
        e.Description = QStringLiteral("SpO2 low");
        e.Guid = QStringLiteral("week%1").arg(n);
        aJournal.Record(e);
        TJournalEvent taken = JournalEvent(TJournalKind::TakenInCharge, at.addSecs(8 + next(150)));
        taken.Bed = e.Bed;
        taken.Guid = e.Guid;
        taken.Actor = QStringLiteral("7001");
        aJournal.Record(taken);
    }
}

} // namespace

// Pictures of the history and statistics pages over a whole station, when
// HALVORA_SHOTS_DIR names a folder (a real X server at 1920x1080 without a
// window manager): the history open while an alarm and a Code Blue arrive,
// the statistics of a week in German and in Japanese.
TEST(WardViewsProgram, PageScreenshots)
{
    const QString dir = qEnvironmentVariable("HALVORA_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "HALVORA_SHOTS_DIR not set";
    QDir().mkpath(dir);
    const auto shot = [&dir](const QString &aName) {
        QTest::qWait(800);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + aName);
    };
    struct Picture {
        const char *language;
        const char *page;
        const char *file;
    };
    for (const Picture &p : {Picture{"English", "AlarmHistory", "history-alarm-arriving.png"},
                             Picture{"de", "AlarmStatistics", "statistics-de.png"},
                             Picture{"ja", "AlarmStatistics", "statistics-ja.png"}}) {
        SCOPED_TRACE(p.file);
        TStationOptions options = Options(12);
        options.Language = QString::fromLatin1(p.language);
        const bool history = QByteArray(p.page) == "AlarmHistory";
        TStationWithWard ward(options,
                              history ? QStringLiteral("2 alarm bed=BED01 kind=spo2_low id=P1\n"
                                                       "2 alarm bed=BED03 kind=hr_high id=P2\n"
                                                       "3 alarm bed=BED05 kind=occlusion id=P3\n"
                                                       "9 alarm bed=BED08 kind=nibp_high id=P4\n"
                                                       "10 codeblue bed=BED06 pin=9002 user=\"Station 9002\"\n")
                                      : QString(),
                              Journaled());
        RecordAWeek(ward.Journal());
        ASSERT_TRUE(StartWide(ward)) << ward.Log().toStdString();
        TMainForm &form = ward.Form();
        form.setGeometry(QGuiApplication::primaryScreen()->geometry()); // no window manager to maximise it
        WaitFor([] { return false; }, 5000);                            // the first alarms, in the journal too
        Open(form, p.page);
        if (history) {
            ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 20000));
        }
        shot(QString::fromLatin1(p.file));
    }
}
