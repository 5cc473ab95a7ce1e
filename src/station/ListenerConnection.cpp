#include "station/ListenerConnection.h"

#include "protocol/uKeepAlive.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

QString MessageOf(const std::exception &e)
{
    if (const auto *stomp = dynamic_cast<const EStomp *>(&e))
        return stomp->Message();
    return QString::fromUtf8(e.what());
}

// What a failed reconnection sets the keep-alive counter to, so that the
// monitor reports the loss at its next check.
constexpr int kForcedLossCount = 20;

} // namespace

struct TListenerConnection::TShared {
    TListenerEndpoint Endpoint;
    TListenerSessionFactory Factory;

    std::mutex Mutex;
    std::condition_variable Signal;
    bool Stopping = false;
    bool ReconnectAsked = false;
    bool Finished = false;
    QObject *Context = nullptr; // cleared under Mutex on Stop
    std::function<void(const StompFramePtr &)> OnFrame;
    std::function<void(TListenerReport, const QString &)> OnReport;
    std::thread Thread;

    bool StopRequested()
    {
        std::lock_guard lock(Mutex);
        return Stopping;
    }

    bool TakeReconnect()
    {
        std::lock_guard lock(Mutex);
        return std::exchange(ReconnectAsked, false);
    }

    // Sleeps aMs unless a stop cuts it short; false when stopping.
    bool Pause(int aMs)
    {
        std::unique_lock lock(Mutex);
        return !Signal.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return Stopping; });
    }

    template <class F>
    void ToMain(F &&aCall)
    {
        std::lock_guard lock(Mutex);
        if (Context)
            QMetaObject::invokeMethod(Context, std::forward<F>(aCall), Qt::QueuedConnection);
    }

    void Report(TListenerReport aReport, const QString &aText)
    {
        ToMain([this, aReport, aText] {
            if (!StopRequested())
                OnReport(aReport, aText);
        });
    }

    StompClientPtr Open(bool aAfterFailure)
    {
        int retryMs = kFirstRetryMs;
        while (!StopRequested()) {
            try {
                StompClientPtr client = Factory(Endpoint);
                client->SetMaxFrameBytes(Endpoint.MaxFrameBytes);
                client->SetOnDiscardedFrame([this](const TDiscardedFrame &aFrame) {
                    Report(TListenerReport::FrameDiscarded, aFrame.Reason + QStringLiteral(": ") + aFrame.Excerpt);
                });
                Report(aAfterFailure ? TListenerReport::Resubscribed : TListenerReport::Subscribed, QString());
                TakeReconnect(); // a fresh session is what a reconnection asks for
                return client;
            } catch (const std::exception &e) {
                TKeepAlive::ResetCounterTo(kForcedLossCount);
                Report(TListenerReport::ResubscribeFailed, MessageOf(e));
            } catch (...) {
                TKeepAlive::ResetCounterTo(kForcedLossCount);
                Report(TListenerReport::ResubscribeFailed, QStringLiteral("Unknown error while subscribing."));
            }
            aAfterFailure = true;
            if (!Pause(retryMs))
                break;
            retryMs = std::min(retryMs * 2, kMaxRetryMs);
        }
        return nullptr;
    }

    void Run()
    {
        StompClientPtr client = Open(false);
        while (client && !StopRequested()) {
            if (TakeReconnect()) {
                client.reset();
                client = Open(true);
                continue;
            }
            try {
                StompFramePtr frame;
                if (client->Receive(frame, kPollMs) && frame)
                    ToMain([this, frame] {
                        if (!StopRequested())
                            OnFrame(frame);
                    });
                continue;
            } catch (const std::exception &e) {
                Report(TListenerReport::ReceiveFailed, MessageOf(e));
            } catch (...) {
                Report(TListenerReport::ReceiveFailed, QStringLiteral("Unknown error while listening."));
            }
            client.reset();
            if (!Pause(kFirstRetryMs))
                break;
            client = Open(true);
        }
        if (client) {
            try {
                client->Unsubscribe(Endpoint.Destination);
            } catch (...) {
                // The session is closed with the thread anyway.
            }
        }
        std::lock_guard lock(Mutex);
        Finished = true;
        Signal.notify_all();
    }
};

TListenerConnection::TListenerConnection(TListenerEndpoint aEndpoint, TListenerEvents aEvents,
                                         TListenerSessionFactory aFactory)
    : FShared(std::make_shared<TShared>()), FDestination(aEndpoint.Destination)
{
    FShared->Endpoint = std::move(aEndpoint);
    FShared->Factory = std::move(aFactory);
    FShared->Context = &FContext;
    FShared->OnFrame = std::move(aEvents.OnFrame);
    FShared->OnReport = std::move(aEvents.OnReport);
    FShared->Thread = std::thread([shared = FShared] { shared->Run(); });
}

TListenerConnection::~TListenerConnection()
{
    Stop();
    if (WaitStopped(kPollMs + 500))
        FShared->Thread.join();
    else
        FShared->Thread.detach(); // inside a connection attempt; ends by itself
}

void TListenerConnection::Stop()
{
    std::lock_guard lock(FShared->Mutex);
    FShared->Stopping = true;
    FShared->Context = nullptr;
    FShared->Signal.notify_all();
}

void TListenerConnection::Reconnect()
{
    std::lock_guard lock(FShared->Mutex);
    FShared->ReconnectAsked = true;
}

bool TListenerConnection::WaitStopped(int aMs)
{
    std::unique_lock lock(FShared->Mutex);
    return FShared->Signal.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return FShared->Finished; });
}

TListenerSessionFactory TListenerConnection::DefaultFactory()
{
    return [](const TListenerEndpoint &aEndpoint) {
        StompClientPtr client = StompUtils::NewStomp(aEndpoint.Host, aEndpoint.Port, QString(), aEndpoint.Login,
                                                     aEndpoint.Passcode, STOMP_Version_1_0, aEndpoint.Tls);
        client->Subscribe(aEndpoint.Destination, amAuto);
        return client;
    };
}
