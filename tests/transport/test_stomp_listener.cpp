// The listener thread: hand-over to the main thread, stopping (also while a
// hand-over is pending), errors and session replacement.
#include "FakePeer.h"
#include "broker/BrokerAddress.h"
#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using namespace Qt::StringLiterals;
using halvora::test::FakeConnection;
using halvora::test::FakePeer;

// A one-byte string holding NUL, used as the frame terminator in raw bytes sent by the fake peer.
// A plain "\0" literal would add nothing when concatenated.
const std::string N(1, '\0');

// Ends the process if a test hangs, so a deadlock shows as a failure with a
// name instead of a silent ctest time-out.
class Watchdog {
public:
    // The watcher thread waits up to the given number of seconds for fFinished. If that time runs
    // out, it aborts the whole process, so a deadlocked test fails under its own name.
    explicit Watchdog(int seconds)
    {
        fThread = std::thread([this, seconds] {
            std::unique_lock lock(fMutex);
            // The predicate form handles spurious wake-ups, and also a destructor that ran before
            // the wait began.
            if (!fDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return fFinished; })) {
                std::fprintf(stderr, "watchdog: test hung (deadlock?)\n");
                std::abort();
            }
        });
    }
    // fFinished is set under the mutex, so the watcher cannot miss it between its check and its
    // wait. The join keeps the thread from outliving the members it reaches through this.
    ~Watchdog()
    {
        {
            std::lock_guard lock(fMutex);
            fFinished = true;
        }
        fDone.notify_all();
        fThread.join();
    }

private:
    std::mutex fMutex;
    std::condition_variable fDone;
    bool fFinished = false;
    std::thread fThread;
};

// The condition is polled while Qt events are processed, so callbacks the listener queues to the
// main thread run in between. It returns false once timeoutMs has passed. With a condition that is
// always false, it acts as a sleep that still delivers callbacks.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Events are processed for at most 10 ms per round, and the 1 ms sleep keeps the loop from
        // spinning flat out when no events are queued.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Records every callback ("message:<body>", "stop", "error:<text>") and
// whether it ran on the main thread; hooks let a test react.
class Recorder : public IStompClientListener {
public:
    std::vector<std::string> events;
    bool allOnMainThread = true;
    // Receives the listener's flag. The tests set it to true to end listening after the current
    // frame.
    std::function<void(bool &)> onMessage;
    // Receives the client by reference, so a test can swap in another session; the listener reads
    // from it from then on.
    std::function<void(StompClientPtr &, bool &)> onError;

    void OnMessage(const StompClientPtr &, const StompFramePtr &frame, bool &listening) override
    {
        note("message:" + frame->Body().toStdString());
        if (onMessage)
            onMessage(listening);
    }
    void OnStopListen(const StompClientPtr &) override { note("stop"); }
    void OnExceptionListen(StompClientPtr &client, const QString &message, bool &listening) override
    {
        note("error:" + message.toStdString());
        if (onError)
            onError(client, listening);
    }
    size_t count(const std::string &prefix) const
    {
        // rfind(prefix, 0) == 0 is a starts-with test, so "error" counts every "error:..." entry.
        return std::count_if(
            events.begin(), events.end(), [&](const std::string &e) { return e.rfind(prefix, 0) == 0; });
    }

private:
    void note(std::string event)
    {
        // Compares against the application's thread, not the thread that created the recorder.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            allOnMainThread = false;
        events.push_back(std::move(event));
    }
};

