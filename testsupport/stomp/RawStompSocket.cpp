/*
 * A minimal blocking STOMP client over one TCP socket. The constructor connects and turns off
 * Nagle. Handshake sends CONNECT and waits for CONNECTED. Send appends the NUL that ends each
 * frame. Receive splits incoming bytes at NUL and keeps any surplus for the next call.
 */
#include "stomp/RawStompSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace raw_stomp {

RawStompSocket::RawStompSocket(const std::string &aHost, int aPort)
{
    fFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fFd < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(aPort));
    // Only a numeric address is accepted, since inet_pton does no name lookup; otherwise
    // fConnected stays false and Handshake returns false.
    if (::inet_pton(AF_INET, aHost.c_str(), &addr.sin_addr) != 1)
        return;
    fConnected = ::connect(fFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // Small frames must leave at once, or the baseline measures Nagle's delay.
    const int one = 1;
    ::setsockopt(fFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawStompSocket::~RawStompSocket()
{
    if (fFd >= 0)
        ::close(fFd);
}

bool RawStompSocket::Handshake(const std::string &aLogin, const std::string &aPasscode, int aTimeoutMs)
{
    return fConnected && Send("CONNECT\nlogin:" + aLogin + "\npasscode:" + aPasscode + "\n\n") &&
           FrameCommand(Receive(aTimeoutMs)) == "CONNECTED";
}

bool RawStompSocket::Send(const std::string &aFrame)
{
    const std::string data = aFrame + '\0';
    // A short write counts as failure; MSG_NOSIGNAL makes a closed peer return an error rather
    // than raise SIGPIPE.
    return ::send(fFd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
}

void RawStompSocket::AcknowledgeNow()
{
#ifdef TCP_QUICKACK
    const int one = 1;
    ::setsockopt(fFd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
#endif
}

std::string RawStompSocket::Receive(int aIdleTimeoutMs)
{
    for (;;) {
        // Bytes past the first NUL stay in fBuffer, so one read that brought several frames yields
        // them over several calls.
        const auto nul = fBuffer.find('\0');
        if (nul != std::string::npos) {
            std::string frame = fBuffer.substr(0, nul);
            fBuffer.erase(0, nul + 1);
            // A frame made only of line feeds becomes empty and is skipped, and the loop looks for
            // the next one.
            frame.erase(0, frame.find_first_not_of('\n'));
            if (!frame.empty())
                return frame;
            continue;
        }
        pollfd p{fFd, POLLIN, 0};
        // The timeout restarts at each wait, so a frame arriving in pieces may take longer than
        // aIdleTimeoutMs in total.
        if (::poll(&p, 1, aIdleTimeoutMs) <= 0)
            return {};
        char chunk[4096];
        const ssize_t n = ::recv(fFd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        fBuffer.append(chunk, static_cast<size_t>(n));
    }
}

std::string FrameCommand(const std::string &aFrame)
{
    return aFrame.substr(0, aFrame.find('\n'));
}

} // namespace raw_stomp
