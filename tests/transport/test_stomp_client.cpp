// The client session: exact frames, framing of what arrives, errors, a
// bounded and abortable opening, and a round trip through the real broker.
#include "FakePeer.h"
#include "SilentHost.h"
#include "StompErrorText.h"
#include "broker/BrokerAddress.h"
#include "transport/StompClient.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace Qt::StringLiterals;
using halvora::test::errorOf;
using halvora::test::FakeConnection;
using halvora::test::FakePeer;
using halvora::test::SilentHost;
using namespace std::chrono_literals;

// A one-byte string holding the NUL that ends every STOMP frame; a char literal concatenation
// would stop at the NUL.
const std::string N(1, '\0');

// Returns a client already connected as guest; Connect throws EStomp on failure, so callers read
// the message through errorOf.
std::shared_ptr<TStompClient> connectTo(int port, TStompAcceptProtocol version = STOMP_Version_1_0,
                                        const QString &clientId = {})
{
    auto client = std::make_shared<TStompClient>();
    client->SetUserName(u"guest"_s).SetPassword(u"vbrok"_s);
    client->Connect(u"127.0.0.1"_s, port, clientId, version);
    return client;
}

// A loopback port nothing listens on.
int unusedPort()
{
    // Binding to port 0 makes the system pick a free port, and closing the socket releases it, so
    // nothing listens there afterwards unless another process takes it in between.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Descriptors the process holds; a failed or closed session must leave none.
int openFdCount()
{
    // Only before-and-after counts are compared, so any descriptor QDir itself holds while listing
    // cancels out.
    return static_cast<int>(QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System).size());
}

// ---- against a fake peer ----

TEST(StompClientWire, ConnectFramesAndHandshakeValues)
{
    std::string seen10, seen11;
    {
        // The peer records the CONNECT frame and stays until the client closes; the client leaving
        // the scope ends the script, and the peer's destructor joins it.
        FakePeer peer([&](FakeConnection &c) {
            seen10 = FakePeer::handshake(c);
            c.waitClosed();
        });
        auto client = connectTo(peer.port());
        EXPECT_EQ(client->GetSession(), u"fake-1"_s);
        EXPECT_EQ(client->GetProtocolVersion(), u"1.0"_s);
        EXPECT_EQ(client->GetServer(), u"fake/1"_s);
        EXPECT_TRUE(client->Connected());
    }
    // With version 1.0 only login and passcode are sent, with no accept-version, heart-beat or
    // client-id; readFrame strips the NUL, so the expected text has none.
    EXPECT_EQ(seen10, "CONNECT\nlogin:guest\npasscode:vbrok\n\n");
    {
        // This script ends right after the handshake, and the client returned by connectTo is a
        // temporary destroyed at the end of the statement.
        FakePeer peer([&](FakeConnection &c) { seen11 = FakePeer::handshake(c); });
        connectTo(peer.port(), STOMP_Version_1_1, u"station-3"_s);
    }
    // Version 1.1 puts heart-beat and accept-version before the credentials and client-id after
    // them, in exactly this order.
    EXPECT_EQ(seen11,
              "CONNECT\nheart-beat:0,1000\naccept-version:1.1\nlogin:guest\npasscode:vbrok\n"
              "client-id:station-3\n\n");
}

