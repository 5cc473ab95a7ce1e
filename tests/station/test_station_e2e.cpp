// Whole stations end to end on the real broker with the ward simulator: two
// stations of one ward sharing an alarm, its take-charge and help calls; a
// take-charge right after an alarm storm; the station's sound on the real
// sound server; a first start from the shipped defaults alone. The configuration is one per process, so the second
// station runs in a process of its own (station_peer).
#include "station/StationHarness.h"
#include "station/StationProbes.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/tile/frmBed.h"
#include "broker/BrokerAddress.h"
#include "config/uConfiguration.h"
#include "platform/audio/PulseTestEnv.h"
#include "platform/audio/SoundServerProbe.h"
#include "protocol/parser/uStompParser.h"
#include "station/views/HelpMePopups.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <csignal>

using namespace station_harness;
using namespace station_probes;
using station_test::Scenario;
using station_test::WaitFor;

namespace {

const QString kPinA = QStringLiteral("7001");
const QString kPinB = QStringLiteral("7002");

TStationOptions Options(const QString &aPin)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = aPin;
    options.RowButtons = true;
    return options;
}

bool Registered(TMainForm &aForm)
{
    return WaitFor([&] { return aForm.Registered() && aForm.ListenersRunning(); }, 30000);
}

// The other station, in a process of its own. It reports its state as
// tab-separated key=value lines; the last one counts.
class TPeerStation {
public:
    explicit TPeerStation(const TStationFolder &aFolder)
    {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(STATION_PEER_BINARY), {aFolder.Path()});
    }
    ~TPeerStation()
    {
        Command("quit");
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }
    // A field of the latest state: "registered", "sound", "helpme",
    // "helptitle", "incharge", or "tile:<bed>" as "<rows>/<taken-by PINs or ->".
    QString State(const QString &aKey)
    {
        for (const QString &field : LastState().split(u'\t'))
            if (field.section(u'=', 0, 0) == aKey)
                return field.section(u'=', 1);
        return {};
    }
    bool WaitState(const QString &aKey, const QString &aValue, int aMs = 20000)
    {
        return WaitFor([&] { return State(aKey) == aValue; }, aMs);
    }
    void Command(const QByteArray &aCommand) { FProcess.write(aCommand + '\n'); }
    QString LastState()
    {
        FPending += FProcess.readAllStandardOutput();
        const qsizetype end = FPending.lastIndexOf('\n');
        if (end >= 0) {
            const QByteArray complete = FPending.left(end);
            FLast = QString::fromUtf8(complete.mid(complete.lastIndexOf('\n') + 1));
            FPending.remove(0, end + 1);
        }
        return FLast;
    }

private:
    QProcess FProcess;
    QByteArray FPending;
    QString FLast;
};

// Two stations of one ward, B started first: registration answers go to a
// topic both listen to, so they register one after the other.
struct TTwoStations {
    explicit TTwoStations(const QString &aScenario, const QStringList &aEscalationA = {})
        : FolderA([&] {
              TStationOptions options = Options(kPinA);
              options.EscalationLines = aEscalationA;
              return options;
          }()),
          FolderB([this] {
              TStationOptions options = Options(kPinB);
              options.Destinations = FolderA.Destinations();
              return options;
          }()),
          Steps(aScenario), Sim(FolderA.WardsimDestinations() + Steps.Arguments() +
                                QStringList{"--scenario-after-stations", "2", "--keepalive-ms", "1000"})
    {
    }
    bool Start()
    {
        if (!Sim.WaitListening())
            return false;
        B = std::make_unique<TPeerStation>(FolderB);
        if (!B->WaitState("registered", "1", 30000))
            return false;
        A = std::make_unique<TStation>(FolderA, PromptsA);
        A->Form().show();
        return Registered(A->Form());
    }
    QString Diagnostics() { return Sim.Log() + "\nB: " + (B ? B->LastState() : QString()); }

