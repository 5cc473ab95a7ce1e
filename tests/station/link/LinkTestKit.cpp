/*
 * Helpers for the link tests: the test broker's address and sender settings, unique destination
 * names, a loopback port with no listener, a canned outgoing request, a subscriber that reads
 * frames from one destination, a view of a frame that ignores header order, and a responder that
 * answers requests from its own thread over a raw socket. TSubscriber and TResponder both wait for
 * a subscription receipt in their constructors, so a request sent right after construction reaches
 * them.
 */
#include "LinkTestKit.h"

#include "broker/BrokerAddress.h"
#include "stomp/RawStompSocket.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace link_test {

TBrokerAddress TestBroker()
{
    return {halvora::test::brokerHost(), halvora::test::brokerPort()};
}

TStompSenderSettings Settings()
{
    TStompSenderSettings settings;
    settings.Port = halvora::test::brokerPort();
    settings.Login = QStringLiteral("guest");
    settings.Passcode = QStringLiteral("guest");
    return settings;
}

QString Unique(const char *aStem)
{
    return halvora::test::uniqueDestination(QString::fromLatin1(aStem));
}

// Binds a socket to loopback port 0, because address starts zeroed, so the system picks a free
// port. It reads that port back and closes the socket, which leaves nothing listening there; a
// connect to it is refused unless another socket takes the port first.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The three headers codeblue 1, bed "Bed 4" and pager 7001 are the same in every request; only the
// topics, body, kind and timeout vary.
TOutgoingRequest Request(const QString &aTopic, const QString &aBody, TRequestKind aKind, const QString &aReplyTopic,
                         int aTimeoutMs)
{
    TOutgoingRequest request;
    request.Topic = aTopic;
    request.ReplyTopic = aReplyTopic;
    request.Body = aBody;
    request.Headers = StompUtils::NewHeaders();
    request.Headers->Add(QStringLiteral("codeblue"), QStringLiteral("1"));
    request.Headers->Add(QStringLiteral("bed"), QStringLiteral("Bed 4"));
    request.Headers->Add(QStringLiteral("pager"), QStringLiteral("7001"));
    request.TimeoutMs = aTimeoutMs;
    request.Kind = aKind;
    return request;
}

namespace {

StompClientPtr Subscribed(const QString &aDestination, const TBrokerAddress &aBroker = TestBroker())
{
    StompClientPtr session = StompUtils::NewStomp(
        aBroker.Host, aBroker.Port, {}, QStringLiteral("guest"), QStringLiteral("guest"), STOMP_Version_1_0);
    StompHeadersPtr receipt = StompUtils::NewHeaders();
    receipt->Add(QStringLiteral("receipt"), QStringLiteral("subscribed"));
    session->Subscribe(aDestination, amAuto, receipt);
    StompFramePtr frame;
    // Waits up to 3000 ms for the next frame and expects a RECEIPT. A failure is recorded, but the
    // session is still returned.
    EXPECT_TRUE(session->Receive(frame, 3000) && frame->Command() == QLatin1String("RECEIPT"));
    return session;
}

} // namespace

TSubscriber::TSubscriber(const QString &aDestination, const TBrokerAddress &aBroker)
    : FSession(Subscribed(aDestination, aBroker))
{
}

StompFramePtr TSubscriber::Next(int aMs)
{
    return FSession->Receive(aMs);
}

// Drops the message-id and timestamp headers and sorts the rest as "key:value", with the command
// first and the body last, so two frames compare equal whatever their header order. For example,
// MESSAGE with headers b:2 and a:1 and body x gives MESSAGE, a:1, b:2, x. A null frame gives an
// empty list.
QStringList Comparable(const StompFramePtr &aFrame)
{
    if (!aFrame)
        return {};
    QStringList headers;
    for (int i = 0; i < aFrame->Headers()->Count(); ++i) {
        const TKeyValue header = aFrame->Headers()->GetAt(i);
        if (header.Key != QLatin1String("message-id") && header.Key != QLatin1String("timestamp"))
            headers << header.Key + u':' + header.Value;
    }
    std::sort(headers.begin(), headers.end());
    return QStringList{aFrame->Command()} + headers + QStringList{aFrame->Body()};
}

TResponder::TResponder(const QString &aRequests, const QString &aReplies, TAnswers aAnswers)
    : FSocket(std::make_unique<raw_stomp::RawStompSocket>(TestBroker().Host.toStdString(), TestBroker().Port))
{
    EXPECT_TRUE(FSocket->Handshake());
    // The subscription is confirmed by a RECEIPT before the thread starts, so no request can
    // arrive unseen.
    FSocket->Send("SUBSCRIBE\ndestination:" + aRequests.toStdString() + "\nack:auto\nreceipt:subscribed\n\n");
    EXPECT_EQ(raw_stomp::FrameCommand(FSocket->Receive(3000)), "RECEIPT");
    // Unlike a one-shot responder, this loop answers every MESSAGE until FStop is set, polling in
    // 50 ms slices and skipping other frames.
    FThread = std::thread([this, replies = aReplies.toStdString(), answers = std::move(aAnswers)] {
        while (!FStop) {
            const std::string request = FSocket->Receive(50);
            if (raw_stomp::FrameCommand(request) != "MESSAGE")
                continue;
            // The body is everything after the first blank line, which ends the headers.
            const QString body = QString::fromStdString(request.substr(request.find("\n\n") + 2));
            std::string frames;
            // answers may return any number of replies. Each reply becomes a SEND to the reply
            // destination, replies are separated by a NUL, and an empty list sends nothing.
            for (const QString &answer : answers(body)) {
                if (!frames.empty())
                    frames += '\0';
                frames += "SEND\ndestination:" + replies + "\n\n" + answer.toStdString();
            }
            if (!frames.empty())
                FSocket->Send(frames);
        }
    });
}

TResponder::~TResponder()
{
    FStop = true;
    FThread.join();
}

// One reply per request, for example "answer ping" for the body "ping".
QStringList AnswerOnce(const QString &aRequestBody)
{
    return {QStringLiteral("answer ") + aRequestBody};
}

} // namespace link_test