TEST(StompClientWire, FramesWrittenByEachOperation)
{
    std::vector<std::string> frames;
    {
        FakePeer peer([&](FakeConnection &c) {
            FakePeer::handshake(c);
            // Collects frames until readFrame gives an empty string, which happens once the client
            // closes; the peer's destructor joins this thread, so frames is complete after the
            // scope.
            for (std::string f = c.readFrame(); !f.empty(); f = c.readFrame())
                frames.push_back(f);
        });
        auto client = connectTo(peer.port());
        std::vector<std::string> hooked;
        client->SetOnBeforeSendFrame(
            [&](const StompFramePtr &f) { hooked.push_back("before " + f->Command().toStdString()); });
        client->SetOnAfterSendFrame(
            [&](const StompFramePtr &f) { hooked.push_back("after " + f->Command().toStdString()); });
        auto extra = StompUtils::NewHeaders();
        // Extra headers go out in insertion order, b before a, after the client's own destination
        // and ack headers.
        extra->Add(u"b"_s, u"2"_s).Add(u"a"_s, u"1"_s);
        client->Subscribe(u"/topic/t"_s, amAuto, extra);
        client->Unsubscribe(u"/topic/t"_s);
        // The body goes out as UTF-8, so ü and ß each take two bytes in the expected SEND frame.
        client->Send(u"/topic/t"_s, u"Grüße"_s, extra);
        client->BeginTransaction(u"tx1"_s);
        EXPECT_TRUE(client->InTransaction());
        client->Send(u"/topic/t"_s, u"in tx"_s, u"tx1"_s, nullptr);
        client->Ack(u"m-1"_s);
        client->Nack(u"m-2"_s, u"tx1"_s);
        // A call that fails on transaction state throws before writing; the final comparison of
        // frames checks that nothing was sent for it.
        EXPECT_EQ(errorOf([&] { client->BeginTransaction(u"tx1"_s); }),
                  u"Begin Transaction Error. Transaction [tx1] still open"_s);
        client->CommitTransaction(u"tx1"_s);
        EXPECT_FALSE(client->InTransaction());
        EXPECT_EQ(errorOf([&] { client->CommitTransaction(u"never"_s); }),
                  u"Commit Transaction Error. Transaction [never] not found"_s);
        EXPECT_EQ(errorOf([&] { client->AbortTransaction(u"tx1"_s); }),
                  u"Abort Transaction Error. Transaction [tx1] not found"_s);
        client->BeginTransaction(u"tx2"_s);
        client->AbortTransaction(u"tx2"_s);
        // Queue still holds the destination of the last Subscribe.
        EXPECT_EQ(client->Queue(), u"/topic/t"_s) << "Unsubscribe leaves Queue as it was";
        EXPECT_EQ(hooked.front(), "before SUBSCRIBE");
        EXPECT_EQ(hooked[1], "after SUBSCRIBE");
        client->Disconnect();
        EXPECT_FALSE(client->Connected());
    } // the peer has read everything once it is gone
    // One entry per successful operation, in call order; the three failed transaction calls have
    // none.
    const std::vector<std::string> expected = {
        "SUBSCRIBE\ndestination:/topic/t\nack:auto\nb:2\na:1\n\n",
        "UNSUBSCRIBE\ndestination:/topic/t\n\n",
        "SEND\ndestination:/topic/t\nb:2\na:1\n\nGr\xc3\xbc\xc3\x9f"
        "e",
        "BEGIN\ntransaction:tx1\n\n",
        "SEND\ndestination:/topic/t\ntransaction:tx1\n\nin tx",
        "ACK\nmessage-id:m-1\n\n",
        "NACK\nmessage-id:m-2\ntransaction:tx1\n\n",
        "COMMIT\ntransaction:tx1\n\n",
        "BEGIN\ntransaction:tx2\n\n",
        "ABORT\ntransaction:tx2\n\n",
        "DISCONNECT\n\n",
    };
    EXPECT_EQ(frames, expected) << "failed transaction calls write nothing";
}

