// The alarm journal of a whole station on the real broker with the ward
// simulator: what real traffic and a nurse's clicks leave in the journal
// file, and a journal that cannot be used costing no alarm.
#include "station/ModalAnswers.h"
#include "station/StationHarness.h"
#include "station/StationMenu.h"
#include "station/StationProbes.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "bedview/markup/THTMListBox.h"
#include "bedview/tile/frmBed.h"
#include "broker/BrokerAddress.h"
#include "config/uConfiguration.h"
#include "journal/JournalQueries.h"
#include "journal/JournalStore.h"
#include "journal/JournalWriter.h"
#include "journal/views/HistoryWindow.h"
#include "journal/views/StatisticsWindow.h"
#include "station/FatalErrorPath.h"
#include "station/StatusWindow.h"
#include "station/views/HeaderIcons.h"
#include "station/views/HelpMePopups.h"

#include "platform/audio/PulseTestEnv.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <csignal>

using namespace station_harness;
using station_probes::ClickRowButton;
using station_probes::TileOf;
using station_test::ModalAnswers;
using station_test::WaitFor;

namespace {

TStationOptions Options()
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = QStringLiteral("7001");
    options.RowButtons = true;
    return options;
}

// The simulator's own keep-alive period, which some cases were written for.
constexpr int kSimulatorKeepAliveMs = 3000;

// A station with its alarm journal, as the program runs it.
TWardOptions Journaled(int aKeepAliveMs = 1000)
{
    TWardOptions ward;
    ward.KeepAliveMs = aKeepAliveMs;
    ward.Journal = true;
    return ward;
}

int AlarmsOf(TMainForm &aForm, const QString &aBed)
{
    TBedFrame *tile = TileOf(aForm, aBed);
    return tile ? tile->AlarmCount() : -1;
}

std::vector<TJournalRow> RowsOf(const QString &aPath)
{
    std::vector<TJournalRow> rows;
    QString error;
    WithJournalReader(
        aPath,
        [&](QSqlDatabase &aDb) {
            QSqlQuery q(aDb);
            q.exec(QStringLiteral("SELECT %1 FROM events ORDER BY id").arg(QLatin1String(kJournalRowColumns)));
            while (q.next())
                rows.push_back(ReadJournalRow(q));
        },
        error);
    return rows;
}

// The first row of aKind (and of aBed when given); a row of kind "none" when there is none.
TJournalEvent First(const std::vector<TJournalRow> &aRows, TJournalKind aKind, const QString &aBed = {})
{
    for (const TJournalRow &row : aRows)
        if (row.Event.Kind == aKind && (aBed.isEmpty() || row.Event.Bed == aBed))
            return row.Event;
    TJournalEvent none;
    none.Detail = QStringLiteral("none");
    return none;
}