    TStationFolder FolderA;
    TStationFolder FolderB;
    Scenario Steps;
    TWardsim Sim;
    std::unique_ptr<TPeerStation> B;
    RecordingPrompts PromptsA;
    std::unique_ptr<TStation> A;
};

// One station and the ward simulator, whose scenario starts once it listens.
} // namespace

TEST(StationEndToEnd, AlarmForTwoStationsIsTakenOnOneAndMarkedOnBoth)
{
    // A frame damaged in transit just before the alarm costs neither station the alarm.
    TTwoStations ward(QStringLiteral("1 malformed\n"
                                     "1 alarm bed=BED02 kind=spo2_low id=TWO1 pins=7001,7002\n"));
    ASSERT_TRUE(ward.Start()) << ward.Diagnostics().toStdString();
    TMainForm &a = ward.A->Form();

    ASSERT_TRUE(WaitFor([&] { return FirstRow(a, "BED02") != nullptr; }, 20000)) << ward.Diagnostics().toStdString();
    ASSERT_TRUE(ward.B->WaitState("tile:BED02", "1/-")) << ward.Diagnostics().toStdString();
    EXPECT_TRUE(ward.A->Sound().SoundON());
    EXPECT_TRUE(ward.B->WaitState("sound", "1"));

    ASSERT_TRUE(ClickRowButton(a, "BED02", "takecharge:"));
    ASSERT_TRUE(WaitFor([&] { return FirstRow(a, "BED02")->TakeInChargePin() == kPinA; }, 15000))
        << ward.Diagnostics().toStdString();
    EXPECT_TRUE(ward.B->WaitState("tile:BED02", "1/7001"))
        << "the server's answer marks it on B too: " << ward.Diagnostics().toStdString();
    EXPECT_TRUE(WaitFor([&] { return !ward.A->Sound().SoundON(); }, 5000));
    EXPECT_TRUE(ward.B->WaitState("sound", "0"));
    const QStringList takes = LinesWith(ward.Sim.Log(), "RX take in charge");
    ASSERT_EQ(takes.size(), 1) << ward.Diagnostics().toStdString();
    EXPECT_TRUE(takes[0].contains("pager=7001")) << takes[0].toStdString();
}

