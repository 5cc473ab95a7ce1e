#pragma once
// What the request-session tests share: the test broker's address and
// settings, a subscriber that sees what the server would see, a responder
// that plays the server's answers, and requests like the station's.

#include "failover/BrokerList.h"
#include "protocol/uRequestPoster.h"
#include "protocol/uStompSender.h"
#include "station/StationTestSupport.h"
#include "transport/StompClient.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace raw_stomp {
class RawStompSocket;
}

namespace link_test {

using station_test::WaitFor;

TBrokerAddress TestBroker();
TStompSenderSettings Settings();
// A destination of the test's own.
QString Unique(const char *aStem);
// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

TOutgoingRequest Request(const QString &aTopic, const QString &aBody, TRequestKind aKind = TRequestKind::Automatic,
                         const QString &aReplyTopic = {}, int aTimeoutMs = 3000);

// A session on aBroker subscribed to aDestination, confirmed.
class TSubscriber {
public:
    explicit TSubscriber(const QString &aDestination, const TBrokerAddress &aBroker = TestBroker());
    // The next frame within aMs of silence, or null.
    StompFramePtr Next(int aMs = 3000);

private:
    StompClientPtr FSession;
};

// The frame as its reader sees it, without what the broker stamps on each
// copy (message-id, timestamp): command, headers sorted, body.
QStringList Comparable(const StompFramePtr &aFrame);

// Plays the server: every request on aRequests gets the bodies aAnswers
// makes of it, published on aReplies one after the other in a single write,
// so that the broker has them all at once.
class TResponder {
public:
    using TAnswers = std::function<QStringList(const QString &aRequestBody)>;
    TResponder(const QString &aRequests, const QString &aReplies, TAnswers aAnswers);
    ~TResponder();
    TResponder(const TResponder &) = delete;
    TResponder &operator=(const TResponder &) = delete;

private:
    std::unique_ptr<raw_stomp::RawStompSocket> FSocket;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// One answer: "answer <the request's body>".
QStringList AnswerOnce(const QString &aRequestBody);

} // namespace link_test
