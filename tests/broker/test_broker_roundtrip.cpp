// Proves that the real broker is there and speaks STOMP, with nothing of the
// project's own transport in between: if this fails, every broker test would.
#include "common/broker_address.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

class RawStomp {
public:
    RawStomp()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(halvora::test::brokerPort()));
        ::inet_pton(AF_INET, halvora::test::brokerHost().toLatin1().constData(), &addr.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawStomp() { ::close(fd_); }
    RawStomp(const RawStomp &) = delete;
    RawStomp &operator=(const RawStomp &) = delete;

    bool connected() const { return connected_; }

    bool send(const std::string &frame)
    {
        const std::string data = frame + '\0';
        return ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }

    // Next frame up to its NUL, skipping line feeds between frames; empty on time-out.
    std::string receive(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto nul = buffer_.find('\0');
            if (nul != std::string::npos) {
                std::string frame = buffer_.substr(0, nul);
                buffer_.erase(0, nul + 1);
                frame.erase(0, frame.find_first_not_of('\n'));
                if (!frame.empty())
                    return frame;
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                return {};
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

std::string command(const std::string &frame) { return frame.substr(0, frame.find('\n')); }

} // namespace

TEST(BrokerRoundTrip, RawSocketConnectSubscribeSendReceive)
{
    const std::string dest = halvora::test::uniqueDestination("roundtrip").toStdString();

    RawStomp subscriber;
    ASSERT_TRUE(subscriber.connected()) << "no broker on " << halvora::test::brokerPort();
    ASSERT_TRUE(subscriber.send("CONNECT\nlogin:guest\npasscode:guest\n\n"));
    ASSERT_EQ(command(subscriber.receive()), "CONNECTED");
    ASSERT_TRUE(subscriber.send("SUBSCRIBE\ndestination:" + dest + "\nack:auto\nreceipt:sub-1\n\n"));
    const std::string receipt = subscriber.receive();
    ASSERT_EQ(command(receipt), "RECEIPT");
    EXPECT_NE(receipt.find("receipt-id:sub-1"), std::string::npos);

    RawStomp publisher;
    ASSERT_TRUE(publisher.connected());
    ASSERT_TRUE(publisher.send("CONNECT\nlogin:guest\npasscode:guest\n\n"));
    ASSERT_EQ(command(publisher.receive()), "CONNECTED");
    ASSERT_TRUE(publisher.send("SEND\ndestination:" + dest + "\nward:7\n\nbed 12 SpO2 low"));

    const std::string message = subscriber.receive();
    ASSERT_EQ(command(message), "MESSAGE");
    EXPECT_NE(message.find("\nward:7\n"), std::string::npos) << message;
    EXPECT_NE(message.find("destination:" + dest), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.find("\n\n") + 2), "bed 12 SpO2 low");

    publisher.send("DISCONNECT\n\n");
    subscriber.send("DISCONNECT\n\n");
}
