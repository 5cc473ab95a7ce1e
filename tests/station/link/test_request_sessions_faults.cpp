// Requests over long-lived sessions when a broker fails: killed between two
// requests, silent (a broker of the test's own under SIGSTOP), or dropping
// the session right after reading a request (an in-process fake: a real
// broker does not do that on demand).
#include "LinkTestKit.h"
#include "OwnBroker.h"

#include "station/link/RequestSessions.h"

#include "FakePeer.h"
#include "broker/BrokerAddress.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

using namespace link_test;

namespace {

TBrokerAddress Local(int aPort)
{
    return {QStringLiteral("127.0.0.1"), aPort};
}

std::string HeaderOf(const std::string &aFrame, const std::string &aKey)
{
    const std::string key = '\n' + aKey + ':';
    const auto at = aFrame.find(key);
    if (at == std::string::npos)
        return {};
    const auto from = at + key.size();
    return aFrame.substr(from, aFrame.find('\n', from) - from);
}

} // namespace

TEST(RequestSessionsFaults, ABrokerKilledBetweenRequestsIsReopenedOrPassedOver)
{
    TOwnBroker own(0);
    ASSERT_TRUE(own.Start());
    const TBrokerAddress ownBroker = Local(own.Port());
    TRequestSessions sessions({ownBroker, TestBroker()}, nullptr, Settings());
    const QString topic = Unique("killed");
    {
        TSubscriber server(topic, ownBroker);
        const TRequestResult first = sessions.Send(Request(topic, QStringLiteral("first"), TRequestKind::Nurse));
        EXPECT_EQ(first.Outcome, TSendOutcome::Sent) << first.Error.toStdString();
        EXPECT_EQ(first.Broker, ownBroker.Text());
        ASSERT_TRUE(server.Next());
    }

    // Back again: the broken session is replaced on the same broker.
    ASSERT_TRUE(own.Kill());
    ASSERT_TRUE(own.Start());
    {
        TSubscriber server(topic, ownBroker);
        const TRequestResult again = sessions.Send(Request(topic, QStringLiteral("again"), TRequestKind::Nurse));
        EXPECT_EQ(again.Outcome, TSendOutcome::Sent) << again.Error.toStdString();
        EXPECT_EQ(again.Broker, ownBroker.Text());
        EXPECT_EQ(again.Attempts, 1);
        const StompFramePtr frame = server.Next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Body(), QStringLiteral("again"));
    }
    EXPECT_EQ(sessions.SessionsOpened(), 2);

    // Gone for good: nothing could be written there, so even a nurse's request
    // goes on to the next broker.
    ASSERT_TRUE(own.Kill());
    TSubscriber server(topic);
    const TRequestResult elsewhere = sessions.Send(Request(topic, QStringLiteral("elsewhere"), TRequestKind::Nurse));
    EXPECT_EQ(elsewhere.Outcome, TSendOutcome::Sent) << elsewhere.Error.toStdString();
    EXPECT_EQ(elsewhere.Broker, TestBroker().Text());
    EXPECT_EQ(elsewhere.Attempts, 2);
    const StompFramePtr frame = server.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Body(), QStringLiteral("elsewhere"));
    EXPECT_EQ(sessions.SessionsOpened(), 3);
}

