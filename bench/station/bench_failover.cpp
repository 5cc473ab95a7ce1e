// The station on a network of two real brokers while they are killed in turn
// under a steady alarm storm, each figure next to a baseline of the same run.
// Prints "name: value" lines:
// - failover: kills (SIGKILL by pid) alternating between the brokers, the
//   station on its shipped settings (no periodic alarm list: only the resync
//   brings back what a move lost); each time from the kill to the station
//   resubscribed on the other broker and its resync asked for, next to the
//   time until the killed broker was gone; alarms the server sent that never
//   reached a tile; alarm rows shown twice; event-loop stall during the moves;
// - crowd: bare listener connections, one broker list each as fifty stations
//   would have, all on the broker that is killed: the spread of their first
//   retries, next to the spread of the moments they noticed the kill;
// - outages (failover_outages.cpp): the preferred broker frozen (SIGSTOP)
//   under the listeners, next to it killed: the time until every listener is
//   on the other broker; then held down while the station tries to go back
//   to it: the largest gap between alarms reaching the tiles, next to the
//   server's own largest gap between sends, and the alarms lost;
// - failed requests (failover_requests.cpp): the automatic requests failing
//   while the listeners are left alone, next to an equal window without.
//
// bench_failover [--phases crowd,failover,outages,requests] [--kills N] [--alarms-per-second N]
//                [--crowd N] [--outage-rounds N] [--return-window-seconds S] [--request-window-seconds S]
// Brokers: HALVORA_FAILOVER_PORT and the port after it (default: the test
// broker's port + 2004), started and stopped by pid through scripts/broker.
#include "failover_phases.h"

#include "broker/BrokerAddress.h"
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"
#include "station/link/ListenerConnection.h"

#include <QTest>

#include <cmath>
#include <cstdio>
#include <set>

using namespace station_harness;
using station_test::WaitFor;

