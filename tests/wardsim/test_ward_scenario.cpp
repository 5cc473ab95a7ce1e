/*
 * Tests the scenario layer of the ward simulator. parseScenario reads timed steps from text, and
 * WardServer::applyStep turns each step into messages and ScenarioControl flags. WardRunner holds
 * a scenario back until enough stations have sent their version. Storm stamps must survive a round
 * trip through guid and alarm id, and every shipped .scenario file must run on a default ward.
 * Parse and apply faults are thrown as ScenarioError, carrying the step's line.
 */
#include "FieldReader.h"
#include "wardsim/WardRunner.h"
#include "wardsim/WardServer.h"

#include <gtest/gtest.h>

#include <QDir>

using wardtest::readFields;

TEST(WardScenario, ParsesStepsInTimeOrder)
{
    // The input mixes a comment line, a blank line, steps out of time order, a trailing comment
    // and a quoted value holding blanks.
    const auto steps = parseScenario(
        QStringLiteral("# demo\n"
                       "\n"
                       "2.5 close id=A1\n"
                       "0 alarm bed=BED01 kind=occlusion id=A1 description=\"Occlusion upstream\"  # comment\n"
                       "1 keepalive pause\n"
                       "2.5 end\n"));
    // Comment and blank lines give no steps, and the steps come back sorted by time: alarm at 0,
    // keepalive at 1, then close and end, both at 2.5, kept in file order.
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[0].verb, "alarm");
    EXPECT_EQ(steps[0].value("description"), "Occlusion upstream");
    EXPECT_EQ(steps[0].line, 4);
    EXPECT_EQ(steps[1].argument, "pause");
    // Times are read in seconds and stored in milliseconds: 2.5 becomes 2500.
    EXPECT_EQ(steps[2].atMs, 2500);
    EXPECT_EQ(steps[2].verb, "close");
    EXPECT_EQ(steps[3].verb, "end");
}

TEST(WardScenario, FaultsNameTheirLine)
{
    const struct {
        const char *text;
        int line;
    } cases[] = {
        {"x alarm bed=BED01", 1},
        {"-1 alarm bed=BED01", 1},
        {"0 alarm\n", 1},
        {"0 end\n1 explode", 2},
        {"0 keepalive sometimes", 1},
        {"0 status id=A1", 1},
        {"0 alarm bed=BED01 stray words", 1},
        {"5", 1},
        {"0 storm", 1},
        {"0 storm count=0", 1},
        {"0 storm count=many", 1},
    };
    for (const auto &c : cases) {
        try {
            parseScenario(QString::fromLatin1(c.text));
            // ADD_FAILURE marks the test failed but lets the loop go on to the remaining texts.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError &e) {
            EXPECT_EQ(e.line(), c.line) << c.text << " -> " << e.what();
        }
    }
}

namespace {

// A ward of three beds driven step by step.
struct ScenarioRig {
    // Three beds, so BED01 to BED03 exist and BED77 does not. The server takes default options,
    // and one control persists across all the steps applied.
    WardState ward{WardOptions{.beds = 3}};
    WardServer server{ward, {}};
    ScenarioControl control;
    QList<WardMessage> apply(const ScenarioStep &step) { return server.applyStep(step, &control); }
};

} // namespace

TEST(WardScenario, StepsDriveTheServer)
{
    ScenarioRig rig;
    ScenarioControl &control = rig.control;
    const auto steps = parseScenario(QStringLiteral("0 alarm bed=BED02 kind=comm_lost id=X1\n"
                                                    "1 status id=X1 code=2\n"
                                                    "2 codeblue bed=BED03 pin=9001\n"
                                                    "3 keepalive pause\n"
                                                    "4 alarm bed=BED77\n"));
    auto alarm = rig.apply(steps[0]);
    ASSERT_EQ(alarm.size(), 1);
    const auto f = readFields(alarm[0].header("f"), 39);
    EXPECT_EQ(f[3], "BED02");
    // Field 28 holds the severity, so kind=comm_lost gives 6.
    EXPECT_EQ(f[28], "6");
    EXPECT_EQ(f[38], "X1");
    const auto status = rig.apply(steps[1]);
    // A status step yields a type 7 message with empty PINs, the alarm id and the code.
    EXPECT_EQ(readFields(status.value(0).header("f"), 4), (QStringList{"7", "", "X1", "2"}));
    // A codeblue step yields a help-me request of type 14.
    EXPECT_EQ(readFields(rig.apply(steps[2]).value(0).header("f"), 1)[0], "14");
    // "keepalive pause" sends nothing and only sets the control flag.
    EXPECT_TRUE(rig.apply(steps[3]).isEmpty());
    EXPECT_TRUE(control.pauseKeepAlive);
    // The unknown bed passes parsing and is refused only when the step is applied.
    EXPECT_THROW(rig.apply(steps[4]), ScenarioError);
}