TEST(RequestSessionsFaults, ASilentBrokerHoldsARequestNoLongerThanItsBound)
{
    // What the session went through before the request.
    enum class TBefore {
        NoSession,    // none open yet
        Answered,     // a request confirmed just before the broker fell silent
        QuietSpell,   // that, then longer than TLinkLimits::QuietMs
        WrittenBlind, // that, then TLinkLimits::UnheardFrames automatic requests written to it
    };
    struct TCase {
        const char *Name;
        TBefore Before;
        TRequestKind Kind;
        bool AwaitsAnswer;
        TSendOutcome Outcome;
        int Attempts;
    };
    const TCase cases[] = {
        {"a nurse's request written to it: never confirmed, not sent again elsewhere",
         TBefore::Answered,
         TRequestKind::Nurse,
         false,
         TSendOutcome::Unknown,
         1},
        {"a nurse's request after a quiet spell: the broker is asked to answer first",
         TBefore::QuietSpell,
         TRequestKind::Nurse,
         false,
         TSendOutcome::Sent,
         2},
        {"an automatic request after a quiet spell",
         TBefore::QuietSpell,
         TRequestKind::Automatic,
         false,
         TSendOutcome::Sent,
         2},
        {"an automatic request after others written blind",
         TBefore::WrittenBlind,
         TRequestKind::Automatic,
         false,
         TSendOutcome::Sent,
         2},
        {"a request awaiting an answer: its subscription is never confirmed",
         TBefore::Answered,
         TRequestKind::Automatic,
         true,
         TSendOutcome::Sent,
         2},
        {"no session yet: CONNECT is never answered",
         TBefore::NoSession,
         TRequestKind::Nurse,
         false,
         TSendOutcome::Sent,
         2},
    };
    TOwnBroker own(2);
    ASSERT_TRUE(own.Start());
    const TBrokerAddress silent = Local(own.Port());
    const QString topic = Unique("silent");
    const QString replies = Unique("silent-reply");
    TResponder responder(topic, replies, AnswerOnce);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TLinkLimits limits;
        limits.ConnectMs = 1000;
        limits.ReceiptMs = 1000;
        limits.QuietMs = c.Before == TBefore::QuietSpell ? 200 : 60000;
        limits.UnheardFrames = 4;
        auto sessions =
            std::make_unique<TRequestSessions>(std::vector{silent, TestBroker()}, nullptr, Settings(), limits);
        // The broker just thawed may answer slower than the short limits on a
        // loaded machine; the case needs its session on that broker, so the
        // step before is tried again on fresh sessions until it lands there.
        for (int tries = 0; c.Before != TBefore::NoSession; ++tries) {
            const TRequestResult before = sessions->Send(Request(topic, QStringLiteral("before"), TRequestKind::Nurse));
            ASSERT_EQ(before.Outcome, TSendOutcome::Sent);
            if (before.Broker == silent.Text())
                break;
            ASSERT_LT(tries, 10) << "the test's own broker never took the first request";
            QThread::msleep(500);
            sessions =
                std::make_unique<TRequestSessions>(std::vector{silent, TestBroker()}, nullptr, Settings(), limits);
        }
        TSubscriber server(topic);
        ASSERT_TRUE(own.Freeze());
        if (c.Before == TBefore::QuietSpell)
            QThread::msleep(400);
        for (int i = 0; c.Before == TBefore::WrittenBlind && i < limits.UnheardFrames; ++i) {
            // Fire and forget, as before: these are lost with the broker.
            EXPECT_EQ(sessions->Send(Request(topic, QStringLiteral("blind"))).Broker, silent.Text());
        }

        QElapsedTimer clock;
        clock.start();
        const TRequestResult result =
            sessions->Send(Request(topic, QStringLiteral("now"), c.Kind, c.AwaitsAnswer ? replies : QString()));
        const qint64 elapsed = clock.elapsed();
        ASSERT_TRUE(own.Thaw());

        EXPECT_EQ(result.Outcome, c.Outcome) << result.Error.toStdString();
        EXPECT_EQ(result.Attempts, c.Attempts);
        // Bounded by the limits (one wait on the silent broker), not a speed figure.
        EXPECT_LT(elapsed, 5000);
        const StompFramePtr onTheOther = server.Next(c.Outcome == TSendOutcome::Sent ? 3000 : 300);
        if (c.Outcome == TSendOutcome::Sent) {
            EXPECT_EQ(result.Broker, TestBroker().Text());
            ASSERT_TRUE(onTheOther);
            EXPECT_EQ(onTheOther->Body(), QStringLiteral("now"));
            if (c.AwaitsAnswer) {
                EXPECT_TRUE(result.Reply && result.Reply->Body() == QStringLiteral("answer now"));
            }
        } else {
            EXPECT_EQ(result.Broker, silent.Text());
            EXPECT_FALSE(result.Error.isEmpty());
            EXPECT_FALSE(onTheOther) << "not sent again behind the nurse's back";
        }
    }
}

// The session breaks once the request is written: it may have reached the
// server. An automatic request goes on to the next broker; a nurse's does not.
TEST(RequestSessionsFaults, ASessionLostAfterTheRequestWasWritten)
{
    struct TCase {
        const char *Name;
        TRequestKind Kind;
        bool AwaitsAnswer;
        TSendOutcome Outcome;
        int Attempts;
    };
    const TCase cases[] = {
        {"a nurse's request", TRequestKind::Nurse, false, TSendOutcome::Unknown, 1},
        {"a nurse's request awaiting an answer", TRequestKind::Nurse, true, TSendOutcome::Unknown, 1},
        {"an automatic request awaiting an answer", TRequestKind::Automatic, true, TSendOutcome::Sent, 2},
    };
    const QString topic = Unique("lost");
    const QString replies = Unique("lost-reply");
    TResponder responder(topic, replies, AnswerOnce);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::mutex mutex;
        std::string written;
        halvora::test::FakePeer dropping([&](halvora::test::FakeConnection &aConnection) {
            halvora::test::FakePeer::handshake(aConnection);
            for (std::string frame = aConnection.readFrame(); !frame.empty(); frame = aConnection.readFrame()) {
                if (frame.starts_with("SUBSCRIBE")) {
                    aConnection.send("RECEIPT\nreceipt-id:" + HeaderOf(frame, "receipt") + "\n\n" + '\0');
                } else if (frame.starts_with("SEND")) {
                    std::lock_guard lock(mutex);
                    written = frame;
                    aConnection.close();
                    return;
                }
            }
        });
        TRequestSessions sessions({Local(dropping.port()), TestBroker()}, nullptr, Settings());
        TSubscriber server(topic);

        const TRequestResult result =
            sessions.Send(Request(topic, QStringLiteral("now"), c.Kind, c.AwaitsAnswer ? replies : QString()));
        EXPECT_EQ(result.Outcome, c.Outcome) << result.Error.toStdString();
        EXPECT_EQ(result.Attempts, c.Attempts);
        {
            std::lock_guard lock(mutex);
            // Only a nurse's request asks the broker for a receipt.
            EXPECT_EQ(HeaderOf(written, "receipt").empty(), c.Kind == TRequestKind::Automatic) << written;
        }
        const StompFramePtr onTheOther = server.Next(c.Outcome == TSendOutcome::Sent ? 3000 : 300);
        EXPECT_EQ(onTheOther != nullptr, c.Outcome == TSendOutcome::Sent);
        if (c.AwaitsAnswer && c.Outcome == TSendOutcome::Sent) {
            EXPECT_TRUE(result.Reply && result.Reply->Body() == QStringLiteral("answer now"));
        }
    }
}
