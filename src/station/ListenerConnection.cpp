/*
 * Keeps one STOMP subscription open on a background thread, reopens it after failures, and passes
 * every received frame to the main thread. The owner and the thread share one TShared through
 * shared_ptr, so the thread keeps it alive even after a detach. Run calls Open, which tries
 * brokers with backoff until a session exists or a stop comes, then polls Receive and posts each
 * frame to the Qt context as a queued call. Stop sets Stopping and clears Context under the mutex,
 * which ends all posting, and the destructor then waits briefly for Finished before it joins or
 * detaches the thread.
 */
#include "station/ListenerConnection.h"

#include "failover/FailoverPolicy.h"
#include "protocol/uKeepAlive.h"
#include "station/FrameArrival.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// A STOMP exception supplies its own message; any other exception falls back to what(), read as
// UTF-8.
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

// Mutex guards Stopping, ReconnectAsked, Finished and Context; Signal wakes both Pause and
// WaitStopped.
struct TListenerConnection::TShared {
    TListenerEndpoint Endpoint;
    TListenerSessionFactory Factory;

    std::mutex Mutex;
    std::condition_variable Signal;
    bool Stopping = false;
    bool ReconnectAsked = false;
    bool Finished = false;
    QObject *Context = nullptr; // cleared under Mutex on Stop
    std::function<void(const StompFramePtr &, const QDateTime &)> OnFrame;
    std::function<void(TListenerReport, const QString &)> OnReport;
    std::function<void()> OnCaughtUp;
    // Counts frames posted to the main thread and not yet handled; the handled frame that brings
    // it to zero triggers OnCaughtUp.
    std::atomic<int> FramesQueued{0};
    std::thread Thread;
    int OnBroker = -1; // the list index of the session's broker; thread only

    bool StopRequested()
    {
        std::lock_guard lock(Mutex);
        return Stopping;
    }

    bool TakeReconnect()
    {
        std::lock_guard lock(Mutex);
        // Reading and clearing happen in one step, so one Reconnect call causes at most one
        // reopening.
        return std::exchange(ReconnectAsked, false);
    }

    // Sleeps aMs unless a stop cuts it short; false when stopping.
    bool Pause(int aMs)
    {
        std::unique_lock lock(Mutex);
        // wait_for returns true once Stopping holds, even before the timeout, and its predicate
        // absorbs spurious wakeups; the negation therefore gives false on a stop.
        return !Signal.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return Stopping; });
    }

    template <class F>
    void ToMain(F &&aCall)
    {
        // Posting under the lock that Stop takes means nothing new is queued once Stop returns;
        // calls already queued still run, which is why the posted code checks StopRequested again.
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

    // The endpoint with the broker to use now, and that broker's index in the
    // list (-1 without one).
    std::pair<TListenerEndpoint, int> Target() const
    {
        if (!Endpoint.Brokers)
            return {Endpoint, -1};
        // The copied endpoint takes the current pick's host and port; the index comes back so that
        // a failure can be charged to that broker.
        const TBrokerChoice::TPick pick = Endpoint.Brokers->Current();
        TListenerEndpoint target = Endpoint;
        target.Host = pick.Address.Host;
        target.Port = pick.Address.Port;
        return {target, pick.Index};
    }

    void BrokerFailed(int aIndex) const
    {
        if (Endpoint.Brokers)
            Endpoint.Brokers->Failed(aIndex);
    }

    // The station's connections went to another broker than this session's.
    bool LeftBehind() const { return Endpoint.Brokers && Endpoint.Brokers->Current().Index != OnBroker; }

    static int RetryDelayMs(int aAttempt)
    {
        return TRetryBackoff::DelayMs(aAttempt, QRandomGenerator::global()->generateDouble());
    }

    StompClientPtr Open(bool aAfterFailure)
    {
        // Without a broker list, the single endpoint counts as a list of one.
        const int brokers = Endpoint.Brokers ? Endpoint.Brokers->Count() : 1;
        for (int attempt = 0; !StopRequested(); ++attempt) {
            const auto [target, index] = Target();
            QString error;
            try {
                StompClientPtr client = Factory(target);
                client->SetMaxFrameBytes(Endpoint.MaxFrameBytes);
                client->SetOnDiscardedFrame([this](const TDiscardedFrame &aFrame) {
                    Report(TListenerReport::FrameDiscarded, aFrame.Reason + QStringLiteral(": ") + aFrame.Excerpt);
                });
                OnBroker = index;
                Report(aAfterFailure ? TListenerReport::Resubscribed : TListenerReport::Subscribed,
                       target.Host + u':' + QString::number(target.Port));
                TakeReconnect(); // a fresh session is what a reconnection asks for
                return client;
            } catch (const std::exception &e) {
                error = MessageOf(e);
            } catch (...) {
                error = QStringLiteral("Unknown error while subscribing.");
            }
            // Marking the failure lets the next Target choose another broker; with three brokers,
            // attempts 0 and 1 only do this, while attempt 2 and every later one also force the
            // loss below.
            BrokerFailed(index);
            // The loss is forced once every broker of the list failed in a row;
            // before that the next one may still take the station.
            if (attempt + 1 >= brokers)
                TKeepAlive::ResetCounterTo(kForcedLossCount);
            Report(TListenerReport::ResubscribeFailed, error);
            // From now on, a success is reported as Resubscribed rather than Subscribed.
            aAfterFailure = true;
            if (!Pause(RetryDelayMs(attempt)))
                break;
        }
        return nullptr;
    }

    void Run()
    {
        StompClientPtr client = Open(false);
        // Open returns nullptr only when a stop came, so the loop ends.
        while (client && !StopRequested()) {
            // The old session is released before the new one is opened, whether a reconnection was
            // asked for or the broker choice has moved elsewhere.
            if (TakeReconnect() || LeftBehind()) {
                client.reset();
                client = Open(true);
                continue;
            }
            try {
                StompFramePtr frame;
                // Receive waits at most kPollMs, so stop and reconnection requests are checked at
                // least that often.
                if (client->Receive(frame, kPollMs) && frame) {
                    // The arrival is stamped on the worker thread and shared with the posted call,
                    // which reads its Moment only when the frame is handled.
                    auto arrival = std::make_shared<TFrameArrival>(QDateTime::currentMSecsSinceEpoch());
                    // The count goes up before the post, so the main thread's decrement cannot
                    // reach zero too early.
                    ++FramesQueued;
                    ToMain([this, frame, arrival] {
                        // The decrement comes before the stop check, so the count stays right even
                        // for frames that are dropped.
                        const bool last = --FramesQueued == 0;
                        if (StopRequested())
                            return;
                        // Copied first: handling a frame may end this listener.
                        const std::function<void()> caughtUp = last ? OnCaughtUp : nullptr;
                        OnFrame(frame, arrival->Moment());
                        if (caughtUp)
                            caughtUp();
                    });
                    arrival->Note();
                }
                continue;
            } catch (const std::exception &e) {
                Report(TListenerReport::ReceiveFailed, MessageOf(e));
            } catch (...) {
                Report(TListenerReport::ReceiveFailed, QStringLiteral("Unknown error while listening."));
            }
            // After a receive failure, the session's broker is charged, the session is dropped,
            // the base delay passes, and Open then reports Resubscribed or ResubscribeFailed.
            BrokerFailed(OnBroker);
            client.reset();
            if (!Pause(RetryDelayMs(0)))
                break;
            client = Open(true);
        }
        // A client exists here only when a stop ended the loop while a session was live.
        if (client) {
            try {
                client->Unsubscribe(Endpoint.Destination);
            } catch (...) {
                // The session is closed with the thread anyway.
            }
        }
        // Setting Finished under the mutex and notifying wakes WaitStopped in the destructor.
        std::lock_guard lock(Mutex);
        Finished = true;
        Signal.notify_all();
    }
};

