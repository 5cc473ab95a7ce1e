// Listened destinations through the real broker: frames reach the main
// thread, a broken session is replaced on the listener's own thread, a
// malformed frame costs nothing but itself, and every listener resubscribes
// by itself after the broker was stopped and started again or when asked to.
#include "station/StationTestSupport.h"
#include "station/link/ListenerConnection.h"

#include "FakePeer.h"

#include "broker/BrokerAddress.h"
#include "failover/FailoverPolicy.h"
#include "protocol/uKeepAlive.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using station_test::WaitFor;

namespace {

struct Recorder {
    QStringList Bodies;
    std::vector<std::pair<QDateTime, QDateTime>> Moments; // arrived, handled
    std::vector<qsizetype> CaughtUpAt;                    // frames seen at each
    int Subscribed = 0;
    int Failed = 0;
    int ResubscribeFailed = 0;
    int Resubscribed = 0;
    int Discarded = 0;
    int Moved = 0;
    int MoveFailed = 0;
    TListenerReport Last = TListenerReport::Subscribed;
    bool OffMainThread = false;

    TListenerEvents Events()
    {
        return {[this](const StompFramePtr &aFrame, const QDateTime &aArrived) {
                    OffMainThread |= QThread::currentThread() != qApp->thread();
                    Bodies << aFrame->Body();
                    Moments.emplace_back(aArrived, QDateTime::currentDateTime());
                },
                [this](TListenerReport aReport, const QString &) {
                    OffMainThread |= QThread::currentThread() != qApp->thread();
                    Last = aReport;
                    switch (aReport) {
                    case TListenerReport::Subscribed:
                        ++Subscribed;
                        break;
                    case TListenerReport::ReceiveFailed:
                        ++Failed;
                        break;
                    case TListenerReport::ResubscribeFailed:
                        ++ResubscribeFailed;
                        break;
                    case TListenerReport::Resubscribed:
                        ++Resubscribed;
                        break;
                    case TListenerReport::FrameDiscarded:
                        ++Discarded;
                        break;
                    case TListenerReport::Moved:
                        ++Moved;
                        break;
                    case TListenerReport::MoveFailed:
                        ++MoveFailed;
                        break;
                    }
                },
                [this] { CaughtUpAt.push_back(Bodies.size()); }};
    }
};

TListenerEndpoint Endpoint(int aPort, const QString &aDestination)
{
    return {halvora::test::brokerHost(),
            aPort,
            QStringLiteral("guest"),
            QStringLiteral("guest"),
            aDestination,
            kStompDefaultMaxFrameBytes,
            nullptr};
}

// Sends aBody to aDestination until the recorder has it (a subscription made
// by another thread becomes active a moment after the listener started).
bool Deliver(int aPort, const QString &aDestination, const QString &aBody, const Recorder &aRecorder)
{
    StompClientPtr publisher = station_test::Publisher(halvora::test::brokerHost(), aPort);
    for (int i = 0; i < 50; ++i) {
        publisher->Send(aDestination, aBody);
        if (WaitFor([&] { return aRecorder.Bodies.contains(aBody); }, 200))
            return true;
    }
    return false;
}

// A listener on a destination of its own that has heard a first frame, and a
// publisher to send it more.
struct HeardListener {
    explicit HeardListener(const QString &aName)
        : Port(halvora::test::brokerPort()), Destination(halvora::test::uniqueDestination(aName)),
          Listener(std::make_unique<TListenerConnection>(Endpoint(Port, Destination), Heard.Events())),
          Ready(Deliver(Port, Destination, QStringLiteral("ready"), Heard)),
          Publisher(station_test::Publisher(halvora::test::brokerHost(), Port))
    {
    }
    const int Port;
    const QString Destination;
    Recorder Heard;
    std::unique_ptr<TListenerConnection> Listener;
    const bool Ready;
    StompClientPtr Publisher;
};

} // namespace