// Points the station's alarm sound at a file that is no sound at all.
void BreakAlarmSound(const TStationFolder &aFolder, const QString &aBrokenFile)
{
    QFile broken(aBrokenFile);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a sound");
    broken.close();
    QFile ini(aFolder.Path() + QStringLiteral("halvora.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    text.replace("[LAYOUT_1]\n", "[LAYOUT_1]\nSOUND_ALARM=" + aBrokenFile.toUtf8() + '\n');
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
}

} // namespace

TEST(StationJournal, AnAlarmsLifeAndTheStationsEventsAreRecordedFromRealTraffic)
{
    // A sound is journaled as started once the sound server plays it.
    const bool soundServer = halvora::test::UsePrivatePulseServer();
    TStationWithWard ward(Options(),
                          QStringLiteral("7 alarm bed=BED01 kind=spo2_low id=J1\n"
                                         "7.3 alarm bed=BED02 kind=hr_high id=J2\n"
                                         "9 close id=J2\n"
                                         "10 helpme bed=BED03 pin=9002 user=\"Station 9002\"\n"),
                          Journaled());
    const TStationFolder &folder = ward.Folder;
    TWardsim &sim = ward.Sim;
    const QString path = ward.JournalPath();
    QTemporaryDir dir;
    const QString brokenSound = dir.filePath("broken.wav");
    BreakAlarmSound(folder, brokenSound);
    {
        ward.Prompts.Password = QStringLiteral("403172");
        ASSERT_TRUE(ward.Start()) << sim.Log().toStdString();
        TMainForm &form = ward.Form();

        ASSERT_TRUE(WaitFor([&] { return AlarmsOf(form, "BED01") == 1; }, 20000)) << sim.Log().toStdString();
        ASSERT_TRUE(ClickRowButton(form, "BED01", "takecharge:"));
        ASSERT_TRUE(WaitFor([&] { return TileOf(form, "BED01")->AlarmRecord(0)->TakeCharge(); }, 10000));
        ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 10000));
        QTest::mouseClick(form.HelpPopups().HelpMePopups().front()->DismissButton(), Qt::LeftButton);
        QTest::mouseClick(form.HeaderIcons().ImageSilenceOn, Qt::LeftButton);

        sim.Signal(SIGUSR1);
        ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
        sim.Signal(SIGUSR2);
        ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 6000));
        form.StationMenu().ClearAllAlarms();
        EXPECT_EQ(AlarmsOf(form, "BED01"), 0);

        // The tile's menu opens the history of that bed alone, the station's the statistics.
        WaitFor([] { return false; }, 400); // the journal's next batch
        TileOf(form, "BED01")->puMenu()->findChild<QAction *>("mnuAlarmHistory")->trigger();
        auto *history = form.findChild<THistoryWindow *>();
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->BedFilter()->text(), "BED01");
        // Its export goes nowhere but the export folder beside halvora.ini.
        EXPECT_EQ(history->ExportFolder(), QDir::cleanPath(folder.Path() + "export"));
        ASSERT_TRUE(WaitFor([&] { return !history->Busy(); }, 5000));
        ASSERT_EQ(history->Model().rowCount(), 1) << history->Status()->text().toStdString();
        EXPECT_TRUE(history->Model().Rows()[0].InChargeBy.startsWith("7001"));
        EXPECT_EQ(history->Model().Rows()[0].ClosedHow, "clear all alarms");
        form.Menu().findChild<QAction *>("AlarmStatistics")->trigger();
        auto *statistics = form.findChild<TStatisticsWindow *>();
        ASSERT_NE(statistics, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !statistics->Busy(); }, 5000));
        EXPECT_EQ(statistics->Shown().HelpMeCalls, 1);
        ward.Stop(); // the journal writes what is left as it closes
    }

    const auto rows = RowsOf(path);
    const TJournalEvent received = First(rows, TJournalKind::AlarmReceived, "BED01");
    EXPECT_EQ(received.Severity, "high");
    EXPECT_FALSE(received.Guid.isEmpty());
    EXPECT_FALSE(received.Description.isEmpty());
    EXPECT_FALSE(received.ServerTime.isEmpty());
    EXPECT_EQ(received.Destination, folder.Destinations().at("ALARM_QUEUE"));
    EXPECT_FALSE(received.Device.isEmpty()) << "the bed's device from the bed list";
    struct Expected {
        TJournalKind kind;
        QString bed;
        std::function<void(const TJournalEvent &)> check;
    };
    const Expected expected[] = {
        {TJournalKind::Registered, {}, [](const auto &e) { EXPECT_EQ(e.Actor, "7001"); }},
        {TJournalKind::AlarmPainted, "BED01", [&](const auto &e) { EXPECT_EQ(e.Guid, received.Guid); }},
        {TJournalKind::SoundStarted,
         "BED01",
         [&](const auto &e) {
             EXPECT_EQ(e.Detail, "alarm");
             EXPECT_EQ(e.Value, folder.Path() + "sounds/alarm.wav") << "the built-in tone, the broken file refused";
         }},
        {TJournalKind::SoundFailed,
         {},
         [&](const auto &e) {
             EXPECT_EQ(e.Value, brokenSound);
             EXPECT_TRUE(e.Detail.startsWith("played ")) << e.Detail.toStdString();
         }},
        {TJournalKind::TakenInCharge,
         "BED01",
         [&](const auto &e) {
             EXPECT_EQ(e.Guid, received.Guid);
             EXPECT_TRUE(e.Actor.startsWith("7001")) << e.Actor.toStdString();
         }},
        {TJournalKind::AlarmClosed, "BED02", [](const auto &e) { EXPECT_EQ(e.Detail, "server"); }},
        {TJournalKind::HelpRaised, "BED03", [](const auto &e) { EXPECT_EQ(e.Detail, "Help-Me"); }},
        {TJournalKind::HelpShown, "BED03", [](const auto &e) { EXPECT_TRUE(e.Actor.contains("9002")); }},
        {TJournalKind::HelpDismissed, "BED03", [](const auto &) {}},
        {TJournalKind::Silence, {}, [](const auto &e) { EXPECT_EQ(e.Detail, "silenced"); }},
        {TJournalKind::ConnectionLost, {}, [](const auto &) {}},
        {TJournalKind::ConnectionRestored, {}, [](const auto &) {}},
        {TJournalKind::AlarmClosed, "BED01", [](const auto &e) { EXPECT_EQ(e.Detail, "clear all alarms"); }},
    };
    for (const Expected &x : expected) {
        if (x.kind == TJournalKind::SoundStarted && !soundServer)
            continue;
        SCOPED_TRACE(JournalKindName(x.kind).toStdString());
        const TJournalEvent e = First(rows, x.kind, x.bed);
        ASSERT_NE(e.Detail, "none");
        EXPECT_TRUE(e.StationTime.isValid());
        x.check(e);
    }
    QString error;
    WithJournalReader(
        path, [&](QSqlDatabase &aDb) { EXPECT_FALSE(VerifyJournal(aDb).Break.has_value()); }, error);
}