StompClientPtr openBroker(int port = halvora::test::brokerPort())
{
    return StompUtils::NewStomp(halvora::test::brokerHost(), port, {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0);
}

// Asking for a receipt and waiting for it means the broker has the subscription in place before a
// test publishes, so the first message cannot arrive ahead of it.
void subscribeConfirmed(IStompClient &c, const QString &destination)
{
    auto h = StompUtils::NewHeaders();
    h->Add(u"receipt"_s, u"sub"_s);
    c.Subscribe(destination, amAuto, h);
    StompFramePtr receipt = c.Receive(5000);
    ASSERT_NE(receipt, nullptr);
    ASSERT_EQ(receipt->Command(), u"RECEIPT"_s);
}

// Opens a plain session to a loopback fake peer, with no login or password.
StompClientPtr fakeSession(int port)
{
    auto client = std::make_shared<TStompClient>();
    client->Connect(u"127.0.0.1"_s, port, {}, STOMP_Version_1_0);
    return client;
}

// Relays one client connection to the broker until cut.
class Relay {
public:
    // Binding to port 0 on loopback lets the kernel choose a free port, which getsockname reads
    // back into fPort.
    Relay()
    {
        fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fListen, reinterpret_cast<sockaddr *>(&addr), len);
        ::listen(fListen, 1);
        ::getsockname(fListen, reinterpret_cast<sockaddr *>(&addr), &len);
        fPort = ntohs(addr.sin_port);
        // The pump thread starts only after fPort is set.
        fThread = std::thread([this] { pump(); });
    }
    // Cutting first lets the pump loop leave within one 20 ms poll. If no client ever connected,
    // the join can wait up to the 10 s accept poll.
    ~Relay()
    {
        cut();
        fThread.join();
        ::close(fListen);
    }
    int port() const { return fPort; }
    // Only sets the flag. The pump thread closes both sockets when it next wakes, and the client
    // then sees its connection end.
    void cut() { fCut = true; }

private:
    // Accepts a single client, connects it to the broker, and copies bytes both ways until a cut,
    // an end of stream or a short send.
    void pump()
    {
        pollfd a{fListen, POLLIN, 0};
        if (::poll(&a, 1, 10000) <= 0)
            return;
        const int client = ::accept(fListen, nullptr, nullptr);
        const int broker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(halvora::test::brokerPort()));
        ::inet_pton(AF_INET, halvora::test::brokerHost().toLatin1().constData(), &addr.sin_addr);
        if (::connect(broker, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
            while (!fCut) {
                pollfd p[2] = {{client, POLLIN, 0}, {broker, POLLIN, 0}};
                // The short poll is what lets the loop notice fCut soon after it is set.
                if (::poll(p, 2, 20) <= 0)
                    continue;
                char chunk[65536];
                if ((p[0].revents & POLLIN) && !forward(client, broker, chunk, sizeof chunk))
                    break;
                if ((p[1].revents & POLLIN) && !forward(broker, client, chunk, sizeof chunk))
                    break;
            }
        }
        ::close(client);
        ::close(broker);
    }
    static bool forward(int from, int to, char *chunk, size_t size)
    {
        const ssize_t n = ::recv(from, chunk, size, 0);
        // recv returning 0 (the other side closed) or an error stops the relay, and so does a
        // partial send. MSG_NOSIGNAL makes writing to a closed socket return an error instead of
        // raising SIGPIPE in the test process.
        return n > 0 && ::send(to, chunk, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
    }

    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fCut{false};
    std::thread fThread;
};

TEST(StompListener, DeliversBrokerFramesOnMainThreadInOrder)
{
    Watchdog watchdog(30);
    const QString dest = halvora::test::uniqueDestination(u"listener"_s);
    StompClientPtr session = openBroker();
    subscribeConfirmed(*session, dest);
    Recorder recorder;
    // The listener starts reading on construction, while the recorder is still only filled through
    // events processed on the main thread.
    TStompClientListener listener(session, recorder, u"Tread_Queue_"_s + dest);

    StompClientPtr publisher = openBroker();
    for (const QString &body : {u"one"_s, u"two"_s, u"three"_s})
        publisher->Send(dest, body);
    // No stop has been requested, so three events means all three messages arrived.
    ASSERT_TRUE(spinUntil([&] { return recorder.events.size() == 3; }));
    session->Unsubscribe(dest); // the owner unsubscribes before stopping
    listener.StopListening();
    // StopListening returns only after the listener thread has finished, and "stop" is recorded
    // once, after every message.
    EXPECT_TRUE(listener.IsFinished());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"message:one", "message:two", "message:three", "stop"}));
    EXPECT_TRUE(recorder.allOnMainThread);
}

