// The simulator on the real broker, seen from a station-side peer.
#include "FieldReader.h"
#include "WardPeer.h"
#include "wardsim/WardBroker.h"
#include "wardsim/WardRunner.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>

using wardtest::nextField;
using wardtest::readFields;

namespace {

// Each destination gets its own tag from uniqueDestination, so each rig has destinations of its
// own on the shared broker.
WardDestinations uniqueDestinations()
{
    using halvora::test::uniqueDestination;
    WardDestinations d;
    d.installation = uniqueDestination(QStringLiteral("install"));
    d.echo = uniqueDestination(QStringLiteral("echo"));
    d.alarm = uniqueDestination(QStringLiteral("alarm"));
    d.bed = uniqueDestination(QStringLiteral("bed"));
    d.device = uniqueDestination(QStringLiteral("dev"));
    d.deviceDetail = uniqueDestination(QStringLiteral("devDet"));
    d.alarmList = uniqueDestination(QStringLiteral("al"));
    d.pumpsList = uniqueDestination(QStringLiteral("pumpslist"));
    return d;
}

// The simulator wired as the program wires it, on its own destinations.
struct SimRig {
    // Members are built in declaration order: state, server, runner, broker. The runner's send
    // callback calls a broker that is built after it, so nothing may be sent before the
    // constructor body opens the broker. The broker listens on the echo destination and hands each
    // request's headers and body to runner.onRequest. The text passed to the remaining callbacks
    // is dropped.
    explicit SimRig(WardRunOptions run = quiet())
        : state(WardOptions{.beds = 8}), server(state, serverOptions()),
          runner(
              server, std::move(run), [this](const WardMessage &m) { broker.send(m); }, [](const QString &) {}),
          broker(
              settings(), server.options().destinations.echo,
              [this](const QList<QPair<QString, QString>> &h, const QString &b) { runner.onRequest(h, b); },
              [](const QString &) {})
    {
        broker.open();
    }
    // Runs before any member is destroyed, so the runner stops while the broker it sends through
    // still exists.
    ~SimRig() { runner.stop(); }

    // Quiet mode with a short 250 ms keep-alive, so the cadence test sees several within seconds.
    static WardRunOptions quiet()
    {
        WardRunOptions o;
        o.mode = WardRunOptions::Mode::Quiet;
        o.keepAliveMs = 250;
        return o;
    }
    // Only the destinations differ from the defaults.
    static WardServerOptions serverOptions()
    {
        WardServerOptions o;
        o.destinations = uniqueDestinations();
        return o;
    }
    static WardBroker::Settings settings()
    {
        WardBroker::Settings s;
        s.host = halvora::test::brokerHost();
        s.port = halvora::test::brokerPort();
        return s;
    }
    const WardDestinations &dest() const { return server.options().destinations; }
    void publish(const QList<WardMessage> &messages)
    {
        for (const auto &m : messages)
            broker.send(m);
    }

    WardState state;
    WardServer server;
    WardRunner runner;
    WardBroker broker;
};

// A null frame, as returned on a timeout, yields an empty string, so the fields read from it come
// out empty.
QString fOf(const StompFramePtr &frame)
{
    return frame ? frame->Headers()->Value(QStringLiteral("f")) : QString();
}
// Builds a predicate on the f header. A prefix such as "0|" selects frames by the type in their
// leading field.
auto startsWith(const char *prefix)
{
    return [p = QString::fromLatin1(prefix)](const QString &f) { return f.startsWith(p); };
}

// A value distinct from the keep-alive's f, used to see where keep-alives fall relative to a frame
// sent at a known moment.
const QString MarkerF = QStringLiteral("test-marker");
bool isMarker(const QString &f)
{
    return f == MarkerF;
}
WardMessage Marker(const QString &destination)
{
    WardMessage m;
    m.destination = destination;
    m.add(QStringLiteral("f"), MarkerF);
    return m;
}

} // namespace

