/*
 * Opens a listening loopback socket on a port the system chooses and, for the Unreachable kind,
 * occupies its accept queue with nonblocking connections that are never accepted, so that later
 * connects to that port do not complete. The destructor closes these filler sockets and then the
 * listener.
 */
#include "SilentHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace halvora::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// Starts a connect to port; true when its TCP handshake completed within waitMs.
bool connectsWithin(int fd, int port, int waitMs)
{
    const sockaddr_in addr = loopback(port);
    // A nonblocking connect normally returns -1 while the handshake is still in progress; a zero
    // return means it already completed.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
        return true;
    pollfd p{fd, POLLOUT, 0};
    // Writability within waitMs counts as a completed handshake; a timeout or a poll error gives
    // false.
    return ::poll(&p, 1, waitMs) > 0;
}

} // namespace

SilentHost::SilentHost(Kind kind)
{
    fListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    // Unreachable uses backlog 0 so that few fillers are needed before the queue is full.
    const int backlog = kind == Kind::Accepting ? 16 : 0;
    if (::bind(fListenFd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(fListenFd, backlog) != 0)
        throw std::runtime_error("silent host cannot listen");
    ::getsockname(fListenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    // Port 0 was bound, so the port the system picked is read back through getsockname.
    fPort = ntohs(addr.sin_port);
    if (kind == Kind::Accepting)
        return;
    // Connections that are never accepted fill the queue; the system drops
    // the handshakes of every later one.
    for (int i = 0; i < 16; ++i) {
        fFillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        // The first filler whose handshake does not complete within 200 ms shows the queue is
        // full; it stays in fFillers and is closed with the others.
        if (!connectsWithin(fFillers.back(), fPort, 200))
            return;
    }
    // All sixteen handshakes completing means the queue never filled, so the host would not be
    // silent.
    throw std::runtime_error("silent host cannot fill its listen queue");
}

SilentHost::~SilentHost()
{
    for (const int fd : fFillers)
        ::close(fd);
    ::close(fListenFd);
}

} // namespace halvora::test