TEST(StompListener, SilentDestinationGivesNoCallbacks)
{
    Watchdog watchdog(30);
    StompClientPtr session = openBroker();
    subscribeConfirmed(*session, halvora::test::uniqueDestination(u"silent"_s));
    Recorder recorder;
    TStompClientListener listener(session, recorder);
    // Processes events for 300 ms with a condition that is never true, giving any frame time to
    // arrive.
    spinUntil([] { return false; }, 300);
    EXPECT_TRUE(recorder.events.empty());
    listener.StopListening(); // returns after at most one poll time-out
    EXPECT_TRUE(listener.IsFinished());
    EXPECT_EQ(recorder.events, std::vector<std::string>{"stop"});
}

// The listener is handing frames over while the main thread, which has not
// served them, calls StopListening: it must return, and nothing may follow
// OnStopListen. Tried at several moments of the race.
TEST(StompListener, StopWhileHandOverIsPending)
{
    Watchdog watchdog(60);
    // The delays range from stopping at once to stopping well after hand-overs began. Each is
    // tried with and without first serving some frames.
    for (int delayMs : {0, 1, 5, 20, 100}) {
        for (bool servedSome : {false, true}) {
            SCOPED_TRACE("delay " + std::to_string(delayMs) + (servedSome ? " after serving" : ""));
            std::atomic<bool> stop{false};
            // The peer keeps sending MESSAGE frames until stop is set, so a hand-over to the main
            // thread is always pending when StopListening is called.
            FakePeer peer([&](FakeConnection &c) {
                FakePeer::handshake(c);
                for (int i = 0; !stop && i < 100000; ++i)
                    c.send("MESSAGE\n\nm" + std::to_string(i) + N);
            });
            Recorder recorder;
            {
                // The inner scope destroys the listener while the peer is still sending, so the
                // destructor also runs during the race.
                TStompClientListener listener(fakeSession(peer.port()), recorder);
                if (servedSome)
                    spinUntil([&] { return recorder.events.size() >= 3; });
                QThread::msleep(static_cast<unsigned long>(delayMs));
                listener.StopListening();
                EXPECT_TRUE(listener.IsFinished());
                const size_t atStop = recorder.events.size();
                // A further 50 ms of event processing would deliver any callback queued before the
                // stop.
                spinUntil([] { return false; }, 50); // nothing may arrive later
                EXPECT_EQ(recorder.events.size(), atStop);
            }
            // Set only after the listener is gone, so the flood lasts through the whole stop.
            stop = true;
            ASSERT_FALSE(recorder.events.empty());
            EXPECT_EQ(recorder.events.back(), "stop");
            EXPECT_EQ(recorder.count("stop"), 1u);
            EXPECT_EQ(recorder.count("error"), 0u);
            // Without serving, the main thread processed no events before StopListening, so
            // pending frames are dropped rather than delivered: only "stop" remains.
            if (!servedSome) {
                EXPECT_EQ(recorder.events.size(), 1u);
            }
        }
    }
}

TEST(StompListener, CallbackStopsTheListener)
{
    Watchdog watchdog(30);
    // Setting StompListening, and calling StopListening inside the callback.
    for (bool viaFlag : {true, false}) {
        SCOPED_TRACE(viaFlag ? "flag" : "StopListening in callback");
        FakePeer peer([](FakeConnection &c) {
            FakePeer::handshake(c);
            // Both frames go out in one write; the peer then waits for the client to close.
            c.send("MESSAGE\n\nfirst" + N + "MESSAGE\n\nsecond" + N);
            c.waitClosed();
        });
        Recorder recorder;
        // Held by pointer so the hook can call StopListening on it. The hook is set after
        // construction, but callbacks run only when spinUntil processes events, so it is in place
        // before the first delivery.
        auto listener = std::make_unique<TStompClientListener>(fakeSession(peer.port()), recorder);
        recorder.onMessage = [&](bool &listening) {
            if (viaFlag)
                listening = true;
            else
                listener->StopListening();
        };
        // Both ways end the listener after the first frame, so "second" is never delivered.
        ASSERT_TRUE(spinUntil([&] { return listener->IsFinished(); }));
        spinUntil([] { return false; }, 50);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"message:first", "stop"}));
        listener.reset();
    }
}