TEST(WardsimBroker, RegistrationAnswersOnTheInstallationTopic)
{
    SimRig sim;
    WardPeer peer;
    peer.subscribe(sim.dest().installation);

    // Requests go to the echo destination, while answers come back on the installation topic: type
    // "10" carries the departments and type "11" the PIN.
    peer.request(sim.dest().echo, {{"ip", "1"}, {"mac", "STATION-GUID-1"}});
    const auto deps = readFields(fOf(peer.next(sim.dest().installation)), 4);
    EXPECT_EQ(deps[0], "10");
    EXPECT_EQ(deps[2], "ICU,CARDIO,SURGERY");

    // The GUID is unchanged, so the third request must return this same PIN.
    peer.request(sim.dest().echo, {{"ip", "2"}, {"mac", "STATION-GUID-1"}, {"dep", "ICU"}});
    const auto pin = readFields(fOf(peer.next(sim.dest().installation)), 3);
    EXPECT_EQ(pin[0], "11");
    EXPECT_FALSE(pin[2].isEmpty());

    peer.request(sim.dest().echo, {{"ip", "2"}, {"mac", "STATION-GUID-1"}, {"dep", "ICU"}});
    EXPECT_EQ(readFields(fOf(peer.next(sim.dest().installation)), 3)[2], pin[2]) << "the same station keeps its PIN";
}

TEST(WardsimBroker, BedListCarriesTheFieldsTheStationReads)
{
    SimRig sim;
    WardPeer peer;
    peer.subscribe(sim.dest().bed);
    peer.request(sim.dest().echo, {{"bed", "1"}, {"dep", "ICU"}, {"showAllBed", "1"}});
    const StompFramePtr frame = peer.next(sim.dest().bed);
    ASSERT_TRUE(frame);
    // Field 4 is the bed count, eight for this rig's ward.
    EXPECT_EQ(readFields(fOf(frame), 5)[4], "8");
    for (int i = 0; i < 8; ++i) {
        const WardBed &bed = sim.state.beds()[i];
        // Each bed item reached the station as its own header, bed0 to bed7.
        const auto item = readFields(frame->Headers()->Value(QStringLiteral("bed%1").arg(i)), 16);
        EXPECT_EQ(item[0], bed.id);
        EXPECT_EQ(item[1], bed.name);
        EXPECT_EQ(item[4], bed.patient.firstName);
        EXPECT_EQ(item[5], bed.patient.lastName);
        EXPECT_EQ(item[12], bed.patient.id);
        EXPECT_EQ(item[15].toInt(), bed.summaryStatus());
    }
}

TEST(WardsimBroker, PatientSaveShowsInTheNextBedList)
{
    SimRig sim;
    WardPeer peer;
    peer.subscribe(sim.dest().bed);
    const QString bedName = sim.state.beds()[3].name;
    peer.request(sim.dest().echo,
                 {{"ch", "11"},
                  {"pager", "7001"},
                  {"bedname", bedName},
                  {"patientname", QString::fromUtf8("Nicolò")},
                  {"patientsurname", "Ferrante"},
                  {"patientid", "PT-777"},
                  {"patientnotes", "Latex allergy"},
                  {"patientmsgex", ""},
                  {"patientapplastupd", "hlv"}});
    // Nothing waits between the save and this request, so the check relies on the two requests
    // being handled in the order they were sent.
    peer.request(sim.dest().echo, {{"bed", "1"}, {"dep", "ICU"}, {"showAllBed", "1"}});
    const StompFramePtr frame = peer.next(sim.dest().bed);
    ASSERT_TRUE(frame);
    const auto item = readFields(frame->Headers()->Value(QStringLiteral("bed3")), 14);
    EXPECT_EQ(item[1], bedName);
    EXPECT_EQ(item[4], QString::fromUtf8("Nicolò"));
    EXPECT_EQ(item[5], "Ferrante");
    EXPECT_EQ(item[12], "PT-777");
    EXPECT_EQ(item[13], "Latex allergy");
}

