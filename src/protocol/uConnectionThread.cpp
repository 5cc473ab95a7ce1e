/*
 * Runs a worker std::thread that waits either out the check interval or for a wake-up, then
 * advances the shared keep-alive counter and compares it with kConnectionLostCount. Transitions
 * are detected through TKeepAlive's error flag, so each is reported once until the state flips
 * back. Callbacks are queued onto FMainContext, which lives on the application thread, while the
 * worker blocks on the same condition variable until the call finishes or termination is set. One
 * mutex guards the wake-up flag, the termination flag and the callback outcome.
 */
#include "protocol/uConnectionThread.h"

#include "protocol/uKeepAlive.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <stdexcept>

namespace {

class EConnectionCallback : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString ErrorText(const std::exception &aError)
{
    return QString::fromUtf8(aError.what());
}

} // namespace

TConnectionThread::TConnectionThread(bool aSuspended, int aCheckIntervalSec)
    : TConnectionThread(aSuspended, std::chrono::seconds(aCheckIntervalSec))
{
}

TConnectionThread::TConnectionThread(bool aSuspended, std::chrono::milliseconds aCheckInterval)
    : FCheckInterval(aCheckInterval)
{
    // Queued calls run on the thread that owns FMainContext, so it is moved to the application
    // thread; with no application it stays on the creating thread.
    if (auto *app = QCoreApplication::instance(); app && FMainContext.thread() != app->thread())
        FMainContext.moveToThread(app->thread());
    if (!aSuspended)
        StartMonitoring();
}

TConnectionThread::~TConnectionThread()
{
    StopMonitoring();
}

void TConnectionThread::StartMonitoring()
{
    // A running monitor is left alone; after StopMonitoring has joined, joinable() is false and
    // monitoring can start again.
    if (FThread.joinable())
        return;
    {
        std::lock_guard lock(FMutex);
        // Cleared before the thread exists, so the new loop does not exit at once.
        FTerminated = false;
    }
    FThread = std::thread([this] { Execute(); });
}

void TConnectionThread::StopMonitoring()
{
    {
        std::lock_guard lock(FMutex);
        FTerminated = true;
        // Setting the wake-up flag too makes a pending wait_for return immediately.
        fWakeUpEvent = true;
    }
    FSignal.notify_all();
    // Joining from the worker itself would deadlock, so it is skipped there.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

void TConnectionThread::WakeUp()
{
    {
        std::lock_guard lock(FMutex);
        fWakeUpEvent = true;
    }
    FSignal.notify_all();
}

bool TConnectionThread::Terminated()
{
    std::lock_guard lock(FMutex);
    return FTerminated;
}

bool TConnectionThread::WaitForWakeUp()
{
    std::unique_lock lock(FMutex);
    // True when woken, false on timeout; the flag is cleared either way. With a 5 s interval and
    // WakeUp after 2 s, the check runs at 2 s.
    const bool set = FSignal.wait_for(lock, FCheckInterval, [this] { return fWakeUpEvent; });
    fWakeUpEvent = false;
    return set;
}

void TConnectionThread::Execute()
{
    while (!Terminated()) {
        // A timeout still runs one check before the loop test; a wake-up caused by StopMonitoring
        // exits first.
        if (WaitForWakeUp() && Terminated())
            break;
        try {
            Check();
        } catch (const std::exception &e) {
            ReportError(QStringLiteral("Connection thread error: ") + ErrorText(e));
        } catch (...) {
            ReportError(QStringLiteral("Connection thread error: unknown error"));
        }
    }
}

void TConnectionThread::Check()
{
    TKeepAlive::IncrementCounter();
    // Only a reset through TKeepAlive brings the counter back. With no reset, the tenth check
    // reports the loss, and later checks see the flag already set and stay silent.
    if (TKeepAlive::GetCounter() >= kConnectionLostCount) {
        if (!TKeepAlive::IsConnectionError()) {
            // Set before the callback, so a failing handler does not cause a second report.
            TKeepAlive::SetConnectionError(true);
            RunOnMainThread([this] {
                if (fOnError)
                    fOnError(this, QStringLiteral("Connection ECHO error"));
            });
        }
    } else if (TKeepAlive::IsConnectionError()) {
        // Also reached after ReportError set the flag, so the next check under the threshold
        // reports the connection as restored.
        TKeepAlive::SetConnectionError(false);
        RunOnMainThread([this] {
            if (fOnConnected)
                fOnConnected(this);
        });
    }
}

void TConnectionThread::ReportError(const QString &aMessage)
{
    TKeepAlive::SetConnectionError(true);
    try {
        RunOnMainThread([this, aMessage] {
            if (fOnError)
                fOnError(this, aMessage);
        });
    } catch (...) {
        // The handler failed while reporting a failure: the next check reports again.
    }
}

void TConnectionThread::RunOnMainThread(std::function<void()> aCallback)
{
    {
        std::lock_guard lock(FMutex);
        // Once terminated, nothing is posted and nobody waits.
        if (FTerminated)
            return;
        // Cleared before posting, so the wait below is for this call alone.
        FCallbackDone = false;
        FCallbackFailed = false;
    }
    QMetaObject::invokeMethod(
        &FMainContext,
        [this, callback = std::move(aCallback)] {
            // StopMonitoring runs on this thread too, so the test cannot race with it.
            if (Terminated())
                return;
            QString error;
            bool failed = false;
            try {
                callback();
            } catch (const std::exception &e) {
                failed = true;
                error = ErrorText(e);
            } catch (...) {
                failed = true;
                error = QStringLiteral("unknown error");
            }
            {
                std::lock_guard lock(FMutex);
                FCallbackDone = true;
                FCallbackFailed = failed;
                FCallbackError = error;
            }
            FSignal.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(FMutex);
    // StopMonitoring sets FTerminated and notifies before it joins, which frees the worker even
    // though the blocked main thread never runs the queued call.
    FSignal.wait(lock, [this] { return FCallbackDone || FTerminated; });
    // A call dropped by termination returns quietly; only one that ran and threw is rethrown.
    if (FCallbackDone && FCallbackFailed)
        throw EConnectionCallback(FCallbackError.toStdString());
}