TEST(StompListener, ReportsEachFailedPollOnMainThread)
{
    Watchdog watchdog(30);
    FakePeer peer([](FakeConnection &c) {
        FakePeer::handshake(c);
        // An ERROR frame, then a MESSAGE, then the connection closes.
        c.send("ERROR\nmessage:Queue full\n\n" + N + "MESSAGE\n\nafter" + N);
        c.close();
    });
    Recorder recorder;
    TStompClientListener listener(fakeSession(peer.port()), recorder);
    // An error of OnMessage is reported like a receive error.
    recorder.onMessage = [](bool &) { throw std::runtime_error("parser failed"); };
    // Ends listening at the fourth error. Before that, each failed poll is reported again.
    recorder.onError = [&](StompClientPtr &, bool &listening) {
        if (recorder.count("error") == 4)
            listening = true;
    };
    ASSERT_TRUE(spinUntil([&] { return listener.IsFinished(); }));
    // "Queue full" comes from the ERROR frame's message header (1). The MESSAGE is recorded, and
    // its throwing hook is reported (2, 3). Two polls then meet the closed connection (4, 5), and
    // the flag set at the fourth error ends listening (6).
    ASSERT_EQ(recorder.events.size(), 6u);
    EXPECT_EQ(recorder.events[0], "error:Queue full");
    EXPECT_EQ(recorder.events[1], "message:after");
    EXPECT_EQ(recorder.events[2], "error:parser failed");
    EXPECT_EQ(recorder.events[3], "error:Connection Closed Gracefully.");
    EXPECT_EQ(recorder.events[4], "error:Connection Closed Gracefully.");
    EXPECT_EQ(recorder.events[5], "stop");
    EXPECT_TRUE(recorder.allOnMainThread);
}

TEST(StompListener, ResubscribesAfterItsConnectionWasCut)
{
    Watchdog watchdog(60);
    const QString dest = halvora::test::uniqueDestination(u"recover"_s);
    // The first session goes through the relay, so its connection alone can be cut while the
    // publisher and the replacement talk to the broker directly.
    Relay relay;
    StompClientPtr first = openBroker(relay.port());
    subscribeConfirmed(*first, dest);
    Recorder recorder;
    StompClientPtr replacement;
    // Only the first error opens and subscribes a direct session. Assigning it to client makes the
    // listener poll it from then on.
    recorder.onError = [&](StompClientPtr &client, bool &) {
        if (replacement)
            return;
        replacement = openBroker();
        subscribeConfirmed(*replacement, dest);
        client = replacement;
    };
    TStompClientListener listener(first, recorder);
    StompClientPtr publisher = openBroker();

    publisher->Send(dest, u"before cut"_s);
    ASSERT_TRUE(spinUntil([&] { return recorder.count("message") == 1; }));
    // Ends the first session's connection, so its next poll fails and the error hook runs.
    relay.cut();
    ASSERT_TRUE(spinUntil([&] { return replacement != nullptr; }));
    publisher->Send(dest, u"after cut"_s);
    ASSERT_TRUE(spinUntil([&] { return recorder.count("message") == 2; }));
    listener.StopListening();

    EXPECT_EQ(recorder.events.front(), "message:before cut");
    // Compared as a prefix, since the message may carry more text after it.
    EXPECT_EQ(recorder.events[1].rfind("error:Connection Closed Gracefully.", 0), 0u) << recorder.events[1];
    EXPECT_EQ(recorder.events[recorder.events.size() - 2], "message:after cut");
    EXPECT_EQ(recorder.events.back(), "stop");
    EXPECT_EQ(recorder.count("error"), 1u) << "the replaced session is read from the next poll on";
}

} // namespace