TEST(WardsimBroker, KeepAliveKeepsItsCadenceAndPauses)
{
    SimRig sim;
    WardPeer peer;
    peer.subscribe(sim.dest().alarm);
    // Keep-alives only flow once the runner is started.
    sim.runner.start();
    const QString keepAlive = QString::fromLatin1(WardMessages::KeepAliveF);
    const auto isKeepAlive = [&](const QString &f) { return f == keepAlive; };

    // A busy machine only delays keep-alives: they must keep coming, and
    // never faster than every 250 ms (less the timer's 5 % leeway), however
    // many late ones arrive together.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(peer.next(sim.dest().alarm, isKeepAlive, 10000)) << "keep-alive " << i;
    // At a 250 ms cadence, 2000 ms holds 8 keep-alives, and 13 caps a burst of late ones.
    EXPECT_LE(peer.count(sim.dest().alarm, keepAlive, 2000), 13);

    // A marker sent through the same connection after the pause arrives
    // after every keep-alive sent before it.
    sim.runner.pauseKeepAlive();
    sim.publish({Marker(sim.dest().alarm)});
    ASSERT_TRUE(peer.next(sim.dest().alarm, isMarker, 10000));
    // No keep-alive may show up in the 1200 ms after the marker while paused.
    EXPECT_EQ(peer.count(sim.dest().alarm, keepAlive, 1200), 0);

    sim.runner.resumeKeepAlive();
    sim.publish({Marker(sim.dest().alarm)});
    // The first frame matching either predicate must be the keep-alive sent on resume.
    const StompFramePtr first = peer.next(
        sim.dest().alarm, [&](const QString &f) { return isKeepAlive(f) || isMarker(f); }, 10000);
    EXPECT_EQ(fOf(first), keepAlive) << "resuming sends one at once, before anything sent after it";
}

TEST(WardsimBroker, TakeInChargeRoundTrip)
{
    SimRig sim;
    WardPeer peer;
    peer.subscribe(sim.dest().alarm);
    sim.publish(sim.server.raiseAlarm(QStringLiteral("spo2_low"), sim.state.beds()[0].name));
    const auto alarm = readFields(fOf(peer.next(sim.dest().alarm, startsWith("0|"))), 39);
    ASSERT_EQ(alarm[0], "0");

    peer.request(sim.dest().echo, {{"ch", "1"}, {"guid", alarm[2]}, {"pager", "7001"}});
    QString charge = readFields(fOf(peer.next(sim.dest().alarm, startsWith("1|"))), 4)[3];
    EXPECT_EQ(nextField(charge, '^'), alarm[38]);
    nextField(charge, '^');
    EXPECT_EQ(nextField(charge, '^'), "7001");

    // The technical confirmation is recorded for the station.
    peer.request(sim.dest().echo,
                 {{"datereceive", WardState::now()},
                  {"guid", alarm[2]},
                  {"pager", "7001"},
                  {"sec", "5"},
                  {"bat", "90"},
                  {"opz", ""}},
                 QStringLiteral("alarm"));
    for (int i = 0; i < 100 && !sim.state.station(QStringLiteral("7001")); ++i)
        peer.pump(20);
    ASSERT_NE(sim.state.station(QStringLiteral("7001")), nullptr);
    EXPECT_EQ(sim.state.station(QStringLiteral("7001"))->confirmations, QStringList{alarm[2]});
}

TEST(WardsimBroker, HelpMeAndCodeBlueRoundTrips)
{
    SimRig sim;
    WardPeer peer;
    peer.subscribe(sim.dest().alarm);
    const WardBed &bed = sim.state.beds()[2];
    sim.publish(sim.server.raiseAlarm(QStringLiteral("hr_high"), bed.name));
    const QString alarmGuid = readFields(fOf(peer.next(sim.dest().alarm, startsWith("0|"))), 3)[2];

    peer.request(sim.dest().echo, {{"guid", alarmGuid}, {"hl", "1"}, {"pager", "7001"}});
    const auto help = readFields(fOf(peer.next(sim.dest().alarm, startsWith("3|"))), 4);
    EXPECT_EQ(help[2], "7001,Station 7001");
    QString record = help[3];
    const QString callGuid = nextField(record, '^');
    nextField(record, '^');
    EXPECT_EQ(nextField(record, '^'), bed.name);

    peer.request(sim.dest().echo, {{"guid", callGuid}, {"chhl", "1"}, {"pager", "7002"}});
    const QString inCharge = fOf(peer.next(sim.dest().alarm, startsWith("1|")));
    EXPECT_TRUE(inCharge.contains("help_me"));
    EXPECT_TRUE(inCharge.contains(callGuid + "^7002,"));

    peer.request(sim.dest().echo, {{"hl", "2"}, {"pager", "7001"}, {"bedid", bed.id}});
    QString blue = readFields(fOf(peer.next(sim.dest().alarm, startsWith("14|"))), 4)[3];
    nextField(blue, '^');
    nextField(blue, '^');
    EXPECT_EQ(nextField(blue, '^'), bed.name);
}

