#include "FakePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace halvora::test {

// Leading newlines, like the one after each NUL in the frames this file sends, are skipped first.
// A frame already buffered is returned without reading, and an empty result on timeout, close or
// error looks the same as an empty frame.
std::string FakeConnection::readFrame(int timeoutMs)
{
    for (;;) {
        const auto start = fBuffer.find_first_not_of('\n');
        // When the buffer holds only newlines, npos makes the whole buffer be erased.
        fBuffer.erase(0, start == std::string::npos ? fBuffer.size() : start);
        const auto nul = fBuffer.find('\0');
        if (nul != std::string::npos) {
            std::string frame = fBuffer.substr(0, nul);
            fBuffer.erase(0, nul + 1);
            return frame;
        }
        pollfd p{fFd, POLLIN, 0};
        // The timeout applies to each wait, not to the whole call, so data arriving in pieces can
        // take longer than timeoutMs.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        char chunk[65536];
        const ssize_t n = ::recv(fFd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        fBuffer.append(chunk, static_cast<size_t>(n));
    }
}

void FakeConnection::send(const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // The loop resends the rest because send may write only part of it; MSG_NOSIGNAL keeps a
        // closed peer from raising SIGPIPE, and a failure stops sending without any report.
        const ssize_t n = ::send(fFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void FakeConnection::close()
{
    // Calling it again does nothing, since fFd is -1 after the first call.
    if (fFd >= 0)
        ::close(fFd);
    fFd = -1;
}

// Data is read and discarded until recv reports end of stream or an error (true); the result is
// false if nothing arrives within timeoutMs.
bool FakeConnection::waitClosed(int timeoutMs)
{
    for (;;) {
        pollfd p{fFd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char chunk[4096];
        if (::recv(fFd, chunk, sizeof chunk, 0) <= 0)
            return true;
    }
}

std::string FakeConnection::readRaw(int quietMs)
{
    // Starts from whatever readFrame left in the buffer, so no bytes are lost when a test switches
    // between the two ways of reading.
    std::string bytes = std::exchange(fBuffer, {});
    char chunk[4096];
    for (;;) {
        pollfd p{fFd, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0)
            return bytes;
        const ssize_t n = ::recv(fFd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return bytes;
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

FakePeer::FakePeer(Script script)
{
    fListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // A backlog of 1 is enough for the single connection that is accepted.
    if (::bind(fListenFd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(fListenFd, 1) != 0)
        throw std::runtime_error("fake peer cannot listen");
    ::getsockname(fListenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    // getsockname has filled addr with the port the system chose for port 0.
    fPort = ntohs(addr.sin_port);
    // The script is moved into the thread, which also uses this, so the members must stay valid
    // until the destructor's join.
    fThread = std::thread([this, script = std::move(script)] {
        pollfd p{fListenFd, POLLIN, 0};
        // If no client connects within ten seconds, the script never runs.
        if (::poll(&p, 1, 10000) <= 0)
            return;
        FakeConnection connection(::accept(fListenFd, nullptr, nullptr));
        script(connection);
        connection.close();
    });
}

FakePeer::~FakePeer()
{
    fThread.join();
    ::close(fListenFd);
}

std::string FakePeer::handshake(FakeConnection &c)
{
    std::string connect = c.readFrame();
    // The same CONNECTED frame is sent whatever the CONNECT said; the client's frame is returned
    // for the test to inspect.
    c.send(std::string("CONNECTED\nsession:fake-1\nversion:1.0\nserver:fake/1\n\n") + '\0' + "\n");
    return connect;
}

// Expects a BEGIN frame with a receipt header, then an ABORT frame, and answers with a RECEIPT
// carrying the same id; any other sequence returns false and sends nothing.
bool FakePeer::answerProbe(FakeConnection &c)
{
    const std::string begin = c.readFrame();
    const std::string::size_type at = begin.find("\nreceipt:");
    if (begin.rfind("BEGIN", 0) != 0 || at == std::string::npos)
        return false;
    // 9 is the length of "\nreceipt:", so from points at the start of the id; if no newline
    // follows the id, find gives npos and substr takes the rest of the frame.
    const std::string::size_type from = at + 9;
    const std::string id = begin.substr(from, begin.find('\n', from) - from);
    if (c.readFrame().rfind("ABORT", 0) != 0)
        return false;
    c.send("RECEIPT\nreceipt-id:" + id + "\n\n" + '\0' + "\n");
    return true;
}

} // namespace halvora::test
