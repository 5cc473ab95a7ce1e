// Requests over long-lived sessions on the real broker: the server sees the
// frames a session per request sent, one session carries every request,
// each answer reaches the request that awaited it, a refused broker is
// passed over without moving the station, and the request worker sends
// through them as it did through a session per request.
#include "LinkTestKit.h"

#include "station/link/RequestSessions.h"
#include "station/link/RequestWorker.h"

#include "broker/BrokerAddress.h"
#include "broker/BrokerTls.h"

#include <gtest/gtest.h>

#include <QThread>

#include <type_traits>

using namespace link_test;

// This fails to compile if the send signature of TRequestSessions ever drifts from the one
// TRequestWorker takes, so the sessions can be handed to the worker through RequestSendOn below.
static_assert(std::is_same_v<TRequestSessionSend, TRequestSend>);

namespace {

// A shared pointer, so a test can keep asking the object for SessionsOpened() after handing it to
// RequestSendOn. By default there is no station choice and the kit's Settings() are used.
std::shared_ptr<TRequestSessions> SessionsOn(std::vector<TBrokerAddress> aBrokers,
                                             std::shared_ptr<const TBrokerChoice> aChoice = nullptr,
                                             TStompSenderSettings aSettings = Settings())
{
    return std::make_shared<TRequestSessions>(std::move(aBrokers), std::move(aChoice), std::move(aSettings));
}

} // namespace

TEST(RequestSessions, TheServerSeesTheFramesASessionPerRequestSent)
{
    struct TCase {
        const char *Name;
        TRequestKind Kind;
        bool AwaitsAnswer;
    };
    const TCase cases[] = {
        {"automatic", TRequestKind::Automatic, false},
        {"nurse, with a receipt asked of the broker", TRequestKind::Nurse, false},
        {"automatic awaiting an answer", TRequestKind::Automatic, true},
        {"nurse awaiting an answer", TRequestKind::Nurse, true},
    };
    // One object serves all four cases, so each case after the first goes out over a session that
    // is already open.
    auto sessions = SessionsOn({TestBroker()});
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh topic per case keeps one case's frames out of the next case's subscriber.
        const QString topic = Unique("frames");
        TSubscriber server(topic);
        // Nobody answers: both wait 100 ms for nothing.
        const QString replies = c.AwaitsAnswer ? Unique("frames-reply") : QString();
        const TOutgoingRequest request = Request(topic, QStringLiteral("code blue"), c.Kind, replies, 100);

        QString error;
        // The reference frame is the one the one-shot sender produces for the same request, sent
        // before the long-lived session sends it.
        TStompSender::SendMessage(Settings(),
                                  TestBroker().Host,
                                  request.Topic,
                                  request.ReplyTopic,
                                  request.Body,
                                  request.Headers,
                                  error,
                                  request.TimeoutMs);
        // A failed reference send leaves nothing to compare, so the case stops here.
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const StompFramePtr perRequest = server.Next();

        const TRequestResult result = sessions->Send(request);
        EXPECT_EQ(result.Outcome, TSendOutcome::Sent);
        EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        EXPECT_EQ(result.Broker, TestBroker().Text());
        // There is only one broker, so a single attempt is the only right count.
        EXPECT_EQ(result.Attempts, 1);
        const StompFramePtr longLived = server.Next();

        ASSERT_TRUE(perRequest && longLived);
        // Frames are compared through Comparable, not byte for byte.
        EXPECT_EQ(Comparable(longLived), Comparable(perRequest));
        // A further 200 ms wait that brings nothing shows the session did not write the request a
        // second time.
        EXPECT_FALSE(server.Next(200)) << "sent once";
    }
}