TListenerConnection::TListenerConnection(TListenerEndpoint aEndpoint, TListenerEvents aEvents,
                                         TListenerSessionFactory aFactory)
    : FShared(std::make_shared<TShared>()), FDestination(aEndpoint.Destination)
{
    // FDestination was copied in the initializer list, before aEndpoint is moved away here.
    FShared->Endpoint = std::move(aEndpoint);
    FShared->Factory = std::move(aFactory);
    FShared->Context = &FContext;
    FShared->OnFrame = std::move(aEvents.OnFrame);
    FShared->OnReport = std::move(aEvents.OnReport);
    FShared->OnCaughtUp = std::move(aEvents.OnCaughtUp);
    // The thread starts last, after every callback is in place, and it holds its own reference to
    // the shared state.
    FShared->Thread = std::thread([shared = FShared] { shared->Run(); });
}

TListenerConnection::~TListenerConnection()
{
    Stop();
    // The wait allows one poll plus a margin; when Run has not finished by then, the thread is
    // detached and its shared_ptr keeps TShared alive.
    if (WaitStopped(kPollMs + 500))
        FShared->Thread.join();
    else
        FShared->Thread.detach(); // inside a connection attempt; ends by itself
}

void TListenerConnection::Stop()
{
    std::lock_guard lock(FShared->Mutex);
    FShared->Stopping = true;
    // With Context cleared, ToMain posts nothing more.
    FShared->Context = nullptr;
    FShared->Signal.notify_all();
}

void TListenerConnection::Reconnect()
{
    std::lock_guard lock(FShared->Mutex);
    // This only raises a flag: the thread sees it within one poll, and Open clears it once a new
    // session exists.
    FShared->ReconnectAsked = true;
}

bool TListenerConnection::WaitStopped(int aMs)
{
    std::unique_lock lock(FShared->Mutex);
    // True when Finished was set within aMs.
    return FShared->Signal.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return FShared->Finished; });
}

TListenerSessionFactory TListenerConnection::DefaultFactory()
{
    // The default session is a STOMP 1.0 client subscribed to the destination with automatic
    // acknowledgement; if either step throws, Open's catch handles it.
    return [](const TListenerEndpoint &aEndpoint) {
        StompClientPtr client = StompUtils::NewStomp(aEndpoint.Host, aEndpoint.Port, QString(), aEndpoint.Login,
                                                     aEndpoint.Passcode, STOMP_Version_1_0, aEndpoint.Tls);
        client->Subscribe(aEndpoint.Destination, amAuto);
        return client;
    };
}
