// wardsim: plays the central server on the broker for demos, end-to-end
// tests and load tests.
#include "WardBroker.h"
#include "WardRunner.h"
#include "failover/BrokerList.h"
#include "transport/TlsSetting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Ends of a socketpair: the signal handler writes to [1], and the event loop reads [0] through a
// QSocketNotifier. They stay -1 until socketpair succeeds.
int signalPipe[2] = {-1, -1};

// Only write() is done here, because it may be called from a signal handler; the signal number
// fits in one byte. The result is ignored because the handler can do nothing with a failure.
void onSignal(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// Each line gets a timestamp with milliseconds and is flushed at once, because stdout into a pipe
// is fully buffered and log lines would otherwise arrive late.
void logLine(const QString &text)
{
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + text).toUtf8();
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// Thrown by the option checks; main prints its message and exits with 2.
struct Fail {
    QString message;
};

// Bounds are inclusive. A non-number or out-of-range value throws, for example "--beds takes a
// number from 1 to 101".
int intOption(const QCommandLineParser &p, const QString &name, int low, int high)
{
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < low || v > high)
        throw Fail{QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(low).arg(high)};
    return v;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wardsim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Plays the central server of the ward on the STOMP broker: answers the stations' requests, sends the\n"
        "keep-alive and runs a live ward, a scenario file or an alarm storm.\n"
        "Signals: SIGUSR1 pauses the keep-alive (stations then show a lost connection), SIGUSR2 resumes it;\n"
        "SIGINT and SIGTERM end the program cleanly."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("host"),
         QStringLiteral("Broker address, or a list of brokers (host[:port],...) used in turn when one fails."),
         QStringLiteral("address"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Broker STOMP port."), QStringLiteral("port"), QStringLiteral("61613")},
        {QStringLiteral("login"),
         QStringLiteral("Broker login (passcode from WARDSIM_PASSCODE, default guest)."),
         QStringLiteral("name"),
         QStringLiteral("guest")},
        {QStringLiteral("ssl"), QStringLiteral("Connect to the broker with TLS (port: its stomp+ssl connector).")},
        {QStringLiteral("ssl-ca-file"),
         QStringLiteral("With --ssl: trust only this CA (PEM), not the system's."),
         QStringLiteral("file")},
        {QStringLiteral("ssl-cert-file"),
         QStringLiteral("With --ssl: own certificate (PEM) for brokers that ask."),
         QStringLiteral("file")},
        {QStringLiteral("ssl-key-file"),
         QStringLiteral("With --ssl: its key (PEM, owner-readable only)."),
         QStringLiteral("file")},
        {QStringLiteral("ssl-verify-host"),
         QStringLiteral("With --ssl: 0 accepts a certificate for another name."),
         QStringLiteral("0|1"),
         QStringLiteral("1")},
        {QStringLiteral("destination"),
         QStringLiteral("Topic name by the station's key, e.g. ALARM_QUEUE=/topic/alarm (repeatable; keys "
                        "INSTALLATION_QUEUE, ECHO_QUEUE, ALARM_QUEUE, BED_QUEUE, DEVICE_QUEUE, DEVICEDETAIL_QUEUE, "
                        "ECHO_ALARMLIST, PUMPSLIST_QUEUE)."),
         QStringLiteral("KEY=NAME")},
        {QStringLiteral("beds"),
         QStringLiteral("Beds of the ward, 1 to 101."),
         QStringLiteral("n"),
         QStringLiteral("12")},
        {QStringLiteral("department"),
         QStringLiteral("Department of the ward."),
         QStringLiteral("name"),
         QStringLiteral("ICU")},
        {QStringLiteral("departments"),
         QStringLiteral("Comma-separated department list of the registration answer."),
         QStringLiteral("list"),
         QStringLiteral("ICU,CARDIO,SURGERY")},
        {QStringLiteral("bed-prefix"),
         QStringLiteral("Bed names are this prefix and a number."),
         QStringLiteral("text"),
         QStringLiteral("BED")},
        {QStringLiteral("keepalive-ms"),
         QStringLiteral("Keep-alive period."),
         QStringLiteral("ms"),
         QStringLiteral("3000")},
        {QStringLiteral("keepalive-paused"), QStringLiteral("Start with the keep-alive paused.")},
        {QStringLiteral("expected-version"),
         QStringLiteral("Station version the server expects."),
         QStringLiteral("version"),
         stationVersion()},
        {QStringLiteral("se-mode"), QStringLiteral("Department list answer with mode SE (no bed status icons).")},
        {QStringLiteral("no-pumps-list"), QStringLiteral("Tell stations not to show the pumps list.")},
        {QStringLiteral("pumps-below-minutes"),
         QStringLiteral("Pumps with less time left are listed."),
         QStringLiteral("min"),
         QStringLiteral("60")},
        {QStringLiteral("alarms-per-minute"),
         QStringLiteral("Live ward: new alarms per minute."),
         QStringLiteral("n"),
         QStringLiteral("6")},
        {QStringLiteral("quiet"), QStringLiteral("No live alarms: answer requests and send the keep-alive only.")},
        {QStringLiteral("scenario"),
         QStringLiteral("Run the timed steps of a scenario file instead of the live ward."),
         QStringLiteral("file")},
        {QStringLiteral("scenario-after-stations"),
         QStringLiteral("Start the scenario's clock once this many stations have sent their version."),
         QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("storm"), QStringLiteral("Storm: this many stamped alarms per second."), QStringLiteral("n")},
        {QStringLiteral("storm-seconds"), QStringLiteral("Storm duration."), QStringLiteral("s"), QStringLiteral("10")},
        {QStringLiteral("exit-when-done"), QStringLiteral("End when the scenario or storm is over.")},
        {QStringLiteral("seed"),
         QStringLiteral("Seed of the invented ward."),
         QStringLiteral("n"),
         QStringLiteral("20261213")},
    });
    // QCommandLineParser::process handles --help and unknown options by itself and ends the
    // program.
    p.process(app);

    WardOptions ward;
    WardServerOptions server;
    WardRunOptions run;
    WardBroker::Settings broker;
    try {
        broker.host = p.value(QStringLiteral("host"));
        broker.port = intOption(p, QStringLiteral("port"), 1, 65535);
        // A non-empty answer is the first entry of the host list that is not a broker address.
        if (const QString rejected = FirstRejectedBroker(broker.host); !rejected.isEmpty())
            throw Fail{QStringLiteral("--host: '%1' is no broker address").arg(rejected)};
        broker.login = p.value(QStringLiteral("login"));
        // The passcode comes only from the environment, never from the command line; it defaults
        // to guest.
        broker.passcode = qEnvironmentVariable("WARDSIM_PASSCODE", QStringLiteral("guest"));
        // The --ssl flag becomes "1" or an empty string; the other TLS values are passed on as
        // given.
        broker.tls = TlsSetting(p.isSet(QStringLiteral("ssl")) ? QStringLiteral("1") : QString(),
                                p.value(QStringLiteral("ssl-ca-file")),
                                p.value(QStringLiteral("ssl-cert-file")),
                                p.value(QStringLiteral("ssl-key-file")),
                                p.value(QStringLiteral("ssl-verify-host")));
        for (const QString &kv : p.values(QStringLiteral("destination"))) {
            // The split is at the first '=', so the name may hold more '='. An entry with no '='
            // or an empty key ("=X") gives eq <= 0 and is refused, and so is a key that
            // setDestination does not know.
            const qsizetype eq = kv.indexOf(QLatin1Char('='));
            if (eq <= 0 || !WardMessages::setDestination(server.destinations, kv.left(eq), kv.mid(eq + 1)))
                throw Fail{QStringLiteral("--destination takes KEY=NAME with a known key, not '%1'").arg(kv)};
        }
        ward.beds = intOption(p, QStringLiteral("beds"), 1, WardState::MaxBeds);
        ward.department = p.value(QStringLiteral("department"));
        // Empty items are dropped, so "ICU,,CARDIO" gives two. An empty list makes WardState fall
        // back to --department.
        ward.departments = p.value(QStringLiteral("departments")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // All whitespace is removed: " B D " becomes "BD".
        ward.bedPrefix = p.value(QStringLiteral("bed-prefix")).simplified().remove(QLatin1Char(' '));
        // Limited to 0..INT_MAX because intOption parses an int.
        ward.seed = quint32(intOption(p, QStringLiteral("seed"), 0, INT_MAX));
        run.keepAliveMs = intOption(p, QStringLiteral("keepalive-ms"), 10, 3600000);
        server.expectedVersion = p.value(QStringLiteral("expected-version"));
        server.seMode = p.isSet(QStringLiteral("se-mode"));
        server.pumps.show = !p.isSet(QStringLiteral("no-pumps-list"));
        // Minutes become seconds: the default 60 gives 3600.
        server.pumpsBelowSeconds = 60 * intOption(p, QStringLiteral("pumps-below-minutes"), 0, 24 * 60);
        server.liveAlarmsPerMinute = intOption(p, QStringLiteral("alarms-per-minute"), 0, 6000);
        // Later modes override earlier ones: storm wins over scenario, and scenario wins over
        // quiet.
        if (p.isSet(QStringLiteral("quiet")))
            run.mode = WardRunOptions::Mode::Quiet;
        if (p.isSet(QStringLiteral("scenario"))) {
            run.mode = WardRunOptions::Mode::Scripted;
            // A bad file throws ScenarioError, which is reported below with exit code 2.
            run.scenario = loadScenario(p.value(QStringLiteral("scenario")));
            run.scenarioAfterStations = intOption(p, QStringLiteral("scenario-after-stations"), 0, 1000);
        }
        if (p.isSet(QStringLiteral("storm"))) {
            run.mode = WardRunOptions::Mode::Storm;
            run.stormPerSecond = intOption(p, QStringLiteral("storm"), 1, 100000);
            // A day at most: a soak runs for hours.
            run.stormSeconds = intOption(p, QStringLiteral("storm-seconds"), 1, 24 * 3600);
        }
    } catch (const Fail &f) {
        std::fprintf(stderr, "wardsim: %s\n", qPrintable(f.message));
        return 2;
    } catch (const ScenarioError &e) {
        std::fprintf(stderr, "wardsim: %s\n", e.what());
        return 2;
    }

    // The pair is created before any handler is installed, so onSignal never writes to -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("wardsim: socketpair");
        return 1;
    }
    for (int sig : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
        std::signal(sig, onSignal);

    WardState state(ward);
    WardServer wardServer(state, server);
    std::unique_ptr<WardBroker> link;
    // The runner is created before the broker because the broker's callback calls
    // runner.onRequest. The send lambda checks link, so messages sent before the broker exists are
    // dropped.
    WardRunner runner(
        wardServer,
        run,
        [&](const WardMessage &m) {
            if (link)
                link->send(m);
        },
        logLine);
    // Only the echo destination's requests are passed to the runner.
    link = std::make_unique<WardBroker>(
        broker,
        server.destinations.echo,
        [&](const QList<QPair<QString, QString>> &headers, const QString &body) { runner.onRequest(headers, body); },
        logLine);

    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    // Each activation reads one byte. SIGUSR1 and SIGUSR2 switch the keep-alive. Any other signal
    // (SIGINT, SIGTERM) quits the loop, so the cleanup after exec still runs.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char c = 0;
        if (::read(signalPipe[0], &c, 1) != 1)
            return;
        if (c == SIGUSR1)
            runner.pauseKeepAlive();
        else if (c == SIGUSR2)
            runner.resumeKeepAlive();
        else {
            logLine(QStringLiteral("signal %1: shutting down").arg(int(c)));
            app.quit();
        }
    });
    // Without this flag, the end of the scenario or storm leaves the program running.
    if (p.isSet(QStringLiteral("exit-when-done")))
        QObject::connect(&runner, &WardRunner::finished, &app, &QCoreApplication::quit);

    // The broker may come up after us: try until it answers.
    QTimer connectTimer;
    // The delay between connection attempts.
    connectTimer.setInterval(2000);
    // On success the retries stop, and a requested pause is applied before start so the runner
    // begins with the keep-alive already paused. On EStomp the failure is logged and the timer is
    // restarted.
    auto tryOpen = [&] {
        try {
            link->open();
            connectTimer.stop();
            if (p.isSet(QStringLiteral("keepalive-paused")))
                runner.pauseKeepAlive();
            runner.start();
        } catch (const EStomp &e) {
            logLine(QStringLiteral("broker %1:%2 not reachable (%3); retrying")
                        .arg(broker.host)
                        .arg(broker.port)
                        .arg(e.Message()));
            connectTimer.start();
        }
    };
    QObject::connect(&connectTimer, &QTimer::timeout, &app, tryOpen);
    logLine(QStringLiteral("wardsim: %1 beds of %2, expected station version %3")
                .arg(state.beds().size())
                .arg(ward.department, server.expectedVersion));
    // The first attempt runs as soon as the loop starts, without waiting the 2 seconds.
    QTimer::singleShot(0, &app, tryOpen);

    const int rc = app.exec();
    // The runner is stopped before the broker link is closed; exec's return code becomes the exit
    // status.
    runner.stop();
    link->close();
    logLine(QStringLiteral("wardsim: stopped"));
    return rc;
}