// What the peer sends after CONNECTED, what Receive calls (timeout in ms)
// should give: frame bodies, "-" for no frame, "!text" for an EStomp, each
// after "~reason|" for every malformed frame dropped during that call.
TEST(StompClientWire, ReceiveFramingTable)
{
    // One Receive call and the bytes the peer sends just before it.
    struct Step {
        std::string bytes; // sent before this receive ("" sends nothing)
        int pauseMs;       // peer pause after sending
        int timeoutMs;
        std::string expect;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // Used to check that content-length counts bytes: a length in characters would cut this body
    // short.
    const std::string patient = "Zo\xc3\xab \xc3\x9cnal \xe6\x82\xa3\xe8\x80\x85"; // 11 characters, 17 bytes
    // A single header line of 1 MiB, which is under the client's frame limit and so must be read.
    const std::string bigValue(1 << 20, 'v');
    const std::vector<Case> cases = {
        {"heart-beat line feeds give nothing",
         {{"\n\n\n", 0, 100, "-"},
          {"\nMESSAGE\n\none" + N + "\n\n\nMESSAGE\n\ntwo" + N, 0, 1000, "one"},
          {"", 0, 1000, "two"},
          {"\n", 0, 100, "-"}}},
        {"half frame is kept across a time-out",
         {{"MESSAGE\nward:7\n\nbed 1", 0, 150, "-"}, {"2 alarm" + N, 0, 1000, "bed 12 alarm"}}},
        {"content-length in bytes, no line feed after NUL",
         {{"MESSAGE\ncontent-length:" + std::to_string(patient.size()) + "\n\n" + patient + N + "MESSAGE\n\nnext" + N,
           0,
           1000,
           patient},
          {"", 0, 1000, "next"}}},
        {"content-length body may hold a NUL",
         {{"MESSAGE\ncontent-length:3\n\na" + N + "b" + N, 0, 1000, "a" + N + "b"}}},
        {"first of two content-lengths frames the body",
         {{"MESSAGE\ncontent-length:3\ncontent-length:1\n\na" + N + "b" + N + "MESSAGE\n\nok" + N,
           0,
           1000,
           "a" + N + "b"},
          {"", 0, 1000, "ok"}}},
        {"content-length frame arriving in pieces",
         {{"MESSAGE\ncontent-len", 0, 100, "-"}, {"gth:5\n\nab", 0, 100, "-"}, {"cde" + N, 0, 1000, "abcde"}}},
        {"wrong content-length is dropped, the next frame follows in the same call",
         {{"MESSAGE\ncontent-length:2\n\nabcd" + N + "MESSAGE\n\nok" + N,
           0,
           1000,
           "~content-length 2 does not end at the frame's NUL|ok"}}},
        {"wrong content-length: the rest of the frame arriving later is skipped",
         {{"MESSAGE\ncontent-length:2\n\nabcd", 0, 300, "~content-length 2 does not end at the frame's NUL|-"},
          {"MESSAGE\n\nnot a frame" + N + "MESSAGE\n\nok" + N, 0, 1000, "ok"}}},
        {"content-length longer than what was sent: the frame behind it comes once the sender pauses",
         {{"MESSAGE\ncontent-length:500\n\nabc" + N + "\nMESSAGE\n\nok" + N,
           0,
           300,
           "~content-length 500 runs past the end of the frame|ok"}}},
        {"content-length over the frame limit",
         {{"MESSAGE\ncontent-length:2000000000\n\nabc" + N + "MESSAGE\n\nok" + N,
           0,
           1000,
           "~content-length 2000000000 over the frame limit of 268435456 bytes|ok"}}},
        {"NUL inside a header value",
         {{"MESSAGE\nnote:a" + N + "b\nid:7\n\nbody" + N + "\nMESSAGE\n\nok" + N,
           0,
           1000,
           "~NUL inside the frame head|ok"}}},
        {"garbage without line feed",
         {{"\x01\x02garbage" + N + "MESSAGE\n\nok" + N, 0, 1000, "~NUL inside the frame head|ok"}}},
        {"header line without colon",
         {{"MESSAGE\nnocolon\n\nx" + N + "MESSAGE\n\nok" + N, 0, 1000, "~header line without a colon|ok"}}},
        {"invalid UTF-8 arrives replaced",
         {{"MESSAGE\n\nA\xff\xfe"
           "B" +
               N,
           0,
           1000,
           "A\xef\xbf\xbd\xef\xbf\xbd"
           "B"}}},
        {"1 MB header line", {{"MESSAGE\nbig:" + bigValue + "\n\nafter" + N, 0, 2000, "after"}}},
        {"ERROR frame raises its message",
         {{"ERROR\nmessage:Unknown destination\n\ndetails" + N, 0, 1000, "!Unknown destination"}}},
        {"peer closes mid-frame",
         {{"MESSAGE\n\nhalf", 50, 100, "-"},
          {"<close>", 0, 1000, "!Connection Closed Gracefully.\r\nMESSAGE\n\nhalf"}}},
        {"peer closes between frames", {{"<close>", 0, 1000, "!Connection Closed Gracefully."}}},
    };
    // Taken before any case, so every socket opened by every peer and client must be closed again
    // by the end.
    const int fdsBefore = openFdCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, int>> script;
        for (const Step &s : c.steps)
            script.emplace_back(s.bytes, s.pauseMs);
        // The peer sends step i only after the client's receive i-1 finished,
        // signalled by a line on a simple hand-shake counter.
        std::atomic<int> receivesDone{0};
        // The peer sends step i only once receivesDone reaches i; step 0 needs no signal and goes
        // right after the handshake.
        FakePeer peer([&](FakeConnection &conn) {
            FakePeer::handshake(conn);
            for (size_t i = 0; i < script.size(); ++i) {
                while (receivesDone.load() < static_cast<int>(i))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // "<close>" is a marker, not bytes: the peer closes its end and the script ends.
                if (script[i].first == "<close>") {
                    conn.close();
                    return;
                }
                if (!script[i].first.empty())
                    conn.send(script[i].first);
                std::this_thread::sleep_for(std::chrono::milliseconds(script[i].second));
            }
            // Keeps the connection open after the last step, so a final receive sees a time-out
            // rather than a close.
            conn.waitClosed();
        });
        auto client = connectTo(peer.port());
        std::string got;
        // Each frame the client drops appends "~reason|" before that receive's own outcome,
        // matching the table's expect strings.
        client->SetOnDiscardedFrame(
            [&](const TDiscardedFrame &aFrame) { got += "~" + aFrame.Reason.toStdString() + "|"; });
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Releases the peer to send step i now that receive i-1 has finished.
            if (i > 0)
                receivesDone = static_cast<int>(i);
            got.clear();
            try {
                StompFramePtr frame;
                // Let the step's bytes arrive before a short time-out starts.
                if (c.steps[i].timeoutMs < 500)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // Receive gives false on a time-out, shown as "-"; an EStomp such as an ERROR
                // frame or a closed connection becomes "!" plus its message.
                got += client->Receive(frame, c.steps[i].timeoutMs) ? frame->Body().toStdString() : "-";
            } catch (const EStomp &e) {
                got += "!" + e.Message().toStdString();
            }
            // Compares at most 200 characters, so a failure with a long body does not flood the
            // output.
            EXPECT_EQ(got.size() > 200 ? got.substr(0, 200) : got, c.steps[i].expect);
        }
        receivesDone = static_cast<int>(c.steps.size());
        // Destroying the client closes its socket, which ends the peer's waitClosed; the peer's
        // destructor at the end of the iteration then joins the script.
        client.reset(); // closes the socket so the peer's script ends
    }
    EXPECT_EQ(openFdCount(), fdsBefore);
}