TEST(StationJournal, AJournalThatCannotBeUsedCostsNoAlarmAndSaysSo)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> spoil; // the journal's path
        const char *notice;
    };
    const Case cases[] = {
        {"its folder cannot be made",
         [](const QString &aPath) {
             QFile blocker(QFileInfo(aPath).path());
             blocker.open(QIODevice::WriteOnly);
         },
         "Alarm journal not written: cannot create the folder"},
        {"a damaged file",
         [](const QString &aPath) {
             QDir().mkpath(QFileInfo(aPath).path());
             QFile f(aPath);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(4096, '\x13'));
         },
         "Alarm journal was damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TStationWithWard ward(
            Options(), QStringLiteral("7 alarm bed=BED01 kind=spo2_low id=F1\n"), Journaled(kSimulatorKeepAliveMs));
        c.spoil(ward.JournalPath());
        ASSERT_TRUE(ward.Start());
        TMainForm &form = ward.Form();
        ASSERT_TRUE(WaitFor([&] { return AlarmsOf(form, "BED01") == 1; }, 20000));
        EXPECT_TRUE(ward.Sound().SoundON()) << "the alarm sounds";
        ASSERT_TRUE(WaitFor([&] { return form.statusBar()->isVisible(); }, 5000));
        EXPECT_TRUE(form.statusBar()->currentMessage().startsWith(c.notice))
            << form.statusBar()->currentMessage().toStdString();
    }
}

// The station still runs through the countdown after an unexpected error, so
// the restart it ends in is written at once, a row of its own.
TEST(StationJournal, AnUnexpectedErrorsRestartHasItsOwnRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal/halvora-journal.sqlite");
    TFatalErrorPath::Prepare({QStringLiteral("skorvex"), {QStringLiteral("restart")}}, dir.filePath("log") + u'/');
    std::vector<TSupervisorCall> started;
    const auto realStart = TFatalErrorPath::StartSupervisor();
    TFatalErrorPath::StartSupervisor() = [&](const TSupervisorCall &aCall) { started.push_back(aCall); };
    {
        TJournal journal(TJournalOptions{path});
        JournalUnexpectedErrors(&journal);
        TFatalErrorPath::CVException(QStringLiteral("Access violation at address 0040A1B2"));
        JournalUnexpectedErrors(nullptr);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *status = qobject_cast<TFormStatus *>(window))
                status->close(); // before its countdown restarts anything
    }
    TFatalErrorPath::StartSupervisor() = realStart;
    const TJournalEvent restart = First(RowsOf(path), TJournalKind::Restart);
    EXPECT_EQ(restart.Detail, "unexpected error: Access violation at address 0040A1B2");
}

