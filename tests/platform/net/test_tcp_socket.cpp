// The TCP client layer against loopback listeners of the test's own.
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using halvora::net::ENetError;
using halvora::net::ReadStatus;
using halvora::net::TcpSocket;
using namespace std::chrono_literals;

// A loopback listening socket with a chosen backlog.
class Listener {
public:
    // Binds to port 0 on loopback so the kernel picks a free port, then reads the chosen port back
    // with getsockname.
    explicit Listener(int backlog = 4)
    {
        fFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fFd, reinterpret_cast<sockaddr *>(&addr), len);
        ::listen(fFd, backlog);
        ::getsockname(fFd, reinterpret_cast<sockaddr *>(&addr), &len);
        fPort = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fFd); }
    uint16_t port() const { return fPort; }
    // Blocking accept; returns the peer descriptor or -1, and the caller owns the descriptor.
    int accept() const { return ::accept(fFd, nullptr, nullptr); }

private:
    int fFd;
    uint16_t fPort;
};

// Runs the action and returns the ENetError text, or a marker string when nothing was thrown;
// other exception types pass through.
std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ENetError &e) {
        return e.what();
    }
    return "<no error>";
}

TEST(TcpSocket, ConnectFailuresCarryTheSystemText)
{
    uint16_t closedPort;
    {
        // The listener is destroyed at the end of this block, so its port was free a moment ago
        // and now refuses connections.
        Listener gone;
        closedPort = gone.port();
    }
    // The error text is expected to contain the system's message for a refused connection.
    EXPECT_NE(errorOf([&] { TcpSocket::Connect("127.0.0.1", closedPort, 1s); }).find("Connection refused"),
              std::string::npos);

    // A listener whose queue is full drops further handshakes, so the
    // connect runs into its time-out.
    Listener full(0);
    // Sockets that do connect are kept alive, so their connections keep filling the backlog. Up to
    // 8 attempts are made, stopping at the first error, because the first attempts may still
    // succeed.
    std::vector<std::unique_ptr<TcpSocket>> queued;
    std::string error;
    for (int i = 0; i < 8 && error.empty(); ++i) {
        try {
            queued.push_back(TcpSocket::Connect("127.0.0.1", full.port(), 200ms));
        } catch (const ENetError &e) {
            error = e.what();
        }
    }
    // The error text is streamed into the failure message, so a wrong error is visible.
    EXPECT_NE(error.find("Connection timed out"), std::string::npos) << error;
}

TEST(TcpSocket, WriteReadTimeoutAndPeerClose)
{
    Listener listener;
    // Connects by the name "localhost", so name resolution has to yield the loopback address the
    // listener is bound to.
    auto socket = TcpSocket::Connect("localhost", listener.port(), 1s);
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(socket->IsConnected());

    char buffer[64];
    std::size_t got = 0;
    // Nothing has been sent yet, so a 20 ms read is expected to report Timeout.
    EXPECT_EQ(socket->ReadSome(buffer, sizeof buffer, 20ms, got), ReadStatus::Timeout);

    // A write far larger than the socket buffers completes while the peer reads.
    const std::string big(8 << 20, 'x');
    std::size_t received = 0;
    // The peer drains on its own thread; without it WriteAll would block once both socket buffers
    // are full. The loop stops early on error or close.
    std::thread reader([&] {
        std::vector<char> chunk(1 << 16);
        while (received < big.size()) {
            const ssize_t n = ::recv(peer, chunk.data(), chunk.size(), 0);
            if (n <= 0)
                break;
            received += static_cast<std::size_t>(n);
        }
    });
    socket->WriteAll(big.data(), big.size());
    reader.join();
    EXPECT_EQ(received, big.size());

    ::send(peer, "abc", 3, 0);
    ASSERT_EQ(socket->ReadSome(buffer, sizeof buffer, 1s, got), ReadStatus::Data);
    EXPECT_EQ(std::string(buffer, got), "abc");
    // AcknowledgeNow is only checked to be callable on a live socket.
    socket->AcknowledgeNow();

    ::send(peer, "z", 1, 0);
    ::close(peer);
    // The peer has closed, but one byte is still queued, and IsConnected is expected to stay true
    // until that byte is read.
    EXPECT_TRUE(socket->IsConnected()) << "unread data keeps the connection usable";
    ASSERT_EQ(socket->ReadSome(buffer, sizeof buffer, 1s, got), ReadStatus::Data);
    // Reading the last byte also reveals the end of the stream, so the socket now reports itself
    // disconnected.
    EXPECT_FALSE(socket->IsConnected());
    // Later reads report Closed rather than Timeout.
    EXPECT_EQ(socket->ReadSome(buffer, sizeof buffer, 1s, got), ReadStatus::Closed);

    socket->Close();
    EXPECT_FALSE(socket->IsConnected());
    // Writing after Close must throw ENetError.
    EXPECT_THROW(socket->WriteAll("x", 1), ENetError);
    socket->AcknowledgeNow(); // a no-op once closed
}

} // namespace
