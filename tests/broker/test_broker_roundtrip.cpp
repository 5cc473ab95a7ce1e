// Proves that the real broker is there and speaks STOMP, with nothing of the
// project's own transport in between: if this fails, every broker test would.
#include "broker/BrokerAddress.h"
#include "stomp/RawStompSocket.h"

#include <gtest/gtest.h>

#include <string>

using raw_stomp::FrameCommand;
using raw_stomp::RawStompSocket;

namespace {
// Each handshake and receive waits up to 5 s, so a missing frame fails the test instead of hanging
// it.
constexpr int kTimeoutMs = 5000;
}

TEST(BrokerRoundTrip, RawSocketConnectSubscribeSendReceive)
{
    const std::string host = halvora::test::brokerHost().toStdString();
    const int port = halvora::test::brokerPort();
    const std::string dest = halvora::test::uniqueDestination("roundtrip").toStdString();

    RawStompSocket subscriber(host, port);
    ASSERT_TRUE(subscriber.Connected()) << "no broker on " << host << ":" << port;
    ASSERT_TRUE(subscriber.Handshake("guest", "guest", kTimeoutMs));
    // The SUBSCRIBE asks for a receipt, and the test waits for it. Only then does it publish, so
    // the broker already holds the subscription when the message is sent.
    ASSERT_TRUE(subscriber.Send("SUBSCRIBE\ndestination:" + dest + "\nack:auto\nreceipt:sub-1\n\n"));
    const std::string receipt = subscriber.Receive(kTimeoutMs);
    ASSERT_EQ(FrameCommand(receipt), "RECEIPT");
    EXPECT_NE(receipt.find("receipt-id:sub-1"), std::string::npos);

    RawStompSocket publisher(host, port);
    ASSERT_TRUE(publisher.Handshake("guest", "guest", kTimeoutMs));
    // The extra "ward" header and the body must reach the subscriber unchanged.
    ASSERT_TRUE(publisher.Send("SEND\ndestination:" + dest + "\nward:7\n\nbed 12 SpO2 low"));

    const std::string message = subscriber.Receive(kTimeoutMs);
    ASSERT_EQ(FrameCommand(message), "MESSAGE");
    EXPECT_NE(message.find("\nward:7\n"), std::string::npos) << message;
    EXPECT_NE(message.find("destination:" + dest), std::string::npos) << message;
    // The body is everything after the blank line that ends the headers.
    EXPECT_EQ(message.substr(message.find("\n\n") + 2), "bed 12 SpO2 low");

    publisher.Send("DISCONNECT\n\n");
    subscriber.Send("DISCONNECT\n\n");
}