TEST(RequestSessions, ManyRequestsShareOneSession)
{
    struct TCase {
        const char *Name;
        TBrokerAddress Broker;
        bool Tls;
    };
    const TCase cases[] = {
        {"tcp", TestBroker(), false},
        {"tls", {TestBroker().Host, halvora::test::brokerTlsPort()}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A non-positive port from brokerTlsPort() means no TLS connector, and the case is
        // skipped, not failed.
        if (c.Broker.Port <= 0)
            continue; // no TLS connector on the test broker
        TStompSenderSettings settings = Settings();
        if (c.Tls)
            settings.Tls = halvora::test::stationTls();
        auto sessions = SessionsOn({c.Broker}, nullptr, settings);
        const QString topic = Unique("share");
        const QString replies = Unique("share-reply");
        TSubscriber server(topic);
        // Answers only the requests awaiting an answer, as the server does.
        TResponder responder(topic, replies, [](const QString &aBody) {
            // The bodies answered match those sent with a reply topic at the awaitsAnswer line: 0,
            // 25, …, 175, which is 8 of the 200.
            return aBody.toInt() % 25 == 0 ? QStringList{QStringLiteral("answer to ") + aBody} : QStringList{};
        });

        constexpr int kRequests = 200;
        for (int i = 0; i < kRequests; ++i) {
            // Every tenth request is a nurse's, 20 in all, so both kinds take turns on the same
            // session.
            const TRequestKind kind = i % 10 == 0 ? TRequestKind::Nurse : TRequestKind::Automatic;
            const bool awaitsAnswer = i % 25 == 0;
            const TRequestResult result =
                sessions->Send(Request(topic, QString::number(i), kind, awaitsAnswer ? replies : QString()));
            ASSERT_EQ(result.Outcome, TSendOutcome::Sent) << i << ' ' << result.Error.toStdString();
            if (awaitsAnswer) {
                ASSERT_TRUE(result.Reply) << i;
                EXPECT_EQ(result.Reply->Body().toStdString(), QStringLiteral("answer to %1").arg(i).toStdString());
            }
        }
        // The server's frames are read only after all 200 sends. Their order shows the session
        // kept posting order across both kinds.
        for (int i = 0; i < kRequests; ++i) {
            const StompFramePtr frame = server.Next();
            ASSERT_TRUE(frame) << i;
            EXPECT_EQ(frame->Body(), QString::number(i)) << "in order, each once";
        }
        // All 200 requests, answered or not, used a single session.
        EXPECT_EQ(sessions->SessionsOpened(), 1);
    }
}

// The server answers each request twice, or once after the request gave up.
// The next request leaves only once a watcher on the reply topic has seen the
// late frame: it is out on the broker, so it has reached the session while
// idle or came after the subscription it answers had ended. A late answer the
// broker hands over after the next request has left cannot be told from that
// request's own: the server's answers carry nothing of their request.
TEST(RequestSessions, ALateAnswerIsNeverTakenByTheNextRequest)
{
    auto sessions = SessionsOn({TestBroker()});
    const QString topic = Unique("answers");
    const QString replies = Unique("answers-reply");
    TSubscriber watcher(replies);
    // A normal body gets its answer followed by a late duplicate. A slow body sleeps 300 ms, past
    // the 150 ms the slow request waits, so its only answer is late.
    TResponder responder(topic, replies, [](const QString &aBody) {
        if (aBody.startsWith(u"slow")) {
            QThread::msleep(300);
            return QStringList{QStringLiteral("late ") + aBody};
        }
        return QStringList{QStringLiteral("answer ") + aBody, QStringLiteral("late ") + aBody};
    });
    // Each call takes the watcher's next frame, so the calls must follow the order the responder
    // sends in.
    const auto watched = [&watcher](const QString &aBody) {
        const StompFramePtr frame = watcher.Next();
        return frame ? frame->Body() == aBody : false;
    };
    for (int i = 0; i < 30; ++i) {
        const TRequestKind kind = i % 3 == 0 ? TRequestKind::Nurse : TRequestKind::Automatic;
        const QString body = QString::number(i);
        const TRequestResult answered = sessions->Send(Request(topic, body, kind, replies));
        ASSERT_EQ(answered.Outcome, TSendOutcome::Sent) << i;
        ASSERT_TRUE(answered.Reply) << i;
        EXPECT_EQ(answered.Reply->Body().toStdString(), "answer " + body.toStdString());
        // The loop waits until both of this request's frames have been seen on the broker before
        // the next request leaves, as described above the test.
        ASSERT_TRUE(watched(QStringLiteral("answer ") + body) && watched(QStringLiteral("late ") + body));

        // This is true for i = 5, 15 and 25, giving three slow requests.
        if (i % 10 == 5) {
            // No answer in time is no failure, as before.
            const QString slow = QStringLiteral("slow ") + body;
            const TRequestResult unanswered = sessions->Send(Request(topic, slow, kind, replies, 150));
            EXPECT_EQ(unanswered.Outcome, TSendOutcome::Sent);
            EXPECT_TRUE(unanswered.Error.isEmpty());
            // The streamed body is built only when the expectation fails, that is only when Reply
            // is set.
            EXPECT_FALSE(unanswered.Reply) << unanswered.Reply->Body().toStdString();
            ASSERT_TRUE(watched(QStringLiteral("late ") + slow));
        }
    }
    // Late answers did not force a new session.
    EXPECT_EQ(sessions->SessionsOpened(), 1);
}

TEST(RequestSessions, ARefusedBrokerIsPassedOverWithoutMovingTheStation)
{
    const TBrokerAddress refused{QStringLiteral("127.0.0.1"), ClosedPort()};
    const std::vector<TBrokerAddress> brokers{refused, TestBroker()};
    for (const TRequestKind kind : {TRequestKind::Automatic, TRequestKind::Nurse}) {
        SCOPED_TRACE(kind == TRequestKind::Nurse ? "nurse" : "automatic");
        // Each kind gets a fresh choice, so requests start again at index 0, the refused broker.
        auto station = std::make_shared<TBrokerChoice>(brokers);
        auto sessions = SessionsOn(brokers, station);
        const QString topic = Unique("refused");
        TSubscriber server(topic);

        const TRequestResult first = sessions->Send(Request(topic, QStringLiteral("first"), kind));
        EXPECT_EQ(first.Outcome, TSendOutcome::Sent) << first.Error.toStdString();
        // One attempt is refused and the second lands on the test broker.
        EXPECT_EQ(first.Attempts, 2);
        EXPECT_EQ(first.Broker, TestBroker().Text());
        // The next one starts where the last one was sent.
        const TRequestResult second = sessions->Send(Request(topic, QStringLiteral("second"), kind));
        EXPECT_EQ(second.Outcome, TSendOutcome::Sent);
        // The sessions remember the broker that took the last request, so the refused one is not
        // tried again.
        EXPECT_EQ(second.Attempts, 1);

        // The shared station choice stays at index 0 even though requests moved on.
        EXPECT_EQ(station->Current().Index, 0) << "the listeners' broker is not the requests' to move";
        for (const char *body : {"first", "second"}) {
            const StompFramePtr frame = server.Next();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->Body(), QLatin1String(body));
        }
        // Neither request was repeated on the broker that took it.
        EXPECT_FALSE(server.Next(200)) << "each sent once";
    }

    // Until a request is sent, the station's choice is where requests start.
    auto station = std::make_shared<TBrokerChoice>(brokers);
    // Moving the station before any send makes the first attempt go straight to index 1.
    station->MoveTo(1);
    EXPECT_EQ(SessionsOn(brokers, station)->Send(Request(Unique("refused"), QStringLiteral("x"))).Attempts, 1);

    // Both addresses refuse, so after one attempt on each the result is NotSent with an error.
    const TRequestResult nowhere =
        SessionsOn({refused, {QStringLiteral("127.0.0.1"), ClosedPort()}})->Send(Request(Unique("refused"), "x"));
    EXPECT_EQ(nowhere.Outcome, TSendOutcome::NotSent);
    EXPECT_EQ(nowhere.Attempts, 2);
    EXPECT_FALSE(nowhere.Error.isEmpty());
}

