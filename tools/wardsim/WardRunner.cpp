/*
 * Drives a WardServer from four Qt timers and from incoming requests, passing every produced
 * message through the sink and logging it. start() fixes the time base in since_, and both the
 * scenario step times and the storm rate are measured against it. A scripted run that waits for
 * stations restarts that base once enough distinct PINs have sent their version. Each request
 * flows through readWardRequest, WardServer::handle and send, and may then trigger the scenario
 * start. stop() halts every timer but keeps the counters and the step position.
 */
#include "WardRunner.h"

#include <QDateTime>

WardRunner::WardRunner(WardServer &server, WardRunOptions options, Sink sink, Log log, QObject *parent)
    : QObject(parent), server_(server), options_(std::move(options)), sink_(std::move(sink)), log_(std::move(log))
{
    // A keep-alive interval below 10 ms is raised to 10, so a zero or negative option never spins
    // the timer.
    keepAliveTimer_.setInterval(std::max(10, options_.keepAliveMs));
    connect(&keepAliveTimer_, &QTimer::timeout, this, &WardRunner::sendKeepAlive);
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &WardRunner::everySecond);
    stepTimer_.setSingleShot(true);
    connect(&stepTimer_, &QTimer::timeout, this, &WardRunner::runDueSteps);
    // The storm timer ticks every 5 ms as a precise timer, and each tick catches up to the count
    // due, so the rate holds even when ticks arrive late.
    stormTimer_.setInterval(5);
    stormTimer_.setTimerType(Qt::PreciseTimer);
    connect(&stormTimer_, &QTimer::timeout, this, &WardRunner::stormTick);
}

void WardRunner::start()
{
    since_.start();
    keepAliveTimer_.start();
    clockTimer_.start();
    // With no station threshold the scenario starts at once, and steps at time 0 run inside
    // start().
    if (options_.mode == WardRunOptions::Mode::Scripted && options_.scenarioAfterStations <= 0) {
        scenarioStarted_ = true;
        runDueSteps();
    }
    if (options_.mode == WardRunOptions::Mode::Storm) {
        log_(QStringLiteral("storm: %1 alarms per second for %2 s")
                 .arg(options_.stormPerSecond)
                 .arg(options_.stormSeconds));
        stormTimer_.start();
    }
}

void WardRunner::stop()
{
    keepAliveTimer_.stop();
    clockTimer_.stop();
    stepTimer_.stop();
    stormTimer_.stop();
}

void WardRunner::onRequest(const QList<QPair<QString, QString>> &headers, const QString &body)
{
    const WardRequest request = readWardRequest(headers, body);
    log_(describeRequest(request));
    const auto answers = server_.handle(request);
    for (const auto &note : server_.takeNotes())
        log_(QStringLiteral("   ") + note);
    send(answers);
    // This runs after the answers are sent, so a station's version answer goes out before the
    // first scenario step.
    startScenarioOnceStationsListen(request);
}

void WardRunner::startScenarioOnceStationsListen(const WardRequest &request)
{
    if (options_.mode != WardRunOptions::Mode::Scripted || scenarioStarted_ ||
        request.kind != WardRequestKind::StationVersion || request.pin().isEmpty())
        return;
    // The set holds each PIN once: with a threshold of 2, versions from A, A and then B start the
    // scenario only on B.
    listeningStations_.insert(request.pin());
    if (listeningStations_.size() < options_.scenarioAfterStations)
        return;
    scenarioStarted_ = true;
    log_(QStringLiteral("scenario: started, %1 stations listen").arg(listeningStations_.size()));
    // Step times count from the moment the threshold is reached, not from start().
    since_.restart();
    runDueSteps();
}

void WardRunner::pauseKeepAlive()
{
    keepAlivePaused_ = true;
    log_(QStringLiteral("keep-alive paused"));
}

void WardRunner::resumeKeepAlive()
{
    keepAlivePaused_ = false;
    log_(QStringLiteral("keep-alive resumed"));
    // One keep-alive goes out at once and the timer restarts, so the next one follows a full
    // interval later.
    sendKeepAlive();
    keepAliveTimer_.start();
}

void WardRunner::send(const QList<WardMessage> &messages)
{
    for (const auto &m : messages) {
        log_(describeMessage(m));
        sink_(m);
    }
}

void WardRunner::sendKeepAlive()
{
    // The timer keeps running while paused; its ticks just send nothing.
    if (!keepAlivePaused_)
        send({server_.keepAlive()});
}

void WardRunner::everySecond()
{
    server_.state().advanceSeconds(1);
    // seconds_ counts clock ticks, so the stations are logged on every 60th tick.
    if (++seconds_ % 60 == 0)
        logStations();
    if (options_.mode == WardRunOptions::Mode::Live)
        send(server_.liveTick(QDateTime::currentMSecsSinceEpoch()));
}

void WardRunner::logStations()
{
    for (const WardStation &s : server_.state().stations())
        log_(QStringLiteral("station %1 (%2): %3 echoes, last %4, %5 alarm confirmations, version %6")
                 .arg(s.pin, s.deviceName)
                 .arg(s.echoes)
                 .arg(s.lastEcho.isValid() ? s.lastEcho.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("never"))
                 .arg(s.confirmations.size())
                 .arg(s.version));
}

void WardRunner::runDueSteps()
{
    const auto &steps = options_.scenario;
    // Loops while the next step is due, so several steps with the same or past times run back to
    // back in their sorted order.
    while (nextStep_ < steps.size() && steps[nextStep_].atMs <= since_.elapsed()) {
        // The index advances before the step runs, so a step that throws is logged and skipped,
        // never retried.
        const ScenarioStep &step = steps[nextStep_++];
        ScenarioControl control;
        try {
            send(server_.applyStep(step, &control));
        } catch (const ScenarioError &e) {
            log_(QString::fromStdString(e.what()));
        }
        if (control.pauseKeepAlive)
            pauseKeepAlive();
        if (control.resumeKeepAlive)
            resumeKeepAlive();
        if (control.end) {
            log_(QStringLiteral("scenario: end"));
            // Steps after an end step never run, and the step timer is not rearmed.
            Q_EMIT finished();
            return;
        }
    }
    if (nextStep_ < steps.size())
        stepTimer_.start(int(std::max<qint64>(0, steps[nextStep_].atMs - since_.elapsed())));
}

void WardRunner::stormTick()
{
    const quint64 total = quint64(options_.stormPerSecond) * quint64(options_.stormSeconds);
    // The alarms due so far are the elapsed time times the rate: at 100 per second and 1234 ms
    // elapsed, 123 are due, never more than the total.
    const quint64 due = std::min<quint64>(total, quint64(since_.elapsed()) * quint64(options_.stormPerSecond) / 1000);
    while (stormSent_ < due) {
        const StormStamp stamp{stormSent_ + 1, QDateTime::currentMSecsSinceEpoch()};
        send({server_.stormAlarm(stamp)});
        ++stormSent_;
    }
    // With a total of 0, the first tick stops the storm and emits finished.
    if (stormSent_ >= total) {
        stormTimer_.stop();
        log_(QStringLiteral("storm: %1 alarms sent in %2 ms").arg(stormSent_).arg(since_.elapsed()));
        Q_EMIT finished();
    }
}
