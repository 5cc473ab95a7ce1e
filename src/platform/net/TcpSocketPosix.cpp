/*
 * Implements TcpSocket on POSIX. Connect resolves the host, tries each address in turn with a
 * non-blocking connect under one shared deadline, and hands the first descriptor that connects to
 * a TcpSocket with TCP_NODELAY and keep-alive set. Reads and writes wait through WaitFor, so the
 * abort the socket keeps can end any wait; writes never block inside send. fPeerClosed is set by
 * ReadSome or WriteAll when they see the peer gone or the connection failed, and IsConnected
 * checks it before probing the descriptor. Close sets the handle to -1, which every later call
 * checks.
 */
#include "platform/net/TcpSocket.h"

#include "platform/net/SocketWait.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace halvora::net {

namespace {

std::string systemText(int error)
{
    // Every ENetError built from an errno value goes through here, so its text is the operating
    // system's wording.
    return std::strerror(error);
}

std::string describe(const std::string &host, std::uint16_t port)
{
    return host + ":" + std::to_string(port);
}

// Closes the descriptor unless released; keeps error paths free of leaks.
class FdGuard {
public:
    explicit FdGuard(int fd) : fFd(fd) {}
    ~FdGuard()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return fFd; }
    // Hands the descriptor over and leaves -1, so the destructor then closes nothing.
    int release() { return std::exchange(fFd, -1); }

private:
    int fFd;
};

// poll() that survives signals; returns poll's result.
int pollFor(int fd, short events, int timeoutMs, short &revents)
{
    pollfd p{fd, events, 0};
    for (;;) {
        // Only EINTR retries, with the full timeout again; any other result, including 0 for a
        // timeout, is returned with revents.
        const int rc = ::poll(&p, 1, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        revents = p.revents;
        return rc;
    }
}

// Converts a duration to poll's int milliseconds: -5 ms gives 0 (look once, no wait), and
// 3000000000 ms is capped at 2147483647.
int clampMs(std::chrono::milliseconds ms)
{
    if (ms.count() < 0)
        return 0;
    if (ms.count() > 0x7fffffff)
        return 0x7fffffff;
    return static_cast<int>(ms.count());
}

// Non-blocking connect bounded by the time-out; returns 0 or an errno value
// (ECANCELED once abort fires).
int connectWithin(int fd, const sockaddr *address, socklen_t length, std::chrono::milliseconds timeout,
                  const ConnectAbort *abort)
{
    // The original flags are restored at the end on every path, so the socket that is returned is
    // blocking again.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(fd, address, length) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            switch (WaitFor(fd, POLLOUT, clampMs(timeout), abort)) {
            case WaitResult::TimedOut:
                error = ETIMEDOUT;
                break;
            case WaitResult::Aborted:
                error = ECANCELED;
                break;
            case WaitResult::Failed:
                error = errno;
                break;
            case WaitResult::Ready: {
                // Writable only means the attempt finished; SO_ERROR says whether it succeeded (0)
                // or why not.
                socklen_t len = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                break;
            }
            }
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return error;
}

// Best effort, like TCP_NODELAY: a system without these options keeps its
// own (hours-long) keep-alive timing.
void enableKeepAlive(int fd)
{
    // With 2 s idle, a 1 s interval and 3 probes, a peer that has gone silent is dropped about 2 +
    // 3 × 1 = 5 s after the last traffic.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
#if defined(TCP_KEEPIDLE) && defined(TCP_KEEPINTVL) && defined(TCP_KEEPCNT)
    const int idle = static_cast<int>(TcpSocket::KeepAliveIdle.count());
    const int interval = static_cast<int>(TcpSocket::KeepAliveInterval.count());
    const int probes = TcpSocket::KeepAliveProbes;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
#endif
}

} // namespace

std::unique_ptr<TcpSocket> TcpSocket::Connect(const std::string &host, std::uint16_t port,
                                              std::chrono::milliseconds connectTimeout, ConnectAbortPtr abort)
{
    // An abort that fired before the call fails without resolving or opening anything.
    if (abort && abort->IsAborted())
        throw ENetError(std::string(kAttemptCancelled) + " (" + describe(host, port) + ")");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    // AF_UNSPEC returns IPv4 and IPv6 addresses alike; the port is passed as a numeric service.
    const int gai = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (gai != 0)
        throw ENetError("Cannot resolve " + host + ": " + ::gai_strerror(gai));
    // The list is freed on every exit, the throws below included.
    std::unique_ptr<addrinfo, void (*)(addrinfo *)> list(found, ::freeaddrinfo);

    // Every address of a name shares the one time-out.
    const auto deadline = std::chrono::steady_clock::now() + connectTimeout;
    // The message reports only the failure of the last address tried.
    int lastError = 0;
    for (const addrinfo *a = list.get(); a; a = a->ai_next) {
        // SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
        FdGuard fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (fd.get() < 0) {
            lastError = errno;
            continue;
        }
        // Rounded up, so a sliver under 1 ms still waits 1 ms. With 3000 ms and a first address
        // refused after 2800 ms, the next gets 200 ms; past the deadline clampMs gives 0, one
        // look.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        lastError = connectWithin(fd.get(), a->ai_addr, a->ai_addrlen, left, abort.get());
        // A cancel ends the loop at once; the remaining addresses are not tried.
        if (lastError == ECANCELED)
            break;
        if (lastError != 0)
            continue;
        // Frames are written whole; do not hold small ones back.
        const int one = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        enableKeepAlive(fd.get());
        return std::unique_ptr<TcpSocket>(new TcpSocket(fd.release(), std::move(abort)));
    }
    if (lastError == ECANCELED)
        throw ENetError(std::string(kAttemptCancelled) + " (" + describe(host, port) + ")");
    if (lastError == ETIMEDOUT)
        throw ENetError("Connection timed out (" + describe(host, port) + ")");
    throw ENetError(systemText(lastError) + " (" + describe(host, port) + ")");
}