TEST(ListenerConnection, FramesReachTheMainThreadInOrderAndStopEndsPromptly)
{
    const int port = halvora::test::brokerPort();
    const QString destination = halvora::test::uniqueDestination(QStringLiteral("listen"));
    Recorder recorder;
    auto listener = std::make_unique<TListenerConnection>(Endpoint(port, destination), recorder.Events());
    ASSERT_TRUE(Deliver(port, destination, QStringLiteral("first"), recorder));
    StompClientPtr publisher = station_test::Publisher(halvora::test::brokerHost(), port);
    for (int i = 0; i < 50; ++i)
        publisher->Send(destination, QString::number(i));
    ASSERT_TRUE(WaitFor([&] { return recorder.Bodies.size() >= 51 + recorder.Bodies.indexOf("first"); }, 10000));
    const QStringList tail = recorder.Bodies.mid(recorder.Bodies.indexOf("first") + 1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(tail[i], QString::number(i));
    EXPECT_FALSE(recorder.OffMainThread);

    QElapsedTimer stopTime;
    stopTime.start();
    listener->Stop();
    EXPECT_TRUE(listener->WaitStopped(3000));
    listener.reset();
    EXPECT_LT(stopTime.elapsed(), 3000);
    const int received = int(recorder.Bodies.size());
    publisher->Send(destination, QStringLiteral("after stop"));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(recorder.Bodies.size(), received);
}

// "Subscribed" means the broker has the subscription: a topic message sent
// the moment it is reported reaches the listener. The station asks the server
// for its configuration then, and the answer comes on a topic.
TEST(ListenerConnection, ATopicMessageSentWhenSubscribedIsReportedIsHeard)
{
    const int port = halvora::test::brokerPort();
    StompClientPtr publisher = station_test::Publisher(halvora::test::brokerHost(), port);
    constexpr int kListeners = 12;
    std::vector<Recorder> recorders(kListeners);
    std::vector<std::unique_ptr<TListenerConnection>> listeners;
    for (int i = 0; i < kListeners; ++i) {
        const QString destination = halvora::test::uniqueDestination(QStringLiteral("subscribed"));
        TListenerEvents events = recorders[std::size_t(i)].Events();
        events.OnReport = [report = events.OnReport, publisher, destination](TListenerReport aReport,
                                                                             const QString &aText) {
            report(aReport, aText);
            if (aReport == TListenerReport::Subscribed)
                publisher->Send(destination, QStringLiteral("configuration"));
        };
        listeners.push_back(std::make_unique<TListenerConnection>(Endpoint(port, destination), events));
    }
    const auto subscribed = [&] {
        return std::all_of(recorders.begin(), recorders.end(), [](const Recorder &r) { return r.Subscribed == 1; });
    };
    ASSERT_TRUE(WaitFor(subscribed, 10000));
    const auto heard = [&] {
        return int(std::count_if(
            recorders.begin(), recorders.end(), [](const Recorder &r) { return r.Bodies.contains("configuration"); }));
    };
    WaitFor([&] { return heard() == kListeners; }, 3000);
    EXPECT_EQ(heard(), kListeners);
}

// A broker that takes the SUBSCRIBE but never confirms it has not
// subscribed the listener: that is a failed attempt, retried, never
// "Subscribed" while the station would in truth be deaf.
TEST(ListenerConnection, ASubscriptionTheBrokerNeverConfirmsIsAFailedAttempt)
{
    using halvora::test::FakeConnection;
    using halvora::test::FakePeer;
    FakePeer mute([](FakeConnection &aConnection) {
        FakePeer::handshake(aConnection);
        aConnection.waitClosed(30000);
    });
    const int port = halvora::test::brokerPort();
    const QString destination = halvora::test::uniqueDestination(QStringLiteral("unconfirmed"));
    std::atomic<int> opened{0};
    auto factory = [&](const TListenerEndpoint &aEndpoint) {
        TListenerEndpoint endpoint = aEndpoint;
        if (++opened == 1)
            endpoint.Port = mute.port();
        return TListenerConnection::DefaultFactory()(endpoint);
    };
    Recorder recorder;
    TListenerConnection listener(Endpoint(port, destination), recorder.Events(), factory);
    ASSERT_TRUE(WaitFor([&] { return recorder.Resubscribed == 1; }, 15000));
    EXPECT_EQ(recorder.Subscribed, 0);
    EXPECT_EQ(recorder.ResubscribeFailed, 1);
    EXPECT_TRUE(Deliver(port, destination, QStringLiteral("confirmed"), recorder));
}

// The listener notes when it read each frame: an alarm that waits for a busy
// main thread keeps the moment it arrived, in local time.
TEST(ListenerConnection, AFrameKeepsTheMomentItArrivedWhileTheMainThreadIsBusy)
{
    HeardListener heard(QStringLiteral("arrived"));
    ASSERT_TRUE(heard.Ready);
    Recorder &recorder = heard.Heard;
    const QDateTime sent = QDateTime::currentDateTime();
    heard.Publisher->Send(heard.Destination, QStringLiteral("late"));
    QThread::msleep(500); // the main thread busy while the frame arrives
    ASSERT_TRUE(WaitFor([&] { return recorder.Bodies.contains(QStringLiteral("late")); }, 5000));
    const auto &[arrived, handled] = recorder.Moments.back();
    EXPECT_EQ(arrived.timeSpec(), Qt::LocalTime);
    EXPECT_GE(sent.msecsTo(arrived), 0);
    EXPECT_GE(arrived.msecsTo(handled), 250) << "stamped when read, not when handled";
}

// Frames that waited together for a busy main thread are followed by one
// caught-up call after the last of them; a frame alone by its own.
TEST(ListenerConnection, CaughtUpFollowsTheLastOfTheWaitingFrames)
{
    HeardListener heard(QStringLiteral("caughtup"));
    ASSERT_TRUE(heard.Ready);
    Recorder &recorder = heard.Heard;
    ASSERT_FALSE(recorder.CaughtUpAt.empty());
    EXPECT_EQ(recorder.CaughtUpAt.back(), recorder.Bodies.size());

    const StompClientPtr &publisher = heard.Publisher;
    const QString &destination = heard.Destination;
    const size_t before = recorder.CaughtUpAt.size();
    const qsizetype seen = recorder.Bodies.size();
    constexpr int kBurst = 20;
    for (int i = 0; i < kBurst; ++i)
        publisher->Send(destination, QStringLiteral("burst %1").arg(i));
    QThread::msleep(500); // the main thread busy while they arrive
    ASSERT_TRUE(WaitFor([&] { return recorder.Bodies.size() == seen + kBurst; }, 5000));
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(recorder.CaughtUpAt.back(), recorder.Bodies.size()) << "after the last frame";
    EXPECT_LT(recorder.CaughtUpAt.size() - before, size_t(kBurst)) << "the waiting frames share it";

    const size_t beforeAlone = recorder.CaughtUpAt.size();
    publisher->Send(destination, QStringLiteral("alone"));
    ASSERT_TRUE(WaitFor([&] { return recorder.Bodies.contains(QStringLiteral("alone")); }, 5000));
    EXPECT_EQ(recorder.CaughtUpAt.size(), beforeAlone + 1);
    EXPECT_EQ(recorder.CaughtUpAt.back(), recorder.Bodies.size());
}

// A session that breaks once subscribed, then sessions that fail to open:
// the listener reports each failure, forces the loss through the keep-alive
// counter, and goes on with the next good session. No callback ever waits on
// the main thread, and the main thread never opens a session.
TEST(ListenerConnection, BrokenSessionIsReplacedOnTheListenerThread)
{
    using halvora::test::FakeConnection;
    using halvora::test::FakePeer;
    const int port = halvora::test::brokerPort();
    const QString destination = halvora::test::uniqueDestination(QStringLiteral("broken"));
    // The first session: its peer confirms the subscription, then hangs up.
    FakePeer breaking([](FakeConnection &aConnection) {
        FakePeer::handshake(aConnection);
        aConnection.readFrame(); // SUBSCRIBE
        FakePeer::answerProbe(aConnection);
        aConnection.close();
    });
    std::atomic<int> opened{0};
    std::atomic<bool> openedOnMain{false};
    auto factory = [&](const TListenerEndpoint &aEndpoint) -> StompClientPtr {
        openedOnMain = openedOnMain || QThread::currentThread() == qApp->thread();
        const int n = ++opened;
        if (n == 2 || n == 3)
            throw EStomp(QStringLiteral("Connection refused"));
        TListenerEndpoint endpoint = aEndpoint;
        if (n == 1)
            endpoint.Port = breaking.port();
        return TListenerConnection::DefaultFactory()(endpoint);
    };
    TKeepAlive::ResetCounter();
    Recorder recorder;
    TListenerConnection listener(Endpoint(port, destination), recorder.Events(), factory);
    ASSERT_TRUE(WaitFor([&] { return recorder.Resubscribed == 1; }, 10000));
    EXPECT_EQ(recorder.Subscribed, 1);
    EXPECT_EQ(recorder.Failed, 1);
    EXPECT_EQ(recorder.ResubscribeFailed, 2);
    EXPECT_EQ(TKeepAlive::GetCounter(), 20) << "a failed reconnection forces the loss";
    EXPECT_FALSE(openedOnMain);
    EXPECT_TRUE(Deliver(port, destination, QStringLiteral("after repair"), recorder));
    TKeepAlive::ResetCounter();
}

// A malformed frame from the broker's side of the wire: the listener drops
// it and stays on its session, so the alarms sent right behind it (0 to
// 500 ms later) all arrive, in order.
TEST(ListenerConnection, MalformedFrameIsDroppedAndTheAlarmsBehindItArrive)
{
    using halvora::test::FakeConnection;
    using halvora::test::FakePeer;
    const std::string N(1, '\0');
    struct Case {
        const char *name;
        std::string frame;
    };
    const Case cases[] = {
        {"NUL inside a header value", "MESSAGE\nnote:a" + N + "b\ndestination:/topic/alarm\n\nbad" + N + "\n"},
        {"content-length too small", "MESSAGE\ncontent-length:1\n\nbad" + N + "\n"},
        {"content-length too large", "MESSAGE\ncontent-length:4000\n\nbad" + N + "\n"},
        {"content-length over the frame limit", "MESSAGE\ncontent-length:2000000000\n\nbad" + N + "\n"},
        {"content-length not a number", "MESSAGE\ncontent-length:many\n\nbad" + N + "\n"},
        {"header line without a colon", "MESSAGE\nnocolon\n\nbad" + N + "\n"},
    };
    const auto alarm = [&](const std::string &aBody) {
        return "MESSAGE\ndestination:/topic/alarm\nmessage-id:" + aBody + "\n\n" + aBody + N + "\n";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePeer peer([&](FakeConnection &aConnection) {
            FakePeer::handshake(aConnection);
            aConnection.readFrame(); // SUBSCRIBE
            FakePeer::answerProbe(aConnection);
            aConnection.send(alarm("before") + c.frame);
            int sentAt = 0;
            for (const int atMs : {0, 100, 250, 500}) {
                std::this_thread::sleep_for(std::chrono::milliseconds(atMs - sentAt));
                sentAt = atMs;
                aConnection.send(alarm("after" + std::to_string(atMs)));
            }
            aConnection.waitClosed(15000);
        });
        Recorder recorder;
        TListenerConnection listener(Endpoint(peer.port(), QStringLiteral("/topic/alarm")), recorder.Events());
        const QStringList expected{"before", "after0", "after100", "after250", "after500"};
        WaitFor([&] { return recorder.Bodies.size() >= expected.size(); }, 5000);
        EXPECT_EQ(recorder.Bodies.join(u' ').toStdString(), expected.join(u' ').toStdString());
        EXPECT_EQ(recorder.Discarded, 1);
        EXPECT_EQ(recorder.Failed, 0) << "the session is kept";
        EXPECT_EQ(recorder.Subscribed, 1);
        EXPECT_EQ(recorder.ResubscribeFailed + recorder.Resubscribed, 0);
    }
}

// The same through the real broker, which forwards a NUL inside a header
// value as it is.
TEST(ListenerConnection, FrameWithNulInAHeaderThroughTheBrokerCostsOnlyItself)
{
    HeardListener heard(QStringLiteral("nul"));
    ASSERT_TRUE(heard.Ready);
    Recorder &recorder = heard.Heard;
    const StompClientPtr &publisher = heard.Publisher;
    const QString &destination = heard.Destination;
    StompHeadersPtr damaged = StompUtils::NewHeaders();
    damaged->Add(QStringLiteral("note"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    publisher->Send(destination, QStringLiteral("damaged"), damaged);
    for (int i = 0; i < 5; ++i)
        publisher->Send(destination, QStringLiteral("behind %1").arg(i));
    ASSERT_TRUE(WaitFor([&] { return recorder.Bodies.contains(QStringLiteral("behind 4")); }, 5000))
        << recorder.Bodies.join(u',').toStdString();
    const QStringList tail = recorder.Bodies.mid(recorder.Bodies.indexOf(QStringLiteral("ready")) + 1);
    EXPECT_EQ(tail.join(u',').toStdString(), "behind 0,behind 1,behind 2,behind 3,behind 4");
    EXPECT_EQ(recorder.Discarded, 1);
    EXPECT_EQ(recorder.Failed + recorder.Resubscribed, 0);
}

// The waits between attempts follow the random draw, one draw a retry, so a
// ward's stations do not come back to the broker in step.
TEST(ListenerConnection, TheWaitsBeforeARetryFollowTheRandomDraw)
{
    const std::vector<double> draws{0.999, 0.0, 0.999, 0.0};
    std::atomic<int> drawn{0};
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> attempts;
    TListenerEndpoint endpoint = Endpoint(halvora::test::brokerPort(), QStringLiteral("/topic/never"));
    endpoint.RetryDraw = [&] { return draws[std::size_t(drawn++) % draws.size()]; };
    Recorder recorder;
    TListenerConnection listener(endpoint, recorder.Events(), [&](const TListenerEndpoint &) -> StompClientPtr {
        std::lock_guard guard(lock);
        attempts.push_back(std::chrono::steady_clock::now());
        throw EStomp(QStringLiteral("refused by the test"));
    });
    const auto tried = [&] {
        std::lock_guard guard(lock);
        return attempts.size();
    };
    ASSERT_TRUE(WaitFor([&] { return tried() >= draws.size() + 1; }, 15000));
    listener.Stop();
    ASSERT_TRUE(listener.WaitStopped(3000));
    EXPECT_GE(drawn.load(), int(draws.size()));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const int expected = TRetryBackoff::DelayMs(int(i), draws[i]);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(attempts[i + 1] - attempts[i]).count();
        EXPECT_GE(waited, expected - 5) << "retry " << i;
        EXPECT_LT(waited, expected + 400) << "retry " << i;
    }
}

// Asked to reconnect, a listener drops a session that looks fine and goes on
// with a fresh one on the same destination.
TEST(ListenerConnection, ReconnectOpensAFreshSession)
{
    const int port = halvora::test::brokerPort();
    const QString destination = halvora::test::uniqueDestination(QStringLiteral("fresh"));
    std::atomic<int> opened{0};
    auto factory = [&](const TListenerEndpoint &aEndpoint) {
        ++opened;
        return TListenerConnection::DefaultFactory()(aEndpoint);
    };
    Recorder recorder;
    TListenerConnection listener(Endpoint(port, destination), recorder.Events(), factory);
    ASSERT_TRUE(Deliver(port, destination, QStringLiteral("first"), recorder));
    listener.Reconnect();
    ASSERT_TRUE(WaitFor([&] { return recorder.Resubscribed == 1; }, 5000));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(recorder.Failed, 0);
    EXPECT_TRUE(Deliver(port, destination, QStringLiteral("second"), recorder));
}

TEST(ListenerConnection, EveryListenerResubscribesAfterTheBrokerRestartsFiveTimes)
{
    const int port = qEnvironmentVariableIntValue("HALVORA_RESTART_BROKER_PORT") > 0
                         ? qEnvironmentVariableIntValue("HALVORA_RESTART_BROKER_PORT")
                         : halvora::test::brokerPort() + 1000;
    station_test::PrivateBroker broker(port);
    ASSERT_TRUE(broker.Start());

    constexpr int kListeners = 4;
    std::vector<Recorder> recorders(kListeners);
    std::vector<QString> destinations;
    std::vector<std::unique_ptr<TListenerConnection>> listeners;
    for (int i = 0; i < kListeners; ++i) {
        destinations.push_back(halvora::test::uniqueDestination(QStringLiteral("restart%1-").arg(i)));
        listeners.push_back(
            std::make_unique<TListenerConnection>(Endpoint(port, destinations.back()), recorders[size_t(i)].Events()));
    }
    for (int i = 0; i < kListeners; ++i)
        ASSERT_TRUE(Deliver(port, destinations[size_t(i)], QStringLiteral("before"), recorders[size_t(i)]));

    // A retry may reach the broker while it is still stopping or starting and
    // lose that session again: every round needs at least one failure and one
    // resubscription after it, and the listener subscribed at its end.
    for (int round = 1; round <= 5; ++round) {
        std::vector<int> failedBefore;
        for (const Recorder &r : recorders)
            failedBefore.push_back(r.Failed);
        ASSERT_TRUE(broker.Stop());
        for (int i = 0; i < kListeners; ++i)
            ASSERT_TRUE(WaitFor([&] { return recorders[size_t(i)].Failed > failedBefore[size_t(i)]; }, 10000))
                << "round " << round;
        std::vector<int> resubscribedBefore;
        for (const Recorder &r : recorders)
            resubscribedBefore.push_back(r.Resubscribed);
        ASSERT_TRUE(broker.Start());
        for (int i = 0; i < kListeners; ++i) {
            const Recorder &r = recorders[size_t(i)];
            ASSERT_TRUE(WaitFor(
                [&] {
                    return r.Resubscribed > resubscribedBefore[size_t(i)] && r.Last == TListenerReport::Resubscribed;
                },
                15000))
                << "round " << round;
        }
        for (int i = 0; i < kListeners; ++i)
            EXPECT_TRUE(
                Deliver(port, destinations[size_t(i)], QStringLiteral("round %1").arg(round), recorders[size_t(i)]))
                << "listener " << i << " round " << round;
    }
    for (const Recorder &r : recorders)
        EXPECT_FALSE(r.OffMainThread);
    listeners.clear();
    EXPECT_TRUE(broker.Stop());
}

// Two brokers, the test's own and a private one: a session that works stays
// on its broker whatever others meet there, leaves it when the broker freezes
// (a silent host: the socket stays open), and follows a planned move by
// subscribing on the new broker before it leaves the old one. Each case has
// its private broker on a port of its own (+ aOffset), as ctest -j runs them
// side by side.
template <int aOffset>
class TwoBrokers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Private.Start()); }
    void TearDown() override { Private.Stop(); }

    TListenerEndpoint On(std::shared_ptr<TBrokerChoice> aChoice, const QString &aDestination) const
    {
        TListenerEndpoint endpoint = Endpoint(Main, aDestination);
        endpoint.Brokers = std::move(aChoice);
        return endpoint;
    }

    const int Main = halvora::test::brokerPort();
    station_test::PrivateBroker Private{(qEnvironmentVariableIntValue("HALVORA_SILENT_BROKER_PORT") > 0
                                             ? qEnvironmentVariableIntValue("HALVORA_SILENT_BROKER_PORT")
                                             : halvora::test::brokerPort() + 1100) +
                                        aOffset};
    const QString Host = halvora::test::brokerHost();
};