// A help call raised on A reaches B only; B's confirmation reaches A as the
// in-charge notice. Help-Me from the alarm row's button, Code Blue from the
// tile's menu.
TEST(StationEndToEnd, HelpCallFromOneStationIsConfirmedOnTheOther)
{
    struct Case {
        const char *name;
        std::function<bool(TMainForm &)> raise;
        const char *bed;
        const char *title;
    };
    const Case cases[] = {
        {"help me",
         [](TMainForm &aForm) { return ClickRowButton(aForm, "BED02", "helpme:"); },
         "BED02",
         "HELP ME - BED02"},
        {"code blue",
         [](TMainForm &aForm) {
             // The code blue names the bed by the server's identifier, known from the bed list.
             const auto known = [&] {
                 return TileOf(aForm, "BED03") && !TileOf(aForm, "BED03")->State().BedID().isEmpty();
             };
             if (!WaitFor(known, 15000))
                 return false;
             QAction *codeBlue = TileOf(aForm, "BED03")->puMenu()->findChild<QAction *>("mnuCodeBlue");
             if (!codeBlue)
                 return false;
             codeBlue->trigger();
             return true;
         },
         "BED03",
         "BLUE CODE - BED03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTwoStations ward(QStringLiteral("1 alarm bed=BED02 kind=hr_high id=HLP1 pins=7001,7002\n"));
        ASSERT_TRUE(ward.Start()) << ward.Diagnostics().toStdString();
        TMainForm &a = ward.A->Form();
        ASSERT_TRUE(WaitFor([&] { return FirstRow(a, "BED02") != nullptr; }, 20000))
            << ward.Diagnostics().toStdString();

        ASSERT_TRUE(c.raise(a)) << ward.Diagnostics().toStdString();
        EXPECT_EQ(ward.PromptsA.Questions.filter("Code Blue").size(), QString(c.bed) == "BED03" ? 1 : 0)
            << "a code blue is confirmed before it goes out";
        ASSERT_TRUE(ward.B->WaitState("helpme", "1")) << ward.Diagnostics().toStdString();
        EXPECT_TRUE(ward.B->State("helptitle").startsWith(c.title)) << ward.B->State("helptitle").toStdString();
        // The same broadcast puts the call on A's tile, without a popup.
        EXPECT_TRUE(WaitFor(
            [&] { return FirstRow(a, c.bed) && FirstRow(a, c.bed)->Description().contains(" from 7001"); }, 10000));
        EXPECT_TRUE(a.HelpPopups().HelpMePopups().empty()) << "no popup for the station's own call";

        ward.B->Command("confirm-help");
        ASSERT_TRUE(WaitFor([&] { return !a.HelpPopups().InChargePopups().empty(); }, 15000))
            << ward.Diagnostics().toStdString();
        EXPECT_TRUE(a.HelpPopups().InChargePopups().front()->LineTexts().contains(kPinB))
            << a.HelpPopups().InChargePopups().front()->LineTexts().toStdString();
        EXPECT_TRUE(ward.B->WaitState("helpme", "0")) << "closed on B once sent";
        const QStringList confirmations = LinesWith(ward.Sim.Log(), "RX take help-me in charge");
        ASSERT_EQ(confirmations.size(), 1) << ward.Diagnostics().toStdString();
        EXPECT_TRUE(confirmations[0].contains("pager=7002"));
    }
}

// Right after an alarm storm the station still holds a receipt confirmation
// for most of its alarms; the nurse's take-charge goes to the server ahead of
// them, not seconds later behind them.
TEST(StationEndToEnd, TakeChargeRightAfterAStormGoesAheadOfItsConfirmations)
{
    constexpr int kStorm = 2000;
    TStationWithWard ward(Options(kPinA),
                          QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=AIM1\n"
                                         "2 storm count=%1 bed=BED03\n")
                              .arg(kStorm));
    ASSERT_TRUE(ward.Start()) << ward.Sim.Log().toStdString();
    TMainForm &form = ward.Form();
    TWardsim &sim = ward.Sim;

    // Every storm alarm has reached its tile, so each confirmation is posted.
    const QString last = QStringLiteral("STORM-%1-").arg(kStorm);
    ASSERT_TRUE(WaitFor(
        [&] { return FirstRow(form, "BED03") && FirstRow(form, "BED03")->AlarmGUID().startsWith(last); }, 60000))
        << sim.Log().toStdString();
    ASSERT_TRUE(FirstRow(form, "BED01") && FirstRow(form, "BED01")->AlarmId() == "AIM1");
    ASSERT_TRUE(ClickRowButton(form, "BED01", "takecharge:"));
    const qsizetype atClick = LinesWith(sim.Log(), "RX technical confirmation").size();
    EXPECT_TRUE(WaitFor([&] { return FirstRow(form, "BED01")->TakeCharge(); }, 30000)) << "shown as taken";
    ASSERT_TRUE(WaitFor([&] { return LinesWith(sim.Log(), "RX technical confirmation").size() >= kStorm + 1; }, 60000));

    // The server's order of arrival.
    const QStringList received = LinesWith(sim.Log(), "RX ");
    const qsizetype take = received.indexOf(QRegularExpression(".*RX take in charge.*"));
    ASSERT_GE(take, 0) << sim.Log().toStdString();
    const qsizetype confirmationsAfter = LinesWith(received.mid(take).join(u'\n'), "RX technical confirmation").size();
    EXPECT_GT(confirmationsAfter, 0) << atClick << " of " << kStorm + 1
                                     << " confirmations had reached the server at the click";
}