TEST(WardsimBroker, StormAlarmsCarryStampsForLatencyAndLoss)
{
    WardRunOptions storm = SimRig::quiet();
    storm.mode = WardRunOptions::Mode::Storm;
    // A 60-second keep-alive keeps keep-alives out of the one-second run.
    storm.keepAliveMs = 60000;
    // 200 per second for one second gives 200 alarms, numbered 1 to 200.
    storm.stormPerSecond = 200;
    storm.stormSeconds = 1;
    SimRig sim(storm);
    WardPeer peer;
    peer.subscribe(sim.dest().alarm);
    sim.runner.start();

    QSet<quint64> seen;
    qint64 worstLatency = 0;
    while (seen.size() < 200) {
        // The loop ends once 200 distinct sequences are seen, or when no alarm arrives for 3
        // seconds.
        const StompFramePtr frame = peer.next(sim.dest().alarm, startsWith("0|"), 3000);
        if (!frame)
            break;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const auto f = readFields(fOf(frame), 39);
        // The stamp is read from the GUID (field 2) and must match the stamp in the id (field 38).
        // Its send time comes from the same clock as now, so the latency cannot be negative.
        const auto byGuid = parseStormStamp(f[2]);
        ASSERT_TRUE(byGuid.has_value()) << f[2].toStdString();
        EXPECT_EQ(parseStormStamp(f[38]), byGuid);
        EXPECT_LE(byGuid->sentMs, now);
        worstLatency = std::max(worstLatency, now - byGuid->sentMs);
        seen.insert(byGuid->sequence);
    }
    EXPECT_EQ(seen.size(), 200) << "no alarm lost";
    EXPECT_TRUE(seen.contains(1) && seen.contains(200));
    EXPECT_EQ(sim.runner.stormSent(), 200u);
    std::printf("storm: 200 alarms, worst latency %lld ms\n", static_cast<long long>(worstLatency));
}

// A ward with more open alarms than the broker takes headers in one frame:
// the list still reaches the station whole, and the simulator's session with
// it (an alarm raised afterwards arrives too).
TEST(WardsimBroker, ALongAlarmListArrivesWholeInSeveralFrames)
{
    SimRig sim;
    WardPeer peer;
    peer.subscribe(sim.dest().alarm);
    // The alarm list goes to the list destination with the station's PIN appended.
    peer.subscribe(sim.dest().alarmList + QStringLiteral("7001"));
    constexpr int kOpen = 1200;
    // 1200 alarms spread over the 8 beds, 150 each. Their messages are dropped, so they live only
    // in the server's state until the list is asked for.
    for (int i = 0; i < kOpen; ++i)
        sim.server.raiseAlarm(QStringLiteral("hr_high"), sim.state.beds()[i % 8].name);

    peer.request(sim.dest().echo, {{"al", "3"}, {"dep", "ICU"}, {"pager", "7001"}, {"showAllAl", "1"}});
    QSet<QString> listed;
    while (listed.size() < kOpen) {
        const StompFramePtr frame = peer.next(sim.dest().alarmList + QStringLiteral("7001"), 10000);
        ASSERT_TRUE(frame) << listed.size() << " of " << kOpen << " alarms listed";
        // Field 4 is the number of al headers in this frame, which may not exceed the server's
        // per-frame limit. The set gathers items from every frame until all 1200 are seen.
        const int count = readFields(fOf(frame), 5)[4].toInt();
        EXPECT_LE(count, WardServer::kAlarmsPerListFrame);
        for (int i = 0; i < count; ++i)
            listed << frame->Headers()->Value(QStringLiteral("al%1").arg(i));
    }
    EXPECT_EQ(listed.size(), kOpen);
    // An alarm raised after the list still arrives, showing the simulator's session outlived the
    // long list.
    sim.publish(sim.server.raiseAlarm(QStringLiteral("spo2_low"), sim.state.beds()[0].name, {{"id", "AFTER"}}));
    EXPECT_TRUE(peer.next(
        sim.dest().alarm, [](const QString &f) { return f.contains(QStringLiteral("AFTER")); }, 10000));
}