using FrozenTwoBrokers = TwoBrokers<0>;
using MovingTwoBrokers = TwoBrokers<2>;

TEST_F(FrozenTwoBrokers, AWorkingSessionStaysWhenOthersFailAndLeavesItsBrokerWhenItFreezes)
{
    auto choice = std::make_shared<TBrokerChoice>(std::vector<TBrokerAddress>{{Host, Private.Port()}, {Host, Main}});
    const QString destination = halvora::test::uniqueDestination(QStringLiteral("frozen"));
    Recorder recorder;
    TListenerConnection listener(On(choice, destination), recorder.Events());
    ASSERT_TRUE(Deliver(Private.Port(), destination, QStringLiteral("first"), recorder));

    // A request or another listener failed there: new connections go
    // elsewhere, this session stays where it works.
    choice->Failed(0);
    EXPECT_TRUE(Deliver(Private.Port(), destination, QStringLiteral("still here"), recorder));
    EXPECT_EQ(recorder.Failed + recorder.Resubscribed + recorder.Moved, 0);

    ASSERT_TRUE(Private.Pause());
    ASSERT_TRUE(WaitFor([&] { return recorder.Resubscribed == 1; }, 20000)) << "the frozen broker was never left";
    EXPECT_EQ(recorder.Failed, 1);
    EXPECT_TRUE(Deliver(Main, destination, QStringLiteral("on the other broker"), recorder));
    EXPECT_TRUE(Private.Resume());
}

TEST_F(MovingTwoBrokers, APlannedMoveSubscribesOnTheNewBrokerBeforeLeavingTheOld)
{
    auto choice = std::make_shared<TBrokerChoice>(std::vector<TBrokerAddress>{{Host, Main}, {Host, Private.Port()}});
    choice->Failed(0); // the station is away from its preferred broker
    const QString destination = halvora::test::uniqueDestination(QStringLiteral("planned"));
    Recorder recorder;
    TListenerConnection listener(On(choice, destination), recorder.Events());
    ASSERT_TRUE(Deliver(Private.Port(), destination, QStringLiteral("away"), recorder));

    // Published on the old broker while the move is under way: still heard.
    StompClientPtr old = station_test::Publisher(Host, Private.Port());
    choice->MoveTo(0);
    old->Send(destination, QStringLiteral("during the move"));
    ASSERT_TRUE(WaitFor([&] { return recorder.Moved == 1; }, 10000));
    EXPECT_TRUE(recorder.Bodies.contains(QStringLiteral("during the move")));
    EXPECT_TRUE(Deliver(Main, destination, QStringLiteral("back home"), recorder));
    EXPECT_EQ(recorder.Failed + recorder.Resubscribed + recorder.MoveFailed, 0);
}