// The station's sound on the real sound server: an alarm starts a stream,
// its silencing ends it (the nurse's take-charge, or the server closing the
// alarm); a lost connection plays the disconnection sound until the
// keep-alive returns.
TEST(StationEndToEnd, AlarmAndLostConnectionPlayOnTheSoundServer)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    struct Case {
        const char *name;
        const char *steps;
        bool takeCharge;
    };
    const Case cases[] = {
        {"taken in charge", "1 alarm bed=BED01 kind=spo2_low id=SND1 pins=7001\n", true},
        {"closed by the server", "1 alarm bed=BED01 kind=spo2_low id=SND1 pins=7001\n9 close id=SND1\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TStationWithWard a(Options(kPinA), QString::fromLatin1(c.steps), 500);
        TWardsim &sim = a.Sim;
        ASSERT_TRUE(a.Start()) << sim.Log().toStdString();
        TMainForm &form = a.Form();
        EXPECT_FALSE(OurStreamPlays()) << "silent before any alarm";

        ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED01") != nullptr; }, 15000)) << sim.Log().toStdString();
        ASSERT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the alarm sounds";
        if (c.takeCharge) {
            ASSERT_TRUE(ClickRowButton(form, "BED01", "takecharge:"));
        }
        ASSERT_TRUE(WaitFor([] { return !OurStreamPlays(); }, 15000)) << sim.Log().toStdString();
        if (!c.takeCharge)
            continue;

        sim.Signal(SIGUSR1);
        ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
        EXPECT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the disconnection sound";
        sim.Signal(SIGUSR2);
        ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 8000));
        EXPECT_TRUE(WaitFor([] { return !OurStreamPlays(); }, 6000)) << "silent again: the one alarm was taken";
    }
}

// A Code Blue called from another station while an alarm tone plays: the
// station's one sound turns to the code blue pattern at once, on a stream of
// its own, and the tiles asking for the alarm again do not take it back.
TEST(StationEndToEnd, ACodeBlueOutranksThePlayingAlarmTone)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    using namespace halvora::test;
    TStationWithWard a(Options(kPinA),
                       QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=PRI1 pins=7001\n"
                                      "6 codeblue bed=BED02 pin=9001 user=\"Station 9001\"\n"),
                       500);
    TWardsim &sim = a.Sim;
    ASSERT_TRUE(a.Start()) << sim.Log().toStdString();
    TMainForm &form = a.Form();

    const int alarm = WaitForOurOneStream(15000);
    ASSERT_GE(alarm, 0) << sim.Log().toStdString();
    EXPECT_EQ(ToneOfStream(alarm), "alarm");
    const int blue = WaitForOurOneStream(15000, alarm);
    ASSERT_GE(blue, 0) << "the code blue takes over: " << sim.Log().toStdString();
    EXPECT_EQ(ToneOfStream(blue), "code_blue");
    EXPECT_EQ(OurStreams(), QList<int>{blue}) << "and goes on alone";
    ASSERT_NE(FirstRow(form, "BED01"), nullptr) << "the alarm stays open, to be heard after the call";
}

// The lost connection outranks the alarm tone and is heard while it lasts:
// the alarm closing meanwhile stops the station's one sound, and the lost
// connection asks for it again with the tiles.
TEST(StationEndToEnd, TheLostConnectionIsHeardUntilItEnds)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    using namespace halvora::test;
    TStationWithWard a(
        Options(kPinA), QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=LC1 pins=7001\n25 close id=LC1\n"), 500);
    TWardsim &sim = a.Sim;
    ASSERT_TRUE(a.Start()) << sim.Log().toStdString();
    TMainForm &form = a.Form();
    const int alarm = WaitForOurOneStream(15000);
    ASSERT_GE(alarm, 0) << sim.Log().toStdString();

    sim.Signal(SIGUSR1);
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
    const int lost = WaitForOurOneStream(5000, alarm);
    ASSERT_GE(lost, 0) << "the lost connection replaces the alarm tone";
    EXPECT_GE(WaitForOurOneStream(25000, lost), 0) << "the close stops it, and it is asked for again";
    EXPECT_TRUE(form.ConnectionLost());
    sim.Signal(SIGUSR2);
    ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 8000));
    EXPECT_TRUE(WaitFor([] { return OurStreams().isEmpty(); }, 6000)) << "nothing open: silent";
}

