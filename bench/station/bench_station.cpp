// Prints "name: value" lines about the station as a whole, each next to a
// baseline measured in the same run:
// - the event loop's stall (lateness of a 10 ms timer) with the broker
//   healthy, with the broker stopped under a registered station, and with a
//   peer on the broker port that accepts and never answers;
// - the time from creating the station (101 beds) to its listeners running,
//   next to one bare registration request;
// - the CPU the connected, idle station uses, next to an idle event loop;
// - broker restarts under a running station: how many found every listener
//   resubscribed, and how long that took.
//
// bench_station [seconds per stall run, default 60] [broker restarts, default 20]
// Broker: HALVORA_BROKER_HOST / HALVORA_BROKER_PORT; a private broker is
// started on that port + 2000 (HALVORA_BENCH_PRIVATE_PORT) for the runs that
// stop it.
#include "e2e_probe.h"

#include "bedview/markup/THTMListBox.h"
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"
#include "station/views/StationAlarmList.h"
#include "station/views/WardGrid.h"

#include "broker/BrokerAddress.h"
#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace station_harness;
using station_test::WaitFor;

namespace {

// The event loop alone for aMs, without polling.
void RunFor(int aMs)
{
    QEventLoop loop;
    QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Stall {
    double MaxMs = 0;
    double P99Ms = 0;
};

// Lateness of a 10 ms timer over aSeconds of event loop.
Stall SampleStall(int aSeconds)
{
    std::vector<double> lateness;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(std::max(0.0, double(now - last) / 1e6 - 10.0));
        last = now;
    });
    tick.start();
    RunFor(aSeconds * 1000);
    tick.stop();
    Stall stall;
    if (lateness.empty())
        return stall;
    std::sort(lateness.begin(), lateness.end());
    stall.MaxMs = lateness.back();
    stall.P99Ms = lateness[size_t(double(lateness.size() - 1) * 0.99)];
    return stall;
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU of this process over aSeconds of event loop, in percent of one core.
double CpuPercent(int aSeconds)
{
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunFor(aSeconds * 1000);
    return 100.0 * (CpuSeconds() - cpu) / (double(wall.elapsed()) / 1000.0);
}

// Accepts connections on 127.0.0.1:aPort and never answers.
class BlackHole {
public:
    explicit BlackHole(int aPort)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(aPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FBound =
            ::bind(FListen, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(FListen, 64) == 0;
        FThread = std::thread([this] {
            while (!FStop) {
                const int fd = ::accept(FListen, nullptr, nullptr);
                if (fd >= 0)
                    FAccepted.push_back(fd);
            }
        });
    }
    ~BlackHole()
    {
        FStop = true;
        ::shutdown(FListen, SHUT_RDWR);
        ::close(FListen);
        FThread.join();
        for (int fd : FAccepted)
            ::close(fd);
    }
    bool Bound() const { return FBound; }

private:
    int FListen = -1;
    bool FBound = false;
    std::atomic<bool> FStop{false};
    std::vector<int> FAccepted;
    std::thread FThread;
};

double RegistrationRequestMs(const TStationFolder &aFolder, int aPort)
{
    TStompSenderSettings settings;
    settings.Port = aPort;
    settings.Login = settings.Passcode = QStringLiteral("guest");
    QString error;
    QElapsedTimer timer;
    timer.start();
    TStompSender::SendMessage(settings,
                              halvora::test::brokerHost(),
                              aFolder.Destinations().at("ECHO_QUEUE"),
                              aFolder.Destinations().at("INSTALLATION_QUEUE"),
                              QStringLiteral("echo"),
                              TStompHeadersFactory::NewInstallationHeaders(QStringLiteral("1"), QStringLiteral("B")),
                              error,
                              3000);
    return double(timer.nsecsElapsed()) / 1e6;
}

TStationOptions Options(int aPort, int aBeds);

// The station program itself, started from a folder of its own with 101
// beds: from the process start to the version request it sends once its
// listeners run, by the simulator's clock.
double ProcessStartToRegisteredMs(int aPort)
{
    const TStationFolder folder(Options(aPort, 101));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/halvora"), folder.Executable());
    TWardsim sim(folder.WardsimDestinations() + QStringList{"--beds", "101", "--quiet"});
    if (!sim.WaitListening())
        return -1;
    QProcess station;
    station.setWorkingDirectory(folder.Path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    station.setProcessEnvironment(environment);
    station.setProcessChannelMode(QProcess::ForwardedChannels);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    station.start(folder.Executable(), {});
    QStringList version;
    WaitFor(
        [&] {
            version = LinesWith(sim.Log(), QStringLiteral("RX station version"));
            return !version.isEmpty();
        },
        30000);
    station.kill();
    station.waitForFinished(5000);
    return version.isEmpty() ? -1 : double(LogLineTime(version.first()) - started);
}

TStationOptions Options(int aPort, int aBeds)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = aPort;
    options.Beds = aBeds;
    return options;
}

// One alarm-list tick over 101 beds: nothing changed (the usual second),
// then one bed changed (entry rebuilt, list sorted, box refilled).
void AlarmListTick()
{
    THTMListBox box;
    box.resize(300, 900);
    std::vector<QString> hints(101, QStringLiteral("|Occupied|Patient|clBlack|clWhite|"));
    QStringList beds;
    for (int i = 0; i < 101; ++i)
        beds << QStringLiteral("BED%1").arg(i + 1, 3, 10, QLatin1Char('0'));
    TStationAlarmList list(
        box,
        QStringLiteral("<BODY bgcolor=\"%BGSEVERITY%\"><B>%BEDNAME%</B> %SEVERITY% %PATIENT%</BODY>"),
        40,
        [&](const QString &aBed) -> std::optional<QString> { return hints[size_t(beds.indexOf(aBed))]; });
    list.FillBedListBox(beds, QDateTime::currentDateTime());
    box.show();
    constexpr int rounds = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        list.UpdateBedListBox(true, false, QDateTime::currentDateTime());
    Print("alarm_list_tick_unchanged_us", double(timer.nsecsElapsed()) / 1e3 / rounds);
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        hints[size_t(i % 101)] = i % 2 ? QStringLiteral("|Occupied|Patient|clBlack|clWhite|")
                                       : QStringLiteral("HIGH|Occupied|Patient|clRed|clWhite|");
        list.UpdateBedListBox(true, false, QDateTime::currentDateTime());
    }
    Print("alarm_list_tick_us", double(timer.nsecsElapsed()) / 1e3 / rounds);
}

// The grid built and painted: the real tiles of 101 beds, against one bed.
void GridBuild(int aPort)
{
    for (int beds : {1, 101}) {
        const TStationFolder folder(Options(aPort, beds));
        RecordingPrompts prompts;
        QElapsedTimer timer;
        timer.start();
        TStation station(folder, prompts);
        station.Form().resize(1920, 1080);
        station.Form().show();
        station.Form().GridPanel()->show(); // shown once registered; painted here without a server
        QCoreApplication::processEvents();
        station.Form().Grid().viewport()->repaint();
        for (int slot = 0; slot < station.Form().Grid().TotalBeds(); ++slot)
            station.Form().Grid().Tile(slot)->repaint();
        QCoreApplication::processEvents();
        Print(beds == 1 ? "grid_build_1_bed_ms" : "grid_build_ms", double(timer.nsecsElapsed()) / 1e6);
        station.Destroy();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int restarts = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20;
    const int port = halvora::test::brokerPort();
    const int privatePort = qEnvironmentVariableIntValue("HALVORA_BENCH_PRIVATE_PORT") > 0
                                ? qEnvironmentVariableIntValue("HALVORA_BENCH_PRIVATE_PORT")
                                : port + 2000;

    AlarmListTick();
    GridBuild(port);
    Print("idle_loop_cpu_percent", CpuPercent(std::min(seconds, 10)));
    const Stall baseline = SampleStall(std::min(seconds, 10));
    Print("baseline_ui_stall_max_ms", baseline.MaxMs);
    Print("baseline_ui_stall_p99_ms", baseline.P99Ms);

    // Healthy: 101 beds, the live ward, the keep-alive every 3 s.
    {
        const TStationFolder folder(Options(port, 101));
        TWardsim sim(folder.WardsimDestinations() + QStringList{"--beds", "101"});
        if (!sim.WaitListening()) {
            std::fprintf(stderr, "bench_station: wardsim did not start: %s\n", qPrintable(sim.Log()));
            return 1;
        }
        Print("registration_request_ms", RegistrationRequestMs(folder, port));
        RecordingPrompts prompts;
        QElapsedTimer start;
        start.start();
        TStation station(folder, prompts);
        station.Form().show();
        if (!WaitFor([&] { return station.Form().ListenersRunning(); }, 30000)) {
            std::fprintf(stderr, "bench_station: the station did not register\n");
            return 1;
        }
        Print("start_to_registered_ms", double(start.nsecsElapsed()) / 1e6);
        Print("process_start_to_registered_ms", ProcessStartToRegisteredMs(port));
        WaitFor([] { return false; }, 5000); // bed list, pager list, first alarms
        const Stall healthy = SampleStall(seconds);
        Print("healthy_ui_stall_max_ms", healthy.MaxMs);
        Print("healthy_ui_stall_p99_ms", healthy.P99Ms);
    }
    {
        const TStationFolder folder(Options(port, 12));
        TWardsim sim(folder.WardsimDestinations() + QStringList{"--quiet"});
        sim.WaitListening();
        RecordingPrompts prompts;
        TStation station(folder, prompts);
        station.Form().show();
        WaitFor([&] { return station.Form().ListenersRunning(); }, 30000);
        WaitFor([] { return false; }, 5000);
        Print("idle_cpu_percent", CpuPercent(seconds));
    }

    // Broker stopped, then a black hole on its port, under a registered station.
    station_test::PrivateBroker broker(privatePort);
    if (!broker.Start()) {
        std::fprintf(stderr, "bench_station: private broker on %d did not start\n", privatePort);
        return 1;
    }
    {
        const TStationFolder folder(Options(privatePort, 101));
        auto sim = std::make_unique<TWardsim>(folder.WardsimDestinations() + QStringList{"--beds", "101"}, privatePort);
        sim->WaitListening();
        RecordingPrompts prompts;
        TStation station(folder, prompts);
        station.Form().show();
        WaitFor([&] { return station.Form().ListenersRunning(); }, 30000);
        WaitFor([] { return false; }, 5000);

        int resubscribed = 0;
        double resubscribeMs = 0;
        for (int i = 0; i < restarts; ++i) {
            const int before = station.Form().ListenerResubscriptions();
            broker.Stop();
            broker.Start();
            QElapsedTimer back;
            back.start();
            if (WaitFor([&] { return station.Form().ListenerResubscriptions() >= before + 4; }, 30000)) {
                ++resubscribed;
                resubscribeMs += double(back.nsecsElapsed()) / 1e6;
            }
        }
        if (restarts > 0) {
            Print("broker_restarts", restarts);
            Print("broker_restarts_all_resubscribed", resubscribed);
            Print("resubscribe_after_broker_start_ms_avg", resubscribed ? resubscribeMs / resubscribed : 0);
        }

        broker.Stop();
        sim.reset();
        const Stall stopped = SampleStall(seconds);
        Print("stopped_ui_stall_max_ms", stopped.MaxMs);
        Print("stopped_ui_stall_p99_ms", stopped.P99Ms);

        const BlackHole hole(privatePort);
        if (!hole.Bound())
            std::fprintf(stderr, "bench_station: black hole could not bind %d\n", privatePort);
        const Stall blackhole = SampleStall(seconds);
        Print("blackhole_ui_stall_max_ms", blackhole.MaxMs);
        Print("blackhole_ui_stall_p99_ms", blackhole.P99Ms);
        // The station's own threads are still inside their handshakes with the
        // black hole; ending it lets them go.
    }
    return 0;
}