// "pins=listening" names the stations that have sent their version when the
// step runs; a "bed" named SYS... is a system alarm, whose id and status
// "alert" are its name, as stations look them up.
TEST(WardScenario, AlarmsAddressTheListeningStationsAndSystemAlarmsNameThemselves)
{
    ScenarioRig rig;
    WardState &ward = rig.ward;
    const auto steps = parseScenario(QStringLiteral("0 alarm bed=BED01 id=P0 pins=listening\n"
                                                    "1 alarm bed=BED01 id=P1 pins=listening\n"
                                                    "2 alarm bed=BED02 id=P2 pins=7001,7009\n"
                                                    "3 alarm bed=SYS-NET kind=comm_lost id=ignored pins=listening\n"
                                                    "4 close id=SYS-NET\n"));
    // Each call applies the step and returns field 1, the PIN list of its first message.
    const auto pinsOf = [&](int aStep) { return readFields(rig.apply(steps[aStep]).value(0).header("f"), 2)[1]; };
    EXPECT_EQ(pinsOf(0), "") << "no station listens yet: for everyone";
    // Registering two stations does not make them listeners; only recordVersion does.
    ward.registerStation("GUID-A", "ICU");
    ward.registerStation("GUID-B", "ICU");
    ward.recordVersion("7001", "2.4.1", "HLV - [A]");
    EXPECT_EQ(pinsOf(1), "7001") << "registered is not listening";
    ward.recordVersion("7002", "2.4.1", "HLV - [B]");
    EXPECT_EQ(pinsOf(2), "7001,7009") << "named PINs stay as written";

    const auto system = rig.apply(steps[3]);
    ASSERT_EQ(system.size(), 1);
    const auto f = readFields(system[0].header("f"), 39);
    // A system alarm uses the same listener rule, now giving both PINs, and its id field holds the
    // bed name rather than the id written in the step.
    EXPECT_EQ(f[1], "7001,7002");
    EXPECT_EQ(f[3], "SYS-NET");
    EXPECT_EQ(f[38], "SYS-NET");
    const auto closed = rig.apply(steps[4]);
    ASSERT_EQ(closed.size(), 1);
    // Closing gives a type 7 message with code 5, addressed to the same listeners.
    EXPECT_EQ(readFields(closed[0].header("f"), 4), (QStringList{"7", "7001,7002", "SYS-NET", "5"}));
    EXPECT_EQ(closed[0].header("alert"), "SYS-NET");
}

// Stations that must all see a step start the scenario's clock: it waits for
// the versions of that many different PINs (a station sends its version once
// it listens), not for any request nor for one PIN twice.
TEST(WardScenario, ClockWaitsUntilEnoughStationsListen)
{
    WardState ward(WardOptions{.beds = 3});
    WardServer server(ward, {});
    WardRunOptions run;
    run.mode = WardRunOptions::Mode::Scripted;
    run.scenario = parseScenario(QStringLiteral("0 alarm bed=BED01 kind=spo2_low id=W1\n"));
    // The scenario waits for two different PINs to send their version.
    run.scenarioAfterStations = 2;
    QStringList sent;
    // The first callback records the "f" header of every message sent; the second callback is
    // ignored.
    WardRunner runner(
        server, run, [&](const WardMessage &m) { sent << m.header(QStringLiteral("f")); }, [](const QString &) {});
    runner.start();
    const auto request = [&](const char *key, const char *value, const char *pin) {
        runner.onRequest({{QString::fromLatin1(key), QString::fromLatin1(value)},
                          {QStringLiteral("pager"), QString::fromLatin1(pin)}},
                         QStringLiteral("echo"));
    };
    const auto alarms = [&] { return sent.filter(QStringLiteral("W1")).size(); };
    request("vers", "2.4.1", "7001");
    // A repeated version from 7001, and an echo from 7002, must not start the clock.
    request("vers", "2.4.1", "7001");
    request("datereceive", "1", "7002");
    EXPECT_EQ(alarms(), 0);
    request("vers", "2.4.1", "7002");
    // The second distinct PIN starts the scenario, and its step at time 0 is sent before onRequest
    // returns.
    EXPECT_EQ(alarms(), 1);
    request("vers", "2.4.1", "7003");
    EXPECT_EQ(alarms(), 1) << "the scenario runs once";
    runner.stop();
}