// A configuration saved in a running station: the supervisor starts once (the
// window's close that follows asks for no restart of its own, and no row
// says it did), one line in the fatal-error log, and the configuration_saved
// and restart rows are in the file as the supervisor starts: it ends the
// station at once, long before a batch of the journal would be due.
TEST(StationJournal, AConfigurationSaveRestartsOnceWithItsRowsWritten)
{
    TWardOptions journaled = Journaled();
    journaled.JournalFlushMs = 600000; // no batch is due during the test: only the end writes
    journaled.LiveWard = true;
    TStationWithWard ward(Options(), QString(), journaled);
    const TStationFolder &folder = ward.Folder;
    const QString path = ward.JournalPath();
    ward.Prompts.Password = QStringLiteral("403172");
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();

    ModalAnswers answers(
        {{"TFormConfiguration",
          [](QWidget &aDialog) { QTest::mouseClick(aDialog.findChild<QPushButton *>("btnSave"), Qt::LeftButton); }},
         {"QMessageBox", [](QWidget &aBox) {
              QTest::mouseClick(static_cast<QMessageBox &>(aBox).button(QMessageBox::Yes), Qt::LeftButton);
          }}});
    form.StationMenu().Configuration();
    EXPECT_TRUE(answers.Done()) << answers.Seen.join('|').toStdString();
    form.close(); // what the application's quit does to its windows
    ASSERT_TRUE(WaitFor([&] { return folder.SupervisorStarts() > 0; }, 5000));
    const std::vector<TJournalRow> rows = RowsOf(path); // the journal still runs, its batch far off

    WaitFor([] { return false; }, 1000); // time for a second start, were there one
    EXPECT_EQ(folder.SupervisorStarts(), 1);
    ASSERT_TRUE(WaitFor([&] { return !folder.SupervisorArguments().isEmpty(); }, 2000));
    EXPECT_EQ(folder.SupervisorArguments(), "halvora\nrestart\nDIR=" + folder.Path() + "\n");
    EXPECT_EQ(folder.FatalLog().count("AV:"), 1) << folder.FatalLog().toStdString();
    std::vector<TJournalEvent> ending;
    for (const TJournalRow &row : rows)
        if (row.Event.Kind == TJournalKind::ConfigurationSaved || row.Event.Kind == TJournalKind::Restart)
            ending.push_back(row.Event);
    ASSERT_EQ(ending.size(), 2u) << rows.size() << " rows";
    EXPECT_EQ(ending[0].Kind, TJournalKind::ConfigurationSaved);
    EXPECT_FALSE(ending[0].Detail.isEmpty()) << "the password level";
    EXPECT_EQ(ending[1].Kind, TJournalKind::Restart);
    EXPECT_EQ(ending[1].Detail, "Configuration saved");
}

// A nurse's confirmation of a help call is journaled once the server has her
// request (its request_sent row comes first), not as she clicks.
TEST(StationJournal, AHelpCallIsConfirmedOnlyOnceItsRequestIsSent)
{
    TStationWithWard ward(Options(),
                          QStringLiteral("1 helpme bed=BED03 pin=9002 user=\"Station 9002\"\n"),
                          Journaled(kSimulatorKeepAliveMs));
    const QString path = ward.JournalPath();
    QString guid;
    {
        ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
        TMainForm &form = ward.Form();
        ASSERT_TRUE(WaitFor([&] { return AlarmsOf(form, "BED03") == 1; }, 20000)) << ward.Log().toStdString();
        guid = TileOf(form, "BED03")->AlarmRecord(0)->AlarmGUID();
        ASSERT_TRUE(ClickRowButton(form, "BED03", "takecharge:"));
        ASSERT_TRUE(WaitFor([&] { return First(RowsOf(path), TJournalKind::HelpConfirmed).Detail != "none"; }, 15000));
        ward.Stop();
    }
    const auto rows = RowsOf(path);
    const auto sent = std::find_if(rows.begin(), rows.end(), [&](const TJournalRow &r) {
        return r.Event.Kind == TJournalKind::RequestSent && r.Event.Value.contains(guid);
    });
    const auto confirmed = std::find_if(
        rows.begin(), rows.end(), [](const TJournalRow &r) { return r.Event.Kind == TJournalKind::HelpConfirmed; });
    ASSERT_NE(sent, rows.end()) << "the request was sent";
    ASSERT_NE(confirmed, rows.end());
    EXPECT_GT(confirmed->Id, sent->Id) << "confirmed after the outcome";
    EXPECT_EQ(confirmed->Event.Guid, guid);
    EXPECT_EQ(confirmed->Event.Detail, "Help-Me");
}