namespace {

TFailoverArgs ReadArgs(const QStringList &aArgs)
{
    TFailoverArgs args;
    for (int i = 1; i + 1 < aArgs.size(); i += 2) {
        const QString &name = aArgs[i];
        const int value = std::max(0, aArgs[i + 1].toInt());
        if (name == u"--phases") {
            const QStringList phases = aArgs[i + 1].split(u',');
            args.Phases = {phases.begin(), phases.end()};
        } else if (name == u"--kills") {
            args.Kills = std::max(1, value);
        } else if (name == u"--alarms-per-second") {
            args.AlarmsPerSecond = std::max(1, value);
        } else if (name == u"--crowd") {
            args.Crowd = std::max(1, value);
        } else if (name == u"--outage-rounds") {
            args.OutageRounds = value;
        } else if (name == u"--return-window-seconds") {
            args.ReturnWindowSeconds = value;
        } else if (name == u"--request-window-seconds") {
            args.RequestWindowSeconds = std::max(1, value);
        }
    }
    return args;
}

void Failover(const TPair &aPair, const TFailoverArgs &aArgs)
{
    TStationOptions options;
    options.Host = aPair.List();
    options.BrokerPort = aPair.A;
    options.Pin = QStringLiteral("7001");
    options.Beds = 12;
    TStationFolder folder(options);
    TWardsim sim(folder.WardsimDestinations() + QStringList{"--host",
                                                            aPair.List(),
                                                            "--keepalive-ms",
                                                            "1000",
                                                            "--storm",
                                                            QString::number(aArgs.AlarmsPerSecond),
                                                            "--storm-seconds",
                                                            "3600"},
                 aPair.A);
    if (!sim.WaitListening())
        return Print("failover_recovered", -1);

    std::set<quint64> handed;
    TProbeTile::THanded onHanded = [&](int, quint64 aSequence) { handed.insert(aSequence); };
    TProbeTile::TTaken onTaken;
    TMainFormServices services;
    services.BrokerReturnMs = 24LL * 3600 * 1000; // the kills alone move it
    services.MakeTiles = [&](const TTileFactoryContext &aContext) {
        std::vector<TCreatedTile> created = BedTilesInGridOrder(aContext);
        for (size_t i = 0; i < created.size(); ++i)
            created[i].Tile = std::make_unique<TProbeTile>(std::move(created[i].Tile), int(i), onHanded, onTaken);
        return created;
    };
    RecordingPrompts prompts;
    TStation station(folder, prompts, std::move(services));
    TMainForm &form = station.Form();
    form.show();
    if (!WaitFor([&] { return form.Registered() && form.ListenersRunning(); }, 30000))
        return Print("failover_recovered", -1);
    QTest::qWait(3000);

    std::vector<double> recovery;
    std::vector<double> killOnly;
    int shownTwice = 0;
    TStallSampler stall;
    for (int kill = 0; kill < aArgs.Kills; ++kill) {
        const int victim = form.BrokerInUse() == aPair.Address(aPair.A) ? aPair.A : aPair.B;
        const int resyncs = form.Resyncs();
        stall.Start();
        const qint64 start = NowNs();
        if (!KillBroker(victim))
            break;
        killOnly.push_back(double(NowNs() - start) / 1e9);
        if (WaitFor(
                [&] { return form.BrokerInUse() == aPair.Address(aPair.Other(victim)) && form.Resyncs() > resyncs; },
                30000))
            recovery.push_back(double(NowNs() - start) / 1e9);
        QTest::qWait(1500); // the resync's answers
        stall.Stop();
        for (IStationTile *tile : form.Tiles()) {
            std::set<QString> ids;
            for (int row = 0; row < tile->AlarmCount(); ++row)
                if (const TStompNotificationAlarmMessage *record = tile->AlarmRecord(row))
                    shownTwice += ids.insert(record->AlarmId()).second ? 0 : 1;
        }
        if (!aPair.Restart(victim))
            break;
        QTest::qWait(2000); // the network joined again
    }
    QTest::qWait(2000);
    // What the server sent, but for the last two seconds still on their way.
    std::set<quint64> sent;
    const qint64 cutMs = QDateTime::currentMSecsSinceEpoch() - 2000;
    for (const QString &line : LinesWith(sim.Log(), QStringLiteral("|STORM-"))) {
        const QString guid = line.section(u'|', 2, 2);
        if (const auto sequence = StampSequence(guid); sequence && LogLineTime(line) < cutMs)
            sent.insert(*sequence);
    }
    const auto lost =
        std::count_if(sent.begin(), sent.end(), [&](quint64 aSequence) { return !handed.contains(aSequence); });

    Print("failover_kills", aArgs.Kills);
    Print("failover_recovered", double(recovery.size()));
    Print("failover_p50_s", Percentile(recovery, 0.5));
    Print("failover_p99_s", Percentile(recovery, 0.99));
    Print("failover_max_s", Percentile(recovery, 1.0));
    Print("baseline_broker_gone_p50_s", Percentile(killOnly, 0.5));
    Print("alarms_sent", double(sent.size()));
    Print("lost_after_resync", double(lost));
    Print("shown_twice", shownTwice);
    Print("ui_stall_p99_ms", stall.P99Ms());
    Print("ui_stall_max_ms", stall.MaxMs());
}

// Fifty stations' worth of bare listeners on A, each with its own broker list.
void Crowd(const TPair &aPair, int aCount)
{
    struct TSeen {
        qint64 FailedNs = 0;
        qint64 RetryNs = 0;
    };
    std::vector<TSeen> seen(static_cast<size_t>(aCount));
    std::vector<std::unique_ptr<TListenerConnection>> crowd;
    int subscribed = 0;
    const std::vector<TBrokerAddress> list{{QStringLiteral("127.0.0.1"), aPair.A},
                                           {QStringLiteral("127.0.0.1"), aPair.B}};
    for (int i = 0; i < aCount; ++i) {
        TListenerEndpoint endpoint{QString(),
                                   0,
                                   QStringLiteral("guest"),
                                   QStringLiteral("guest"),
                                   halvora::test::uniqueDestination(QStringLiteral("crowd")),
                                   kStompDefaultMaxFrameBytes,
                                   std::make_shared<TBrokerChoice>(list)};
        TListenerEvents events{
            [](const StompFramePtr &, const QDateTime &) {},
            [&, i](TListenerReport aReport, const QString &) {
                TSeen &s = seen[size_t(i)];
                if (aReport == TListenerReport::Subscribed)
                    ++subscribed;
                else if (aReport == TListenerReport::ReceiveFailed && s.FailedNs == 0)
                    s.FailedNs = NowNs();
                else if (s.FailedNs != 0 && s.RetryNs == 0 &&
                         (aReport == TListenerReport::Resubscribed || aReport == TListenerReport::ResubscribeFailed))
                    s.RetryNs = NowNs();
            },
            {}};
        crowd.push_back(std::make_unique<TListenerConnection>(endpoint, events));
    }
    if (!WaitFor([&] { return subscribed == aCount; }, 30000))
        return Print("crowd_first_retry_spread_ms", -1);
    KillBroker(aPair.A);
    WaitFor([&] { return std::all_of(seen.begin(), seen.end(), [](const TSeen &s) { return s.RetryNs != 0; }); },
            20000);
    std::vector<double> failed;
    std::vector<double> retried;
    for (const TSeen &s : seen)
        if (s.RetryNs != 0) {
            failed.push_back(double(s.FailedNs) / 1e6);
            retried.push_back(double(s.RetryNs) / 1e6);
        }
    const auto spread = [](const std::vector<double> &aValues) {
        return aValues.empty() ? -1.0
                               : *std::max_element(aValues.begin(), aValues.end()) -
                                     *std::min_element(aValues.begin(), aValues.end());
    };
    const auto stddev = [](const std::vector<double> &aValues) {
        if (aValues.empty())
            return -1.0;
        double mean = 0;
        for (double v : aValues)
            mean += v / double(aValues.size());
        double sum = 0;
        for (double v : aValues)
            sum += (v - mean) * (v - mean);
        return std::sqrt(sum / double(aValues.size()));
    };
    Print("crowd_connections", double(retried.size()));
    Print("crowd_first_retry_spread_ms", spread(retried));
    Print("crowd_first_retry_stddev_ms", stddev(retried));
    Print("baseline_crowd_kill_seen_spread_ms", spread(failed));
    Print("baseline_crowd_kill_seen_stddev_ms", stddev(failed));
    for (auto &connection : crowd)
        connection->Stop();
    crowd.clear();
    aPair.Restart(aPair.A);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const TFailoverArgs args = ReadArgs(app.arguments());
    TPair pair;
    pair.A = qEnvironmentVariableIntValue("HALVORA_FAILOVER_PORT") > 0
                 ? qEnvironmentVariableIntValue("HALVORA_FAILOVER_PORT")
                 : halvora::test::brokerPort() + 2004;
    pair.B = pair.A + 1;
    if (!pair.Start()) {
        std::fprintf(stderr, "bench_failover: the pair of brokers did not start\n");
        return 1;
    }
    if (args.Phases.contains(QStringLiteral("crowd")))
        Crowd(pair, args.Crowd);
    if (args.Phases.contains(QStringLiteral("failover")))
        Failover(pair, args);
    if (args.Phases.contains(QStringLiteral("outages")))
        Outages(pair, args);
    if (args.Phases.contains(QStringLiteral("requests")))
        FailedRequests(pair, args);
    pair.Stop();
    return 0;
}