TEST(RequestSessions, TheRequestWorkerSendsThroughThemWithItsTraceLine)
{
    const QString topic = Unique("worker");
    const QString replies = Unique("worker-reply");
    TResponder responder(topic, replies, AnswerOnce);
    QStringList traced;
    TStompSenderSettings settings = Settings();
    // Each trace line is recorded as "source: message" to compare with the strings counted below.
    settings.Trace = [&traced](const QString &aSource, const QString &aMessage) {
        traced << aSource + QStringLiteral(": ") + aMessage;
    };
    // The refused address comes first, so the worker's first request also goes through a failed
    // attempt.
    auto sessions = SessionsOn({{QStringLiteral("127.0.0.1"), ClosedPort()}, TestBroker()}, nullptr, settings);
    TRequestWorker worker(RequestSendOn(sessions));

    QStringList outcomes;
    for (const TRequestKind kind : {TRequestKind::Automatic, TRequestKind::Nurse}) {
        TOutgoingRequest request = Request(topic, QStringLiteral("bed list"), kind, replies);
        request.LogSource = QStringLiteral("Beds");
        request.LogText = QStringLiteral("asking for the bed list");
        // An empty error leaves nothing after the '|', as the expected strings show.
        worker.Post(request, [&outcomes](const StompFramePtr &aReply, const QString &aError) {
            outcomes << (aReply ? aReply->Body() : QStringLiteral("no answer")) + u'|' + aError;
        });
    }
    ASSERT_TRUE(WaitFor([&] { return worker.Pending() == 0; }, 20000));
    EXPECT_EQ(outcomes, (QStringList{"answer bed list|", "answer bed list|"}));
    // Each request's LogSource and LogText are traced once per request.
    EXPECT_EQ(traced.count(QStringLiteral("Beds: asking for the bed list")), 2);
    // The sessions produce the same trace line the one-shot sender writes on a received reply,
    // once for each request.
    EXPECT_EQ(traced.count(QStringLiteral("StompSender: Wait Response: OK")), 2);
    // Both requests, including the one that first hit the refused broker, used one session.
    EXPECT_EQ(sessions->SessionsOpened(), 1);
}
