#include "station/link/RequestWorker.h"

#include "station/link/RequestQueue.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct TJob {
    TOutgoingRequest Request;
    TRequestDone Done;
};

constexpr auto kStopGrace = std::chrono::milliseconds(200);

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// Everything the worker thread touches; it outlives the worker object when the
// thread is still inside a request at shutdown.
struct TRequestWorker::TShared {
    std::mutex Mutex;
    std::condition_variable Signal;
    TRequestQueue<TJob> Jobs;
    bool Stopping = false;
    bool Finished = false;
    QObject *Context = nullptr; // cleared under Mutex when the worker stops
    TRequestSend Send;
    std::thread Thread;

    void Run()
    {
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(Mutex);
                Signal.wait(lock, [this] { return Stopping || !Jobs.Empty(); });
                if (Stopping)
                    break;
                job = Jobs.Pop();
            }
            QString error;
            StompFramePtr reply;
            try {
                reply = Send(job.Request, error);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                error = QStringLiteral("Unknown error while sending.");
            }
            std::lock_guard lock(Mutex);
            if (!Context)
                break;
            // Queued events from one thread arrive in posting order.
            QMetaObject::invokeMethod(
                Context,
                [done = std::move(job.Done), reply = std::move(reply), error = std::move(error)] {
                    if (done)
                        done(reply, error);
                },
                Qt::QueuedConnection);
        }
        std::lock_guard lock(Mutex);
        Finished = true;
        Signal.notify_all();
    }
};

TRequestWorker::TRequestWorker(TRequestSend aSend) : FShared(std::make_shared<TShared>())
{
    FShared->Send = std::move(aSend);
    FShared->Context = &FContext;
    FContext.OnWake = [this] {
        FWakeAsked = false;
        std::lock_guard lock(FShared->Mutex);
        FShared->Signal.notify_all();
    };
    FShared->Thread = std::thread([shared = FShared] { shared->Run(); });
}

TRequestWorker::~TRequestWorker()
{
    Stop();
}

void TRequestWorker::Post(TOutgoingRequest aRequest, TRequestDone aDone)
{
    std::lock_guard lock(FShared->Mutex);
    if (FShared->Stopping)
        return;
    ++FPending;
    TRequestDone done = [this, aDone = std::move(aDone)](const StompFramePtr &aReply, const QString &aError) {
        if (FStopped)
            return;
        --FPending;
        if (aDone)
            aDone(aReply, aError);
    };
    const TRequestKind kind = aRequest.Kind;
    QString orderKey = aRequest.OrderKey;
    FShared->Jobs.Push(kind, {std::move(aRequest), std::move(done)}, std::move(orderKey));
    if (kind == TRequestKind::Nurse)
        FShared->Signal.notify_all();
    else
        WakeWhenBackInEventLoop();
}

bool TRequestWorker::TContext::event(QEvent *aEvent)
{
    if (aEvent->type() != kWakeEvent)
        return QObject::event(aEvent);
    if (OnWake)
        OnWake();
    return true;
}

// Nobody waits for an automatic request: the worker is woken once the main
// thread is back in its event loop and once for all the receipts of a storm's
// pass. The wake-up has the low priority of a window's paint request and comes
// after it, so the paint of what the alarm changed (already asked for) is not
// kept waiting behind the sending of its receipt.
void TRequestWorker::WakeWhenBackInEventLoop()
{
    if (FWakeAsked.exchange(true))
        return;
    QCoreApplication::postEvent(&FContext, new QEvent(kWakeEvent), Qt::LowEventPriority);
}

void TRequestWorker::Stop()
{
    FStopped = true;
    {
        std::unique_lock lock(FShared->Mutex);
        if (!FShared->Thread.joinable())
            return;
        FShared->Stopping = true;
        FShared->Context = nullptr;
        FShared->Jobs.Clear();
        FShared->Signal.notify_all();
        FShared->Signal.wait_for(lock, kStopGrace, [this] { return FShared->Finished; });
    }
    if (FShared->Finished)
        FShared->Thread.join();
    else
        FShared->Thread.detach(); // still inside a request; it ends on its own
    FPending = 0;
}