// A program folder as the installation leaves it (the programs, the shipped
// defaults and sounds, no halvora.ini): the first start copies the default
// settings beside the program, asks for the server's address and the ward,
// registers, shows the grid and takes the PIN the server hands out: an alarm
// addressed to it is shown, confirmed, sounded and taken in charge under it
// in the same run. The copied defaults get this test's broker port, topics of
// their own (so that parallel tests do not meet) and two of the ward's beds,
// as a site's own defaults would place them.
TEST(StationEndToEnd, FirstStartFromTheShippedDefaults)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    const QString bin = QStringLiteral(HALVORA_BIN_DIR "/");
    for (const char *name : {"halvora", "skorvex"})
        ASSERT_TRUE(QFile::copy(bin + name, folder + name)) << name;
    for (const char *sub : {"def", "sounds"}) {
        QDir().mkpath(folder + sub);
        for (const QString &name : QDir(bin + sub).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(bin + sub + u'/' + name, folder + sub + u'/' + name));
    }
    const QString defaults = folder + "def/halvora.ini";
    QFile::setPermissions(defaults, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(defaults);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    EXPECT_TRUE(lines.filter(QRegularExpression("^BED=")).isEmpty())
        << "the shipped defaults place no bed: the configuration dialog imports them";
    QStringList wardsimTopics;
    for (QString &line : lines) {
        const QString key = line.section(u'=', 0, 0);
        if (key.endsWith("_QUEUE") || key == "ECHO_ALARMLIST") {
            line = key + u'=' + halvora::test::uniqueDestination(key.toLower());
            wardsimTopics << "--destination" << line;
        }
        if (line.trimmed() == "[STOMP]")
            line += QStringLiteral("\nPORT=%1").arg(halvora::test::brokerPort());
    }
    ASSERT_EQ(wardsimTopics.size(), 16);
    lines << "[1,1]"
          << "BED=BED01"
          << "[1,2]"
          << "BED=BED02";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join(u'\n').toUtf8());
    file.close();
    ASSERT_FALSE(QFile::exists(folder + "halvora.ini"));

    const Scenario scenario(QStringLiteral("0 alarm bed=BED01 kind=spo2_low id=FIRST1 pins=listening\n"));
    TWardsim sim(wardsimTopics + scenario.Arguments() +
                 QStringList{"--scenario-after-stations", "1", "--keepalive-ms", "1000"});
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    prompts.ServerAddress = halvora::test::brokerHost();
    prompts.Department = QStringLiteral("ICU");
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    EXPECT_TRUE(prompts.Messages.isEmpty()) << "the first-run advice waits for the window";
    form.show();
    ASSERT_TRUE(Registered(form)) << sim.Log().toStdString() << form.ErrorPanelHtml().toStdString();
    ASSERT_EQ(prompts.Messages.size(), 1) << prompts.Messages.join('|').toStdString();
    EXPECT_TRUE(prompts.Messages[0].startsWith("To start you need to configure the Beds")) << "the first-run advice";
    EXPECT_TRUE(form.GridPanel()->isVisible());
    EXPECT_FALSE(form.ConnectionLost());
    EXPECT_EQ(prompts.OfferedDepartments, QStringList{"ICU,CARDIO,SURGERY"});
    ASSERT_TRUE(WaitFor([] { return TStompParser::BedList().Count() == 12; }, 15000)) << sim.Log().toStdString();
    EXPECT_TRUE(TStompParser::BedList().HasBed("BED12"));
    EXPECT_EQ(form.Tiles().size(), 2u);

    QFile ini(folder + "halvora.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "the defaults were copied beside the program";
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains("IP=" + halvora::test::brokerHost())) << text.toStdString();
    EXPECT_TRUE(text.contains("DEPARTMENT=ICU"));
    EXPECT_TRUE(QRegularExpression("\\nPIN=\\d+").match(text).hasMatch()) << "the server's PIN is stored";
    EXPECT_TRUE(text.contains("SOUND_ALARM=sounds/alarm.wav")) << "the rest of the defaults came along";
    const QStringList step2 = LinesWith(sim.Log(), "RX registration step 2");
    ASSERT_EQ(step2.size(), 1) << sim.Log().toStdString();
    EXPECT_TRUE(step2[0].contains("dep=ICU"));

    const QString pin = QRegularExpression("\\nPIN=(\\d+)").match(text).captured(1);
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED01") != nullptr; }, 15000))
        << "the alarm for the station's PIN is shown: " << sim.Log().toStdString();
    EXPECT_TRUE(WaitFor(OurStreamPlays, 6000)) << "and sounded";
    ASSERT_TRUE(WaitFor([&] { return !LinesWith(sim.Log(), "RX technical confirmation").isEmpty(); }, 5000));
    EXPECT_TRUE(LinesWith(sim.Log(), "RX technical confirmation")[0].contains("pager=" + pin))
        << sim.Log().toStdString();
    ASSERT_TRUE(ClickRowButton(form, "BED01", "takecharge:"));
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED01")->TakeInChargePin() == pin; }, 15000))
        << sim.Log().toStdString();
    EXPECT_TRUE(LinesWith(sim.Log(), "RX take in charge")[0].contains("pager=" + pin));
    EXPECT_TRUE(WaitFor([] { return !OurStreamPlays(); }, 15000));
}

