/*
 * Runs TStompSender::SendMessage against either the halvora::test broker or a FakeBroker on a
 * local port, and checks what it returns, what it writes into the error text and what it reports
 * through the settings' Trace callback. A plain session subscribed with a receipt watches for
 * requests, Responder answers the first request from a background thread, and Recorder gathers the
 * trace lines. The cases cover a request with no reply destination, an immediate answer, no
 * answer, a refused connection, the order of frames the sender emits, a malformed reply and a
 * broker that never answers.
 */
#include "fake_broker.h"
#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"
#include "transport/StompClient.h"

#include "broker/BrokerAddress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Settings with a trace that records what the sender logs.
struct Recorder {
    // One entry per Trace call, written as "suffix: message".
    QStringList lines;
    // The Trace lambda captures this, so the Recorder must outlive every send that uses these
    // settings. The port defaults to the test broker; tests pass ClosedPort() or a FakeBroker's
    // port to redirect the sender.
    TStompSenderSettings Settings(int aPort = halvora::test::brokerPort())
    {
        TStompSenderSettings settings;
        settings.Port = aPort;
        settings.Login = "guest";
        settings.Passcode = "guest";
        settings.Trace = [this](const QString &aSuffix, const QString &aMsg) { lines << aSuffix + ": " + aMsg; };
        return settings;
    }
};

// A session subscribed to aDestination, the subscription confirmed by the broker.
StompClientPtr Subscribed(const QString &aDestination)
{
    // A STOMP 1.0 session. The subscription asks for a receipt and waits for it, so a request sent
    // right after this returns is already routed here and cannot slip past before the subscription
    // is in place.
    StompClientPtr session = StompUtils::NewStomp(
        halvora::test::brokerHost(), halvora::test::brokerPort(), {}, "guest", "guest", STOMP_Version_1_0);
    StompHeadersPtr receipt = StompUtils::NewHeaders();
    receipt->Add("receipt", "subscribed");
    session->Subscribe(aDestination, amAuto, receipt);
    EXPECT_TRUE(session->Receipt("subscribed"));
    return session;
}

// Answers the first request on aRequests with one frame on aReplies.
class Responder {
public:
    // The session is subscribed in the initializer, before the thread starts, so the request that
    // SendMessage emits afterwards reaches this session.
    Responder(const QString &aRequests, const QString &aReplies) : FSession(Subscribed(aRequests))
    {
        FThread = std::thread([this, aReplies] {
            while (!FStop) {
                // Receives poll in 50 ms slices so the loop sees FStop between them.
                const StompFramePtr request = FSession->Receive(50);
                if (!request)
                    continue;
                StompHeadersPtr headers = StompUtils::NewHeaders();
                headers->Add("f", "11|x|4321");
                // Answers once, putting the request's "ip" header into the body: ip "1" gives
                // "answer to 1", together with the fixed header f "11|x|4321". The thread then
                // returns without waiting for FStop.
                FSession->Send(aReplies, "answer to " + request->Headers()->Value("ip"), headers);
                return;
            }
        });
    }
    // Setting FStop ends the loop within one 50 ms receive, or the thread has already returned
    // after answering. Members are destroyed in reverse order, so FSession outlives the joined
    // thread.
    ~Responder()
    {
        FStop = true;
        FThread.join();
    }

private:
    StompClientPtr FSession;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace

TEST(StompSender, RequestWithoutReplyIsDeliveredWithItsHeaders)
{
    const QString requests = halvora::test::uniqueDestination("echo");
    const StompClientPtr server = Subscribed(requests);
    Recorder log;
    // "stale" shows that SendMessage clears the error text rather than merely leaving it
    // untouched.
    QString error = "stale";
    const StompFramePtr answer = TStompSender::SendMessage(log.Settings(),
                                                           halvora::test::brokerHost(),
                                                           requests,
                                                           {},
                                                           "echo",
                                                           TStompHeadersFactory::NewPumpsListRequest("ICU", "1234"),
                                                           error,
                                                           3000);

    // With no reply destination ({}), nothing is awaited: the result is null, no error is set and
    // nothing is traced.
    EXPECT_EQ(answer, nullptr);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();

    const StompFramePtr received = server->Receive(5000);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->Body(), "echo");
    // These three headers come from NewPumpsListRequest("ICU", "1234"), and they must reach the
    // subscriber unchanged.
    EXPECT_EQ(received->Headers()->Value("ch"), "103");
    EXPECT_EQ(received->Headers()->Value("dep"), "ICU");
    EXPECT_EQ(received->Headers()->Value("pager"), "1234");
}

TEST(StompSender, ImmediateAnswerOnTheReplyDestinationIsReturned)
{
    const QString requests = halvora::test::uniqueDestination("echo");
    const QString replies = halvora::test::uniqueDestination("install");
    Responder server(requests, replies);
    Recorder log;
    QString error;
    const StompFramePtr answer = TStompSender::SendMessage(log.Settings(),
                                                           halvora::test::brokerHost(),
                                                           requests,
                                                           replies,
                                                           "echo",
                                                           TStompHeadersFactory::NewInstallationHeaders("1", "GUID-7"),
                                                           error,
                                                           3000);

    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->Command(), "MESSAGE");
    EXPECT_EQ(answer->Body(), "answer to 1");
    EXPECT_EQ(answer->Headers()->Value("f"), "11|x|4321");
    // A successful wait traces two lines, the first naming the request destination, the reply
    // destination and the body joined by "-".
    EXPECT_EQ(log.lines,
              QStringList({"StompSender: Wait Response " + requests + "-" + replies + "-echo",
                           "StompSender: Wait Response: OK"}));
}

