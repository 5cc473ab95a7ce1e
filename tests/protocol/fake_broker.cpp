/*
 * Fake STOMP broker on a loopback port, served by its own thread. The constructor opens the
 * listener and starts Run. Run polls the listener and the clients in 20 ms rounds, splits received
 * bytes into NUL-ended frames, and records each command with its destination under FMutex for
 * Frames. It then answers according to the mode. The destructor sets FStop, joins the thread and
 * only then closes the listener, so Run never polls a closed descriptor.
 */
#include "fake_broker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Binds to port 0 so the kernel picks a free port, writes that port to aPort, and listens with a
// backlog of 8.
int ListenOnLoopback(int &aPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(fd, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    aPort = ntohs(addr.sin_port);
    return fd;
}

// A STOMP frame ends with a NUL byte, appended here. MSG_NOSIGNAL keeps a send to a closed client
// from raising SIGPIPE, and the send result is discarded.
void Write(int aFd, const std::string &aFrame)
{
    const std::string data = aFrame + '\0';
    (void)!::send(aFd, data.data(), data.size(), MSG_NOSIGNAL);
}

// Finds "key:" at the start of a line after the first and returns the text up to the next newline.
// For example, "SUBSCRIBE\ndestination:/topic/x\n\n" with key "destination" gives "/topic/x". The
// search needs a leading newline, so the command line itself never matches.
std::string HeaderValue(const std::string &aFrame, const std::string &aKey)
{
    const auto at = aFrame.find('\n' + aKey + ':');
    if (at == std::string::npos)
        return {};
    // at points at the newline, so the value starts after it, the key and the colon: 1 + key
    // length + 1.
    const auto start = at + aKey.size() + 2;
    return aFrame.substr(start, aFrame.find('\n', start) - start);
}

} // namespace

FakeBroker::FakeBroker(Mode aMode) : FMode(aMode)
{
    FListen = ListenOnLoopback(FPort);
    FThread = std::thread([this] { Run(); });
}

FakeBroker::~FakeBroker()
{
    FStop = true;
    FThread.join();
    ::close(FListen);
}

QStringList FakeBroker::Frames() const
{
    std::lock_guard lock(FMutex);
    return FFrames;
}

void FakeBroker::Run()
{
    // One receive buffer per client descriptor; an entry in this map is also what keeps a client
    // in the poll set.
    std::map<int, std::string> buffers;
    // Only the client that subscribed most recently receives the GarbageReply messages.
    int subscriber = -1;
    while (!FStop) {
        std::vector<pollfd> fds;
        if (FMode != Mode::Silent)
            fds.push_back({FListen, POLLIN, 0});
        for (const auto &[fd, buffer] : buffers)
            fds.push_back({fd, POLLIN, 0});
        if (FMode == Mode::Silent) {
            // Let the kernel complete the TCP handshake from the backlog; never read.
            ::poll(nullptr, 0, 20);
            continue;
        }
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        for (const pollfd &p : fds) {
            // Hang-up and error count as readable, so the recv below sees the close and drops the
            // client.
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (p.fd == FListen) {
                const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    // operator[] inserts an empty buffer, which adds the client to the next poll
                    // round.
                    buffers[client];
                    ++FConnections;
                }
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::recv(p.fd, chunk, sizeof chunk, 0);
            // Zero means the peer closed and a negative value an error; either way the client is
            // closed and forgotten.
            if (n <= 0) {
                ::close(p.fd);
                buffers.erase(p.fd);
                continue;
            }
            std::string &buffer = buffers[p.fd];
            buffer.append(chunk, static_cast<size_t>(n));
            // One recv may carry several frames or only part of one. Complete frames are cut off
            // the front, and the rest waits for more bytes.
            for (auto nul = buffer.find('\0'); nul != std::string::npos; nul = buffer.find('\0')) {
                std::string frame = buffer.substr(0, nul);
                buffer.erase(0, nul + 1);
                // Leading newlines are STOMP heart-beats between frames and are dropped.
                frame.erase(0, frame.find_first_not_of('\n'));
                const std::string command = frame.substr(0, frame.find('\n'));
                {
                    std::lock_guard lock(FMutex);
                    // For example, a SEND to /queue/a is recorded as "SEND /queue/a"; without a
                    // destination the trailing blank is trimmed, leaving "CONNECT".
                    FFrames << QString::fromStdString(command + ' ' + HeaderValue(frame, "destination")).trimmed();
                }
                if (command == "CONNECT")
                    Write(p.fd, "CONNECTED\nsession:fake-1\n\n");
                else if (command == "SUBSCRIBE") {
                    subscriber = p.fd;
                    // A RECEIPT is sent only when the SUBSCRIBE asked for one.
                    if (const std::string receipt = HeaderValue(frame, "receipt"); !receipt.empty())
                        Write(p.fd, "RECEIPT\nreceipt-id:" + receipt + "\n\n");
                } else if (command == "SEND" && FMode == Mode::GarbageReply && subscriber >= 0) {
                    // First a frame whose header line has no colon, then a well-formed one.
                    Write(subscriber, "MESSAGE\nthis line has no colon\n\nbody");
                    Write(subscriber, "MESSAGE\nf:answer\n\nbody");
                }
            }
        }
    }
    // Clients still open when the loop stops are closed here.
    for (const auto &[fd, buffer] : buffers)
        ::close(fd);
}

// Opens a listener and closes it again, so the returned port was free a moment before; nothing of
// this process listens on it afterwards.
int ClosedPort()
{
    int port = 0;
    const int fd = ListenOnLoopback(port);
    ::close(fd);
    return port;
}