TcpSocket::TcpSocket(Handle handle, ConnectAbortPtr abort) : fHandle(handle), fAbort(std::move(abort)) {}

TcpSocket::~TcpSocket()
{
    Close();
}

void TcpSocket::Close()
{
    // Storing -1 before close makes a second Close, or the destructor after an explicit one, a
    // no-op.
    if (fHandle >= 0)
        ::close(static_cast<int>(std::exchange(fHandle, -1)));
}

void TcpSocket::WriteAll(const char *data, std::size_t size)
{
    if (fHandle < 0)
        throw ENetError("Not connected");
    if (fAbort && fAbort->IsAborted())
        throw ENetError(kConnectionCancelled);
    const int fd = static_cast<int>(fHandle);
    while (size > 0) {
        // Not blocking inside send: a full send buffer is waited for where the abort can end it.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Waits with no time limit for buffer space; only the abort or a failed wait ends
                // it early.
                const WaitResult waited = WaitFor(fd, POLLOUT, -1, fAbort.get());
                if (waited == WaitResult::Aborted)
                    throw ENetError(kConnectionCancelled);
                if (waited == WaitResult::Failed)
                    throw ENetError(systemText(errno));
                continue;
            }
            const int error = errno;
            // Only these two mark the peer gone for IsConnected; other errors throw without
            // setting the flag.
            if (error == EPIPE || error == ECONNRESET)
                fPeerClosed = true;
            throw ENetError(systemText(error));
        }
        // send may take part of the buffer, for example 10000 of 65536 bytes; the rest goes out on
        // the next pass.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

ReadStatus TcpSocket::ReadSome(char *dest, std::size_t capacity, std::chrono::milliseconds timeout,
                               std::size_t &bytesRead)
{
    if (fHandle < 0)
        throw ENetError("Not connected");
    const int fd = static_cast<int>(fHandle);
    // Only this wait honours the timeout; recv runs only after it reports the socket ready.
    switch (WaitFor(fd, POLLIN, clampMs(timeout), fAbort.get())) {
    case WaitResult::TimedOut:
        return ReadStatus::Timeout;
    case WaitResult::Aborted:
        throw ENetError(kConnectionCancelled);
    case WaitResult::Failed:
        throw ENetError(systemText(errno));
    case WaitResult::Ready:
        break;
    }
    for (;;) {
        const ssize_t n = ::recv(fd, dest, capacity, 0);
        if (n > 0) {
            bytesRead = static_cast<std::size_t>(n);
            return ReadStatus::Data;
        }
        if (n == 0) {
            // 0 after readiness is an orderly close, which is distinct from Timeout.
            fPeerClosed = true;
            return ReadStatus::Closed;
        }
        if (errno == EINTR)
            continue;
        const int error = errno;
        // Any other recv error also makes IsConnected false, then throws.
        fPeerClosed = true;
        throw ENetError(systemText(error));
    }
}

void TcpSocket::AcknowledgeNow() noexcept
{
#ifdef TCP_QUICKACK
    // Setting it sends an acknowledgement that is due right away; the
    // system clears it again by itself, hence once per read.
    if (fHandle >= 0) {
        const int one = 1;
        ::setsockopt(static_cast<int>(fHandle), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }
#endif
}

bool TcpSocket::IsConnected() const
{
    // The flag comes first: once a read or write has seen the end, no system call is made.
    if (fHandle < 0 || fPeerClosed)
        return false;
    const int fd = static_cast<int>(fHandle);
    short revents = 0;
    // A zero-wait poll: nothing readable (0) and a poll failure (below 0) both count as still
    // connected.
    if (pollFor(fd, POLLIN, 0, revents) <= 0)
        return true;
    if (revents & (POLLERR | POLLNVAL))
        return false;
    // Readable can mean data or end of stream; peeking one byte tells them apart and leaves it for
    // the next ReadSome.
    char probe;
    const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return false; // orderly shutdown by the peer, nothing left unread
    // EAGAIN and its kin mean the readiness went away, which is not a failure.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return false;
    return true;
}

} // namespace halvora::net