// Nobody answers within 300 ms. A missing answer is not an error: the result is null, the error
// text is cleared and the trace ends with "KO" instead of "OK".
TEST(StompSender, UnansweredRequestGivesNoFrameAndNoError)
{
    const QString requests = halvora::test::uniqueDestination("echo");
    const QString replies = halvora::test::uniqueDestination("devDet");
    Recorder log;
    QString error = "stale";
    const StompFramePtr answer =
        TStompSender::SendMessage(log.Settings(),
                                  halvora::test::brokerHost(),
                                  requests,
                                  replies,
                                  "echo",
                                  TStompHeadersFactory::NewDeviceRealtime("B1", "D1", "1234", ""),
                                  error,
                                  300);

    EXPECT_EQ(answer, nullptr);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(log.lines,
              QStringList({"StompSender: Wait Response " + requests + "-" + replies + "-echo",
                           "StompSender: Wait Response: KO"}));
}

TEST(StompSender, StoppedBrokerGivesTheConnectionErrorText)
{
    Recorder log;
    QString error;
    StompFramePtr answer;
    // ClosedPort() gives a loopback port with no listener. The failure comes back as text rather
    // than as an exception, and the single trace line names only the reply destination and the
    // body.
    EXPECT_NO_THROW(answer = TStompSender::SendMessage(log.Settings(ClosedPort()),
                                                       "127.0.0.1",
                                                       "/topic/echo",
                                                       "/topic/install",
                                                       "echo",
                                                       TStompHeadersFactory::NewInstallationHeaders("1", "G"),
                                                       error,
                                                       1000));
    EXPECT_EQ(answer, nullptr);
    EXPECT_TRUE(error.contains("Connection refused")) << error.toStdString();
    EXPECT_EQ(log.lines, QStringList({"StompSender: SendMessage error " + error + " (/topic/install-echo)"}));
}

TEST(StompSender, SessionsOpenedAndReplySubscriptionEnded)
{
    {
        FakeBroker broker(FakeBroker::Mode::Quiet);
        Recorder log;
        QString error;
        TStompSender::SendMessage(log.Settings(broker.Port()),
                                  "127.0.0.1",
                                  "/topic/echo",
                                  {},
                                  "echo",
                                  TStompHeadersFactory::NewEchoHeaders("1", "g"),
                                  error,
                                  3000);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // Without a reply destination, one connection is opened.
        EXPECT_EQ(broker.Connections(), 1);
    }
    {
        FakeBroker broker(FakeBroker::Mode::Quiet);
        Recorder log;
        QString error;
        const StompFramePtr answer = TStompSender::SendMessage(log.Settings(broker.Port()),
                                                               "127.0.0.1",
                                                               "/topic/echo",
                                                               "/topic/install",
                                                               "echo",
                                                               TStompHeadersFactory::NewInstallationHeaders("1", "G"),
                                                               error,
                                                               200);
        EXPECT_EQ(answer, nullptr);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // With a reply destination, two connections are opened: one for the reply subscription and
        // one for the send.
        EXPECT_EQ(broker.Connections(), 2);
        // The reply subscription is made and confirmed first, and ended after
        // the wait; nothing else (a transaction, say) that a broker may refuse.
        QStringList frames;
        // The broker may record frames after SendMessage has returned, so the list is polled every
        // 10 ms, about one second at most, until all five frames are in.
        for (int i = 0; i < 100 && frames.size() < 5; ++i) {
            frames = broker.Frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(
            frames,
            QStringList(
                {"CONNECT", "SUBSCRIBE /topic/install", "CONNECT", "SEND /topic/echo", "UNSUBSCRIBE /topic/install"}));
    }
}

// A malformed frame on the reply destination is dropped: the answer behind
// it is the one returned, without an error.
TEST(StompSender, MalformedFrameBeforeTheAnswerIsDropped)
{
    // In GarbageReply mode the broker's reply destination carries a malformed frame ahead of the
    // frame whose f header is "answer".
    FakeBroker broker(FakeBroker::Mode::GarbageReply);
    Recorder log;
    QString error;
    StompFramePtr answer;
    EXPECT_NO_THROW(answer = TStompSender::SendMessage(log.Settings(broker.Port()),
                                                       "127.0.0.1",
                                                       "/topic/echo",
                                                       "/topic/install",
                                                       "echo",
                                                       TStompHeadersFactory::NewInstallationHeaders("1", "G"),
                                                       error,
                                                       3000));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->Headers()->Value("f"), "answer");
    EXPECT_EQ(error, QString());
}

TEST(StompSender, BrokerThatNeverAnswersEndsInAnErrorText)
{
    // The Silent broker never answers. Even so, SendMessage returns within its own call, with a
    // null result and a non-empty error and without throwing.
    FakeBroker broker(FakeBroker::Mode::Silent);
    Recorder log;
    QString error;
    StompFramePtr answer;
    EXPECT_NO_THROW(answer = TStompSender::SendMessage(log.Settings(broker.Port()),
                                                       "127.0.0.1",
                                                       "/topic/echo",
                                                       {},
                                                       "echo",
                                                       TStompHeadersFactory::NewEchoHeaders("1", "g"),
                                                       error,
                                                       3000));
    EXPECT_EQ(answer, nullptr);
    EXPECT_FALSE(error.isEmpty());
}