TEST(WardScenario, StormStampsRoundTripThroughGuidAndAlarmId)
{
    // A stamp is a sequence number, 42, plus a second value; the guid and the alarm id must each
    // parse back to both.
    const StormStamp s{42, 1765587600123};
    EXPECT_EQ(parseStormStamp(stormGuid(s)), s);
    EXPECT_EQ(parseStormStamp(stormAlarmId(s)), s);
    // Empty text, missing or non-numeric parts, too many parts and a plain alarm id are all
    // rejected.
    for (const char *bad : {"", "STORM-1", "STORM-x-1", "S1T", "A17", "STORM-1-2-3"})
        EXPECT_FALSE(parseStormStamp(QString::fromLatin1(bad)).has_value()) << bad;

    WardState ward(WardOptions{.beds = 4});
    WardServer server(ward, {});
    const WardMessage m = server.stormAlarm(s);
    const auto f = readFields(m.header("f"), 39);
    EXPECT_EQ(parseStormStamp(f[2]), s);
    EXPECT_EQ(parseStormStamp(f[38]), s);
    // The bed is picked by sequence modulo bed count: 42 % 4 = 2.
    EXPECT_EQ(f[3], ward.beds()[42 % 4].name);

    // A scenario's storms: stamped in one sequence, on the bed named or spread.
    ScenarioControl control;
    const auto steps = parseScenario(QStringLiteral("0 storm count=3 bed=BED02\n"
                                                    "1 storm count=2\n"
                                                    "2 storm count=1 bed=BED09\n"));
    QStringList stamped;
    // The sequence continues across steps through the shared control. The first step stamps 1 to 3
    // on BED02, and the second spreads 4 and 5 to beds 4 % 4 = 0 and 5 % 4 = 1.
    for (int i = 0; i < 2; ++i)
        for (const WardMessage &alarm : server.applyStep(steps[i], &control)) {
            const auto g = readFields(alarm.header("f"), 4);
            // value_or turns an unparsable guid into sequence 0, so the list comparison fails
            // visibly instead of throwing.
            stamped << QString::number(parseStormStamp(g[2]).value_or(StormStamp{}).sequence) + u'@' + g[3];
        }
    EXPECT_EQ(stamped,
              (QStringList{"1@BED02", "2@BED02", "3@BED02", "4@" + ward.beds()[0].name, "5@" + ward.beds()[1].name}));
    // BED09 does not exist in a four-bed ward.
    EXPECT_THROW(server.applyStep(steps[2], &control), ScenarioError) << "no such bed";
}

TEST(WardScenario, ShippedScenariosRunOnTheDefaultWard)
{
    // WARDSIM_SCENARIO_DIR is given by the build; an empty directory fails the test.
    const QDir dir(QStringLiteral(WARDSIM_SCENARIO_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.scenario")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        // Each file gets a fresh ward, server and control, so no state carries over between files.
        WardState ward{WardOptions{}};
        WardServer server(ward, {});
        ScenarioControl control;
        for (const ScenarioStep &step : loadScenario(dir.filePath(name)))
            EXPECT_NO_THROW(server.applyStep(step, &control)) << name.toStdString() << " line " << step.line;
        // The control's end flag is set only when the file's steps include an end step.
        EXPECT_TRUE(control.end) << name.toStdString() << " ends with 'end'";
    }
}
