#pragma once
#include "WardServer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

struct WardRunOptions {
    enum class Mode { Live, Quiet, Scripted, Storm };
    Mode mode = Mode::Live;
    int keepAliveMs = 3000;
    QList<ScenarioStep> scenario; // Scripted
    // Scripted: the scenario's clock starts once this many stations (by PIN)
    // have sent their version, that is once they listen; 0: at start.
    int scenarioAfterStations = 0;
    int stormPerSecond = 100; // Storm
    int stormSeconds = 10;
};

// Drives a WardServer in time: answers requests, sends the keep-alive, runs
// the live ward, a scenario or a storm. Sends through a sink, logs one line
// per request received and per message sent. Runs on the thread that owns it.
class WardRunner : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const WardMessage &)>;
    using Log = std::function<void(const QString &)>;

    WardRunner(WardServer &server, WardRunOptions options, Sink sink, Log log, QObject *parent = nullptr);

    void start();
    void stop();
    void onRequest(const QList<QPair<QString, QString>> &headers, const QString &body);

    void pauseKeepAlive();
    void resumeKeepAlive();
    bool keepAlivePaused() const { return keepAlivePaused_; }
    quint64 stormSent() const { return stormSent_; }

Q_SIGNALS:
    // A scenario reached its end, or a storm has sent its last alarm.
    void finished();

private:
    void send(const QList<WardMessage> &messages);
    void sendKeepAlive();
    void everySecond();
    void logStations(); // once a minute: who is there and echoing
    void runDueSteps();
    void startScenarioOnceStationsListen(const WardRequest &request);
    void stormTick();

    WardServer &server_;
    WardRunOptions options_;
    Sink sink_;
    Log log_;
    QTimer keepAliveTimer_;
    QTimer clockTimer_;
    QTimer stepTimer_;
    QTimer stormTimer_;
    QElapsedTimer since_;
    int nextStep_ = 0;
    bool scenarioStarted_ = false;
    QSet<QString> listeningStations_;
    quint64 stormSent_ = 0;
    quint64 seconds_ = 0;
    bool keepAlivePaused_ = false;
};
