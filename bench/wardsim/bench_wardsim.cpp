// bench_wardsim: what the simulator costs and how well a storm keeps its
// pace on the real broker. Prints "name: value" lines.
//   message building next to the transport's own frame serialisation;
//   a stamped storm received by a separate subscriber: rate, losses, latency.
#include "broker/BrokerAddress.h"
#include "wardsim/WardBroker.h"
#include "wardsim/WardRunner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using halvora::test::brokerHost;
using halvora::test::brokerPort;

void print(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
}

void benchBuilding()
{
    // A ward of 101 beds with default server options; the bed list timed below is built from these
    // beds.
    WardState ward(WardOptions{.beds = 101});
    WardServer server(ward, {});
    constexpr int n = 20000;
    QElapsedTimer t;
    t.start();
    qsizetype sink = 0;
    for (int i = 0; i < n; ++i)
        sink += server.stormAlarm({quint64(i + 1), 1}).header(QStringLiteral("f")).size();
    const double buildNs = double(t.nsecsElapsed()) / n;

    // Baseline: turning an equally large message into frame text.
    const WardMessage sample = server.stormAlarm({1, 1});
    t.restart();
    for (int i = 0; i < n; ++i) {
        auto frame = StompUtils::NewFrame();
        frame->SetCommand(QStringLiteral("SEND"));
        frame->Headers()->Add(QStringLiteral("destination"), sample.destination);
        for (const auto &kv : sample.headers)
            frame->Headers()->Add(kv.first, kv.second);
        sink += frame->Output().size();
    }
    const double frameNs = double(t.nsecsElapsed()) / n;
    print("storm_alarm_build_ns", buildNs);
    print("baseline_frame_output_ns", frameNs);
    // A ratio below 1 means building a storm alarm costs less than serialising a frame with the
    // same headers.
    print("build_to_output_ratio", buildNs / frameNs);

    t.restart();
    for (int i = 0; i < 200; ++i)
        sink += WardMessages::bedList({}, ward.beds(), QStringLiteral("1"), QStringLiteral("ICU")).headers.size();
    // The total over 200 builds, given in microseconds per build.
    print("bed_list_101_beds_build_us", double(t.nsecsElapsed()) / 200 / 1000);
    if (sink == 0)
        std::puts("unexpected: nothing built");
}

void benchStorm(int perSecond, int seconds)
{
    WardServerOptions options;
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    // A UUID tag gives each run topics of its own, so one run's storm never reaches another run's
    // subscriber.
    options.destinations.alarm = QStringLiteral("/topic/bench.alarm.") + tag;
    options.destinations.echo = QStringLiteral("/topic/bench.echo.") + tag;
    WardState ward(WardOptions{.beds = 24});
    WardServer server(ward, options);
    WardBroker::Settings settings;
    settings.host = brokerHost();
    settings.port = brokerPort();

    // The receiver has a thread and session of its own, like a station's listener.
    std::vector<qint64> latencies;
    enum ReceiverState { Starting, Ready, Failed };
    // Before join(), only this atomic is read across threads; latencies are read only after
    // join(), and failure only after a Failed store.
    std::atomic<ReceiverState> state{Starting};
    QString failure;
    const int total = perSecond * seconds;
    std::thread receiver([&] {
        try {
            auto session = StompUtils::NewStomp(
                settings.host, settings.port, {}, settings.login, settings.passcode, STOMP_Version_1_0);
            auto headers = StompUtils::NewHeaders();
            headers->Add(QStringLiteral("receipt"), QStringLiteral("bench"));
            session->Subscribe(options.destinations.alarm, amAuto, headers);
            QElapsedTimer waited;
            waited.start();
            // Receipt() is polled in a loop bounded by the 10-second check, rather than one long
            // wait.
            while (!session->Receipt(QStringLiteral("bench"))) {
                if (waited.elapsed() > 10000)
                    throw EStomp(QStringLiteral("no receipt for the subscription within 10 s"));
            }
            // Ready is set only once the subscription is confirmed, so the storm below starts
            // after it.
            state = Ready;
            StompFramePtr frame;
            // The loop ends when total alarms have arrived or when three seconds pass with none,
            // so a loss ends the run three seconds after the last alarm.
            while (int(latencies.size()) < total && session->Receive(frame, 3000)) {
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                const QString guid = frame->Headers()->Value(QStringLiteral("f")).section(QLatin1Char('|'), 2, 2);
                // Latency is the receive time minus the send time carried in the stamp, both
                // wall-clock milliseconds on this machine. Frames without a valid stamp are
                // skipped and count as lost.
                if (const auto stamp = parseStormStamp(guid))
                    latencies.push_back(now - stamp->sentMs);
            }
        } catch (const EStomp &e) {
            failure = e.Message(); // published by the store below
            state = Failed;
        }
    });
    // The receiver bounds its own waits (connect, handshake, receipt); this
    // one only guards against it hanging anyway.
    QElapsedTimer started;
    started.start();
    while (state == Starting && started.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (state == Starting) {
        // The receiver still uses this frame's variables: leave at once.
        std::puts("storm: receiver not subscribed within 60 s");
        std::fflush(stdout);
        std::_Exit(1);
    }
    if (state == Failed) {
        receiver.join();
        throw EStomp(failure);
    }

    WardRunOptions run;
    run.mode = WardRunOptions::Mode::Storm;
    // A one-hour keepalive interval, far longer than the run.
    run.keepAliveMs = 3600000;
    run.stormPerSecond = perSecond;
    run.stormSeconds = seconds;
    std::unique_ptr<WardBroker> link;
    // The runner's send callback uses link, which is created just after; it must exist before
    // runner.start().
    WardRunner runner(
        server, run, [&](const WardMessage &m) { link->send(m); }, [](const QString &) {});
    link = std::make_unique<WardBroker>(
        settings,
        options.destinations.echo,
        [](const QList<QPair<QString, QString>> &, const QString &) {},
        [](const QString &) {});
    link->open();
    QElapsedTimer sendTime;
    // The event loop runs until the runner reports finished.
    QObject::connect(&runner, &WardRunner::finished, [&] { QCoreApplication::quit(); });
    sendTime.start();
    runner.start();
    QCoreApplication::exec();
    // The time taken to finish sending; receiving may go on after it until receiver.join().
    const double sentMs = double(sendTime.elapsed());
    // Joining waits until the receiver has every alarm or has seen three quiet seconds.
    receiver.join();
    runner.stop();
    link->close();

    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        // Nearest rank, rounded down; p 1.0 is the maximum, and -1 marks an empty sample.
        return latencies.empty() ? -1.0 : double(latencies[size_t(p * double(latencies.size() - 1))]);
    };
    std::printf("storm_requested_per_s: %d\n", perSecond);
    // For example, 1000 alarms sent in 2100 ms print 476.190 per second.
    print("storm_sent_per_s", total / (sentMs / 1000.0));
    std::printf("storm_received: %zu\n", latencies.size());
    // Any alarm not received with a valid stamp counts as lost.
    std::printf("storm_lost: %d\n", total - int(latencies.size()));
    print("storm_latency_p50_ms", pct(0.5));
    print("storm_latency_p99_ms", pct(0.99));
    print("storm_latency_max_ms", pct(1.0));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchBuilding();
    try {
        // Two storms, 500 and then 2000 per second, each lasting two seconds, run in turn on the
        // same application.
        benchStorm(500, 2);
        benchStorm(2000, 2);
    } catch (const EStomp &e) {
        std::printf("storm: broker not reachable (%s)\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
