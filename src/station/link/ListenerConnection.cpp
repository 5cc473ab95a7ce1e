#include "station/link/ListenerConnection.h"

#include "failover/FailoverPolicy.h"
#include "failover/SessionLiveness.h"
#include "protocol/uKeepAlive.h"
#include "station/link/FrameArrival.h"
#include "station/link/ProbeReceipt.h"

#include "platform/net/ConnectAbort.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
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

// How long the old session is still read after the new one is subscribed.
constexpr qint64 kOverlapMs = 1000;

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
    std::function<void(const StompFramePtr &, const QDateTime &)> OnFrame;
    std::function<void(TListenerReport, const QString &)> OnReport;
    std::function<void()> OnCaughtUp;
    std::atomic<int> FramesQueued{0};
    std::thread Thread;
    // Thread only:
    halvora::net::ConnectAbortPtr AttemptAbort; // under Mutex: the attempt under way
    int AttemptOn = -1;                         // under Mutex: its broker's list index
    int OnBroker = -1;                          // the list index of the session's broker
    int FollowedMoves = 0;                      // the planned moves this listener has followed
    TSessionLiveness Liveness{0};
    bool Probing = true; // false: the session cannot ask for a receipt
    int Probes = 0;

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

    // The endpoint with the broker to use now, and that broker's index in the
    // list (-1 without one).
    std::pair<TListenerEndpoint, int> Target() const
    {
        if (!Endpoint.Brokers)
            return {Endpoint, -1};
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

    // A planned move not yet followed: the station goes back to a broker
    // that answered its probe.
    bool PlannedMoveWaiting() const { return Endpoint.Brokers && Endpoint.Brokers->PlannedMoves() != FollowedMoves; }

    int RetryDelayMs(int aAttempt) const
    {
        const double unit = Endpoint.RetryDraw ? Endpoint.RetryDraw() : QRandomGenerator::global()->generateDouble();
        return TRetryBackoff::DelayMs(aAttempt, unit);
    }

    static qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

    // A fresh session on aTarget (list index aIndex), subscribed; throws on
    // failure. The attempt can be given up from the main thread meanwhile.
    StompClientPtr Connect(TListenerEndpoint aTarget, int aIndex)
    {
        try {
            aTarget.Abort = std::make_shared<halvora::net::ConnectAbort>();
        } catch (const halvora::net::ENetError &) {
            // No descriptor left for it: the attempt is only bounded by time.
        }
        {
            std::lock_guard lock(Mutex);
            AttemptAbort = aTarget.Abort;
            AttemptOn = aIndex;
        }
        struct TEnded {
            TShared &Shared;
            ~TEnded()
            {
                std::lock_guard lock(Shared.Mutex);
                Shared.AttemptAbort.reset();
            }
        } ended{*this};
        StompClientPtr client = Factory(aTarget);
        client->SetMaxFrameBytes(Endpoint.MaxFrameBytes);
        client->SetOnDiscardedFrame([this](const TDiscardedFrame &aFrame) {
            Report(TListenerReport::FrameDiscarded, aFrame.Reason + QStringLiteral(": ") + aFrame.Excerpt);
        });
        return client;
    }

    void Listening(int aIndex)
    {
        OnBroker = aIndex;
        Liveness = TSessionLiveness(Now());
        Probing = true;
    }

    StompClientPtr Open(bool aAfterFailure)
    {
        const int brokers = Endpoint.Brokers ? Endpoint.Brokers->Count() : 1;
        for (int attempt = 0; !StopRequested(); ++attempt) {
            if (Endpoint.Brokers)
                FollowedMoves = Endpoint.Brokers->PlannedMoves();
            const auto [target, index] = Target();
            QString error;
            try {
                StompClientPtr client = Connect(target, index);
                // Reported only once the broker has the subscription: the
                // station asks the server then, and its answers come on topics.
                AwaitReceipt(*client, QStringLiteral("subscribed"));
                Listening(index);
                Report(aAfterFailure ? TListenerReport::Resubscribed : TListenerReport::Subscribed,
                       target.Host + u':' + QString::number(target.Port));
                TakeReconnect(); // a fresh session is what a reconnection asks for
                return client;
            } catch (const std::exception &e) {
                error = MessageOf(e);
            } catch (...) {
                error = QStringLiteral("Unknown error while subscribing.");
            }
            BrokerFailed(index);
            // The loss is forced once every broker of the list failed in a row;
            // before that the next one may still take the station.
            if (attempt + 1 >= brokers)
                TKeepAlive::ResetCounterTo(kForcedLossCount);
            Report(TListenerReport::ResubscribeFailed, error);
            aAfterFailure = true;
            if (!Pause(RetryDelayMs(attempt)))
                break;
        }
        return nullptr;
    }

    // Hands a frame read on the listener thread to the main thread. A receipt
    // only answers a probe.
    void Deliver(const StompFramePtr &aFrame)
    {
        if (aFrame->Command() == QLatin1String("RECEIPT"))
            return;
        auto arrival = std::make_shared<TFrameArrival>(Now());
        ++FramesQueued;
        ToMain([this, aFrame, arrival] {
            const bool last = --FramesQueued == 0;
            if (StopRequested())
                return;
            // Copied first: handling a frame may end this listener.
            const std::function<void()> caughtUp = last ? OnCaughtUp : nullptr;
            OnFrame(aFrame, arrival->Moment());
            if (caughtUp)
                caughtUp();
        });
        arrival->Note();
    }

    // Reads one frame or a poll's silence; throws when the session broke or
    // no longer reaches its broker.
    void ReadOnce(IStompClient &aClient)
    {
        StompFramePtr frame;
        if (aClient.Receive(frame, kPollMs) && frame) {
            Liveness.Heard(Now());
            Deliver(frame);
            return;
        }
        if (!Probing)
            return;
        switch (Liveness.Next(Now())) {
        case TSessionLiveness::TStep::Wait:
            return;
        case TSessionLiveness::TStep::Probe:
            Probing = aClient.SendProbe(QStringLiteral("alive-%1").arg(++Probes));
            return;
        case TSessionLiveness::TStep::Dead:
            throw EStomp(QStringLiteral("No answer from the broker within %1 s")
                             .arg((TSessionLiveness::kQuietMs + TSessionLiveness::kAnswerMs) / 1000));
        }
    }

    // The subscription on the new broker is confirmed (a receipt after it)
    // before the old session is left, and the old one is read a moment
    // longer: what a network of brokers still routes there meanwhile is not
    // lost. Frames heard on both are the same alarms, recognised by their id.
    StompClientPtr FollowPlannedMove(StompClientPtr aOld)
    {
        FollowedMoves = Endpoint.Brokers->PlannedMoves();
        const auto [target, index] = Target();
        if (index == OnBroker)
            return aOld;
        StompClientPtr fresh;
        try {
            fresh = Connect(target, index);
            AwaitReceipt(*fresh, QStringLiteral("moved"));
        } catch (const std::exception &e) {
            BrokerFailed(index);
            Report(TListenerReport::MoveFailed, MessageOf(e));
            return aOld;
        } catch (...) {
            BrokerFailed(index);
            Report(TListenerReport::MoveFailed, QStringLiteral("Unknown error while subscribing."));
            return aOld;
        }
        DrainAndLeave(std::move(aOld));
        Listening(index);
        Report(TListenerReport::Moved, target.Host + u':' + QString::number(target.Port));
        return fresh;
    }

    // Waits for the broker's receipt of a probe sent after the subscription,
    // which it answers only once the subscription is in place; throws when
    // none comes in time. Frames arriving meanwhile are delivered.
    void AwaitReceipt(IStompClient &aClient, const QString &aWhy)
    {
        const QString id = aWhy + u'-' + QString::number(++Probes);
        if (!aClient.SendProbe(id))
            return;
        if (AwaitProbeReceipt(
                aClient,
                id,
                TSessionLiveness::kAnswerMs,
                [this](const StompFramePtr &aFrame) { Deliver(aFrame); },
                [this] { return StopRequested(); }))
            return;
        throw EStomp(QStringLiteral("No receipt from the broker for the new subscription"));
    }

    void DrainAndLeave(StompClientPtr aOld)
    {
        try {
            const qint64 until = Now() + kOverlapMs;
            StompFramePtr frame;
            while (Now() < until && !StopRequested())
                if (aOld->Receive(frame, 100) && frame)
                    Deliver(frame);
            aOld->Unsubscribe(Endpoint.Destination);
        } catch (...) {
            // The old session is left anyway.
        }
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
            if (PlannedMoveWaiting()) {
                client = FollowPlannedMove(std::move(client));
                continue;
            }
            try {
                ReadOnce(*client);
                continue;
            } catch (const std::exception &e) {
                Report(TListenerReport::ReceiveFailed, MessageOf(e));
            } catch (...) {
                Report(TListenerReport::ReceiveFailed, QStringLiteral("Unknown error while listening."));
            }
            BrokerFailed(OnBroker);
            client.reset();
            if (!Pause(RetryDelayMs(0)))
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
    FShared->OnCaughtUp = std::move(aEvents.OnCaughtUp);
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

void TListenerConnection::LeaveAttemptOn(int aIndex)
{
    std::lock_guard lock(FShared->Mutex);
    if (FShared->AttemptAbort && FShared->AttemptOn == aIndex)
        FShared->AttemptAbort->Abort();
}

bool TListenerConnection::WaitStopped(int aMs)
{
    std::unique_lock lock(FShared->Mutex);
    return FShared->Signal.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return FShared->Finished; });
}

TListenerSessionFactory TListenerConnection::DefaultFactory()
{
    return [](const TListenerEndpoint &aEndpoint) {
        TStompConnectOptions options;
        options.Tls = aEndpoint.Tls;
        options.Abort = aEndpoint.Abort;
        StompClientPtr client = StompUtils::NewStomp(
            aEndpoint.Host, aEndpoint.Port, QString(), aEndpoint.Login, aEndpoint.Passcode, STOMP_Version_1_0, options);
        client->Subscribe(aEndpoint.Destination, amAuto);
        return client;
    };
}