TEST(StompClientWire, BigHeaderValueIsIntact)
{
    const std::string value(1 << 20, 'q');
    FakePeer peer([&](FakeConnection &c) {
        FakePeer::handshake(c);
        c.send("MESSAGE\nbig:" + value + "\n\nb" + N);
        c.waitClosed();
    });
    auto client = connectTo(peer.port());
    // This overload returns the frame, or null when nothing came within 2000 ms.
    StompFramePtr frame = client->Receive(2000);
    ASSERT_NE(frame, nullptr);
    // Sizes are compared in QString units, which equal bytes here because every character is
    // ASCII.
    EXPECT_EQ(frame->Headers()->Value(u"big"_s).size(), qsizetype(value.size()));
}

TEST(StompClientWire, HandshakeFailures)
{
    const int fdsBefore = openFdCount();
    {
        FakePeer peer([](FakeConnection &c) {
            // The peer reads CONNECT and answers ERROR; Connect throws with the ERROR frame's
            // message header as its text and leaves the client disconnected.
            c.readFrame();
            c.send("ERROR\nmessage:Authentication failed\n\n" + N);
            c.waitClosed();
        });
        auto client = std::make_shared<TStompClient>();
        EXPECT_EQ(errorOf([&] { client->Connect(u"127.0.0.1"_s, peer.port(), {}, STOMP_Version_1_0); }),
                  u"Authentication failed"_s);
        EXPECT_FALSE(client->Connected());
    }
    {
        // A broker that never answers: the connect budget runs out.
        FakePeer peer([](FakeConnection &c) { c.waitClosed(10000); });
        auto client = std::make_shared<TStompClient>();
        // The peer accepts but never answers CONNECT, so after 300 ms the error names both the
        // missing answer and the time-out.
        client->SetConnectBudget(300);
        const QString error = errorOf([&] { client->Connect(u"127.0.0.1"_s, peer.port(), {}, STOMP_Version_1_0); });
        EXPECT_TRUE(error.startsWith(u"No answer to CONNECT"_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(u"Connection timed out"_s)) << error.toStdString();
        EXPECT_FALSE(client->Connected());
    }
    {
        // Nothing listens on a port we just released.
        const int port = unusedPort();
        // connectTo throws before returning, so no client is kept.
        const QString error = errorOf([&] { connectTo(port); });
        EXPECT_TRUE(error.contains(u"Connection refused"_s)) << error.toStdString();
    }
    {
        // A client that never connected makes Receive and Send throw "Not connected.".
        TStompClient idle;
        EXPECT_FALSE(idle.Connected());
        EXPECT_EQ(errorOf([&] { idle.Receive(10); }), u"Not connected."_s);
        EXPECT_EQ(errorOf([&] { idle.Send(u"/topic/x"_s, u"x"_s); }), u"Not connected."_s);
    }
    // Each failed handshake must have closed its socket, so the count is back to where it started.
    EXPECT_EQ(openFdCount(), fdsBefore) << "failed handshakes close their sockets";
}

TEST(StompClientWire, ReceiptChecks)
{
    FakePeer peer([](FakeConnection &c) {
        FakePeer::handshake(c);
        // Three frames in one send: a matching RECEIPT, a RECEIPT for another id, and a MESSAGE;
        // each Receipt call below takes the next one in order.
        c.send("RECEIPT\nreceipt-id:r1\n\n" + N + "RECEIPT\nreceipt-id:other\n\n" + N + "MESSAGE\n\n" + N);
        c.waitClosed();
    });
    auto client = connectTo(peer.port());
    EXPECT_TRUE(client->Receipt(u"r1"_s));
    // Receipt throws when the RECEIPT carries a different id, and when the next frame is not a
    // RECEIPT at all.
    EXPECT_EQ(errorOf([&] { client->Receipt(u"r2"_s); }), u"Receipt receipt-id error"_s);
    EXPECT_EQ(errorOf([&] { client->Receipt(u"r3"_s); }), u"Receipt command error"_s);
    client->SetReceiptTimeout(20);
    // With nothing left to read, the 20 ms receipt timeout makes Receipt return false instead of
    // throwing.
    EXPECT_FALSE(client->Receipt(u"r4"_s));
}

// ---- bounded and abortable opening ----

const char *nameOf(SilentHost::Kind kind)
{
    return kind == SilentHost::Kind::Accepting ? "accepts, never answers" : "TCP handshake never completes";
}

// The error of opening a session to host; without options as existing callers do.
QString openSilent(const SilentHost &host, const TStompConnectOptions *options = nullptr)
{
    // Options are passed only when given, so the overload without options, which uses the default
    // budget, is exercised too.
    return errorOf([&] {
        if (options)
            StompUtils::NewStomp(u"127.0.0.1"_s, host.port(), {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0, *options);
        else
            StompUtils::NewStomp(u"127.0.0.1"_s, host.port(), {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0);
    });
}

TEST(StompClientOpening, SilentHostRunsOutTheBudget)
{
    const int fdsBefore = openFdCount();
    // Accepting completes TCP, so the error starts at the CONNECT exchange; Unreachable fails in
    // the TCP connect itself and names the address.
    const struct {
        SilentHost::Kind kind;
        int budgetMs; // 0: NewStomp without options
        QString expected;
    } cases[] = {
        {SilentHost::Kind::Accepting, 0, u"No answer to CONNECT"_s},
        {SilentHost::Kind::Unreachable, 500, u"Connection timed out (127.0.0.1:"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        SilentHost host(c.kind);
        TStompConnectOptions options;
        if (c.budgetMs > 0)
            options.ConnectBudgetMs = c.budgetMs;
        QElapsedTimer timer;
        timer.start();
        const QString error = openSilent(host, c.budgetMs > 0 ? &options : nullptr);
        // The elapsed time is only printed, never asserted; for the case without options this
        // prints the default budget held in options.
        std::printf("silent host (%s), budget %d ms: failed after %lld ms\n",
                    nameOf(c.kind),
                    options.ConnectBudgetMs,
                    static_cast<long long>(timer.elapsed()));
        EXPECT_TRUE(error.contains(u"Connection timed out"_s)) << error.toStdString();
        EXPECT_TRUE(error.startsWith(c.expected)) << error.toStdString();
    }
    EXPECT_EQ(openFdCount(), fdsBefore) << "timed-out attempts close their sockets";
}

TEST(StompClientOpening, AbortFromAnotherThreadEndsTheAttempt)
{
    const int fdsBefore = openFdCount();
    for (const auto kind : {SilentHost::Kind::Accepting, SilentHost::Kind::Unreachable}) {
        SCOPED_TRACE(nameOf(kind));
        SilentHost host(kind);
        TStompConnectOptions options;
        // The budget is long enough that, within the test, only the abort can end the attempt.
        options.ConnectBudgetMs = 20000; // only the abort ends it early
        options.Abort = std::make_shared<halvora::net::ConnectAbort>();
        QString error;
        // The attempt runs on its own thread so that this thread can fire the abort while it
        // waits.
        std::thread attempt([&] { error = openSilent(host, &options); });
        std::this_thread::sleep_for(300ms); // into its wait (the outcome is the same if not)
        QElapsedTimer timer;
        timer.start();
        options.Abort->Abort();
        attempt.join();
        std::printf("silent host (%s): attempt released %lld ms after the abort\n",
                    nameOf(kind),
                    static_cast<long long>(timer.elapsed()));
        // The error names the host and port of the cancelled attempt.
        EXPECT_EQ(error, u"Connection attempt cancelled (127.0.0.1:%1)"_s.arg(host.port()));
        // A fired abort stays fired: the next attempt with it ends at once.
        EXPECT_EQ(openSilent(host, &options), error);
    }
    EXPECT_EQ(openFdCount(), fdsBefore) << "cancelled attempts close their sockets";
}

// ---- against the real broker ----

class StompClientBroker : public ::testing::Test {
protected:
    static StompClientPtr open()
    {
        return StompUtils::NewStomp(
            halvora::test::brokerHost(), halvora::test::brokerPort(), {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0);
    }
    // Subscribes and waits until the broker confirms it.
    static void subscribe(IStompClient &c, const QString &destination)
    {
        auto h = StompUtils::NewHeaders();
        // The receipt header makes the broker answer with a RECEIPT once SUBSCRIBE is handled, so
        // anything published afterwards reaches this subscription.
        h->Add(u"receipt"_s, u"sub"_s);
        c.Subscribe(destination, amAuto, h);
        // A fatal assertion in this helper returns only from the helper; the calling test goes on.
        StompFramePtr receipt = c.Receive(5000);
        ASSERT_NE(receipt, nullptr);
        ASSERT_EQ(receipt->Command(), u"RECEIPT"_s);
    }
    const QString dest = halvora::test::uniqueDestination(u"client"_s);
};

TEST_F(StompClientBroker, ConnectSendReceiveWithCustomHeaders)
{
    StompClientPtr subscriber = open();
    EXPECT_TRUE(subscriber->Connected());
    EXPECT_EQ(subscriber->GetProtocolVersion(), u"1.0"_s);
    EXPECT_FALSE(subscriber->GetSession().isEmpty());
    EXPECT_FALSE(subscriber->GetServer().isEmpty());
    subscribe(*subscriber, dest);

    StompClientPtr publisher = open();
    auto h = StompUtils::NewHeaders();
    // Header values with non-ASCII characters and a colon must come back unchanged.
    h->Add(u"bedid"_s, u"12"_s).Add(u"patient"_s, u"Zoë Ünal 患者"_s).Add(u"code"_s, u"A:1"_s);
    const QString body = u"Bett 12 — SpO₂ 85 %\nZoë Ünal"_s;
    publisher->Send(dest, body, h);

    StompFramePtr frame = subscriber->Receive(5000);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Command(), u"MESSAGE"_s);
    EXPECT_EQ(frame->Body(), body);
    const IStompHeaders &got = *frame->Headers();
    EXPECT_EQ(got.Value(u"bedid"_s), u"12"_s);
    EXPECT_EQ(got.Value(u"patient"_s), u"Zoë Ünal 患者"_s);
    EXPECT_EQ(got.Value(u"code"_s), u"A:1"_s);
    EXPECT_EQ(got.Value(u"destination"_s), dest);
    EXPECT_FALSE(got.Value(u"message-id"_s).isEmpty());

    // The caller's content-length (UTF-8 bytes) comes back and frames the body.
    auto withLength = StompUtils::NewHeaders();
    // The length counts UTF-8 bytes, not QString units; characters such as ü, ₂ and 患 take several
    // bytes each.
    withLength->Add(u"content-length"_s, QString::number(body.toUtf8().size()));
    publisher->Send(dest, body, withLength);
    // Sent straight after, so a body framed too long by content-length would swallow this frame.
    publisher->Send(dest, u"after"_s);
    frame = subscriber->Receive(5000);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Body(), body);
    frame = subscriber->Receive(5000);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Body(), u"after"_s);
}

TEST_F(StompClientBroker, AbortEndsAReceiveInProgress)
{
    TStompConnectOptions options;
    // The same abort object that guards the opening also ends a later Receive on the session.
    options.Abort = std::make_shared<halvora::net::ConnectAbort>();
    StompClientPtr session = StompUtils::NewStomp(halvora::test::brokerHost(),
                                                  halvora::test::brokerPort(),
                                                  {},
                                                  u"guest"_s,
                                                  u"vbrok"_s,
                                                  STOMP_Version_1_0,
                                                  options);
    subscribe(*session, dest);
    QElapsedTimer timer;
    // Fires the abort 300 ms into a 20 s receive; the timer starts at the abort, so the printed
    // time is the delay until Receive returns.
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        timer.start();
        options.Abort->Abort();
    });
    const QString error = errorOf([&] { session->Receive(20000); });
    stopper.join();
    std::printf("receive released %lld ms after the abort\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(error, u"Connection cancelled"_s);
    // A cancelled session stays cancelled: Send fails with the same message.
    EXPECT_EQ(errorOf([&] { session->Send(dest, u"after the abort"_s); }), u"Connection cancelled"_s);
}

TEST_F(StompClientBroker, TwoSessionsOnOneDestinationAndUnsubscribe)
{
    StompClientPtr a = open(), b = open();
    subscribe(*a, dest);
    subscribe(*b, dest);
    StompClientPtr publisher = open();
    publisher->Send(dest, u"to both"_s);
    for (const StompClientPtr &c : {a, b}) {
        StompFramePtr frame = c->Receive(5000);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Body(), u"to both"_s);
    }

    a->Unsubscribe(dest);
    // Frames of one connection are handled in order: this receipt proves the
    // unsubscribe has been processed.
    auto h = StompUtils::NewHeaders();
    h->Add(u"receipt"_s, u"after-unsub"_s);
    // The broker handles one connection's frames in order, so the receipt for this send to an
    // unrelated destination arrives only after the UNSUBSCRIBE has been handled.
    a->Send(halvora::test::uniqueDestination(u"sink"_s), {}, h);
    // Receipt throws on a frame that is not a RECEIPT, so the second call only covers a first call
    // that timed out and returned false.
    ASSERT_TRUE(a->Receipt(u"after-unsub"_s) || a->Receipt(u"after-unsub"_s));

    publisher->Send(dest, u"only b"_s);
    StompFramePtr frame = b->Receive(5000);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Body(), u"only b"_s);
    // a gets nothing within 300 ms, which shows its subscription is gone while b still receives.
    EXPECT_EQ(a->Receive(300), nullptr);

    a->Disconnect();
    EXPECT_FALSE(a->Connected());
}

} // namespace
