#pragma once
// Connection monitor: advances the keep-alive counter once per check interval
// and reports a lost connection when it reaches kConnectionLostCount, and the
// restoration when it falls back below. Each transition is reported once. The
// callbacks run on the main thread while the monitor waits for them, so they
// may touch the user interface.

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TConnectionThread;

using TConnectionErrorEvent = std::function<void(TConnectionThread *Sender, const QString &ErrorMessage)>;
using TConnectionConnectedEvent = std::function<void(TConnectionThread *Sender)>;

class TConnectionThread {
public:
    static constexpr int kConnectionLostCount = 10;

    // Create on the main thread. A suspended monitor starts with StartMonitoring.
    TConnectionThread(bool aSuspended, int aCheckIntervalSec);
    TConnectionThread(bool aSuspended, std::chrono::milliseconds aCheckInterval);
    ~TConnectionThread();
    TConnectionThread(const TConnectionThread &) = delete;
    TConnectionThread &operator=(const TConnectionThread &) = delete;

    // Set on the main thread, before starting or between checks.
    const TConnectionErrorEvent &OnError() const { return fOnError; }
    void SetOnError(TConnectionErrorEvent aEvent) { fOnError = std::move(aEvent); }
    const TConnectionConnectedEvent &OnConnected() const { return fOnConnected; }
    void SetOnConnected(TConnectionConnectedEvent aEvent) { fOnConnected = std::move(aEvent); }

    void StartMonitoring();
    // Ends the monitor without waiting out the interval; callbacks not yet run
    // are dropped. Safe to call more than once and from a callback.
    void StopMonitoring();
    // Cuts the current wait short.
    void WakeUp();

private:
    void Execute();
    bool WaitForWakeUp();
    void Check();
    void ReportError(const QString &aMessage);
    // Runs aCallback on the main thread and waits for it; an exception it
    // raises comes back here as EConnectionCallback.
    void RunOnMainThread(std::function<void()> aCallback);
    bool Terminated();

    const std::chrono::milliseconds FCheckInterval;
    TConnectionErrorEvent fOnError;
    TConnectionConnectedEvent fOnConnected;

    QObject FMainContext; // lives on the main thread; its queued calls die with it
    std::thread FThread;

    std::mutex FMutex;
    std::condition_variable FSignal;
    bool fWakeUpEvent = false; // auto-reset
    bool FTerminated = false;
    bool FCallbackDone = false;
    QString FCallbackError;
    bool FCallbackFailed = false;
};