namespace {

QString ScenarioFile(const char *aName)
{
    QFile file(QStringLiteral(HALVORA_SOURCE_DIR "/tools/wardsim/scenarios/") + QLatin1String(aName));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Station A escalates a high alarm after 3 s, and calls the ward 2 s later.
const QStringList kWardEscalation{
    "HIGH=3", "MEDIUM=0", "BETWEEN_LEVELS=2", "LEVEL_STATION=1", "LEVEL_WARD=1", "LEVEL_REPEAT=0"};

} // namespace

// The ward's alarms left unanswered: station A counts BED02 down, flashes it,
// then sends a Help-Me for it, which the server hands to station B.
TEST(StationEndToEnd, AnUnansweredAlarmReachesTheOtherStationAsAHelpMe)
{
    const QString steps = ScenarioFile("escalation-unanswered.scenario");
    ASSERT_FALSE(steps.isEmpty());
    TTwoStations ward(steps, kWardEscalation);
    ASSERT_TRUE(ward.Start()) << ward.Diagnostics().toStdString();
    TMainForm &a = ward.A->Form();

    ASSERT_TRUE(WaitFor([&] { return FirstRow(a, "BED02") != nullptr; }, 20000)) << ward.Diagnostics().toStdString();
    QElapsedTimer sinceAlarm;
    sinceAlarm.start();
    TBedFrame *tile = TileOf(a, "BED02");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(WaitFor([&] { return tile->HTMLHeader()->HTMLText().contains(QStringLiteral("▲ in ")); }, 2000))
        << "the countdown";
    ASSERT_TRUE(WaitFor([&] { return tile->FlashLit(); }, 10000)) << "level 1 flashes the tile";

    ASSERT_TRUE(ward.B->WaitState("helpme", "1")) << ward.Diagnostics().toStdString();
    EXPECT_GE(sinceAlarm.elapsed(), 3500) << "not before its 5 s";
    EXPECT_TRUE(ward.B->State("helptitle").startsWith("HELP ME - BED02")) << ward.B->State("helptitle").toStdString();
    const QStringList helpMes = LinesWith(ward.Sim.Log(), "RX help me");
    ASSERT_FALSE(helpMes.isEmpty());
    EXPECT_TRUE(helpMes[0].contains("pager=7001")) << helpMes[0].toStdString();
    EXPECT_EQ(LinesWith(ward.Sim.Log(), "RX help me").filter("pager=7002").size(), 0)
        << "B's shipped settings call nobody";
}

// Station B takes the alarm in charge before A's delay: A sends nothing.
TEST(StationEndToEnd, AnAlarmTakenInChargeElsewhereInTimeIsNotEscalated)
{
    TTwoStations ward(QStringLiteral("1 alarm bed=BED02 kind=spo2_low id=ESCB1\n"), kWardEscalation);
    ASSERT_TRUE(ward.Start()) << ward.Diagnostics().toStdString();
    TMainForm &a = ward.A->Form();
    ASSERT_TRUE(WaitFor([&] { return FirstRow(a, "BED02") != nullptr; }, 20000)) << ward.Diagnostics().toStdString();
    ASSERT_TRUE(ward.B->WaitState("tile:BED02", "1/-")) << ward.Diagnostics().toStdString();

    ward.B->Command("take-charge BED02");
    ASSERT_TRUE(WaitFor([&] { return FirstRow(a, "BED02")->TakeInChargePin() == kPinB; }, 5000))
        << ward.Diagnostics().toStdString();
    WaitFor([] { return false; }, 7000); // past both levels
    EXPECT_FALSE(TileOf(a, "BED02")->FlashLit());
    EXPECT_TRUE(LinesWith(ward.Sim.Log(), "RX help me").isEmpty()) << ward.Diagnostics().toStdString();
    EXPECT_TRUE(ward.B->WaitState("helpme", "0", 100));
}

// Pictures of escalation for people to look at, when HALVORA_SHOTS_DIR names
// a folder: run on an X server at 1920x1080 without a window manager (Xvfb);
// the whole screen is taken with ImageMagick's import, as a nurse sees it.
TEST(StationEndToEnd, EscalationScreenshots)
{
    const QString dir = qEnvironmentVariable("HALVORA_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "HALVORA_SHOTS_DIR not set";
    QDir().mkpath(dir);
    const auto shot = [&dir](const QString &aName) {
        return QProcess::execute(QStringLiteral("import"), {"-window", "root", dir + u'/' + aName}) == 0;
    };
    TStationOptions options = Options(kPinA);
    options.Beds = 12;
    options.ShippedTiles = true;
    options.EscalationLines = QStringList{"HIGH=8", "MEDIUM=30", "LEVEL_STATION=1"};
    TStationWithWard ward(options,
                          QStringLiteral("1 alarm bed=BED02 kind=spo2_low id=SH1\n"
                                         "1 alarm bed=BED05 kind=hr_high id=SH2\n"
                                         "2 alarm bed=BED07 kind=occlusion id=SH3\n"
                                         "3 incharge id=SH3 pin=9002 user=\"Nurse 9002\"\n"
                                         "4 alarm bed=BED10 kind=low_battery id=SH4\n"));
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    form.setGeometry(QGuiApplication::primaryScreen()->geometry()); // no window manager to maximise it
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED10") != nullptr; }, 20000)) << ward.Log().toStdString();
    WaitFor([] { return false; }, 1500);
    EXPECT_TRUE(shot("escalation-countdown.png"));
    TBedFrame *tile = TileOf(form, "BED02");
    ASSERT_TRUE(WaitFor([&] { return tile->FlashLit(); }, 15000));
    WaitFor([] { return false; }, 150);
    EXPECT_TRUE(shot("escalation-flash-lit.png"));
    ASSERT_TRUE(WaitFor([&] { return !tile->FlashLit(); }, 2000));
    WaitFor([] { return false; }, 150);
    EXPECT_TRUE(shot("escalation-flash-dark.png"));
}
