/*
 * Connects to a STOMP broker over plain TCP and sends CONNECT, then a SUBSCRIBE with auto ack and
 * a receipt. ok() is true only if the connect succeeded and each request got some frame back
 * within five seconds. Incoming bytes go into one growing buffer in which [fStart, fEnd) holds
 * unread data. nextFrame() finds the next NUL there and records the frame's span for frame(). It
 * reads from the socket only when no whole frame is buffered, calling makeRoom() first so that
 * each recv has at least kChunk bytes free.
 */
#pragma once
// The baseline of the broker figures: the least a subscriber can do, a
// socket, a buffer and a scan for NUL, with no frame model at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class RawSubscriber {
public:
    RawSubscriber(const std::string &host, int port, const std::string &destination)
    {
        fFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
        fOk = ::connect(fFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        const int one = 1;
        ::setsockopt(fFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        write(std::string("CONNECT\nlogin:guest\npasscode:guest\n\n") + '\0');
        fOk = fOk && nextFrame(5000);
        write("SUBSCRIBE\ndestination:" + destination + "\nack:auto\nreceipt:s\n\n" + '\0');
        fOk = fOk && nextFrame(5000);
    }
    ~RawSubscriber() { ::close(fFd); }
    RawSubscriber(const RawSubscriber &) = delete;
    RawSubscriber &operator=(const RawSubscriber &) = delete;
    bool ok() const { return fOk; }

    // Waits for the next frame's NUL; false on time-out.
    bool nextFrame(int timeoutMs)
    {
        for (;;) {
            // Newlines before a frame are skipped, so a lone newline between frames never counts
            // as a frame.
            while (fStart < fEnd && fBuf[fStart] == '\n')
                ++fStart;
            if (fStart < fEnd) {
                const void *nul = std::memchr(fBuf.get() + fStart, 0, fEnd - fStart);
                if (nul) {
                    fFrameStart = fStart;
                    fStart = static_cast<size_t>(static_cast<const char *>(nul) - fBuf.get()) + 1;
                    // The length excludes the NUL: a frame starting at 10 whose NUL is at 25
                    // leaves fStart at 26 and a length of 15.
                    fFrameLength = fStart - 1 - fFrameStart;
                    return true;
                }
            }
            makeRoom();
            pollfd p{fFd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t n = ::recv(fFd, fBuf.get() + fEnd, fCapacity - fEnd, 0);
            if (n <= 0)
                return false;
            fEnd += static_cast<size_t>(n);
        }
    }

    // The frame nextFrame() last found, valid until it is called again.
    std::string_view frame() const { return {fBuf.get() + fFrameStart, fFrameLength}; }

private:
    void write(const std::string &s) { ::send(fFd, s.data(), s.size(), MSG_NOSIGNAL); }

    // At least 64 KB free after the data, moving a partial frame to the front.
    void makeRoom()
    {
        // An empty buffer rewinds to the front at no cost.
        if (fStart == fEnd)
            fStart = fEnd = 0;
        if (fCapacity - fEnd >= kChunk)
            return;
        const size_t used = fEnd - fStart;
        // Grows to twice what is needed. With 200000 unread bytes, 265536 exceeds the initial
        // 262144, so the new buffer holds 531072.
        if (used + kChunk > fCapacity) {
            auto bigger = std::make_unique<char[]>(2 * (used + kChunk));
            std::memcpy(bigger.get(), fBuf.get() + fStart, used);
            fBuf = std::move(bigger);
            fCapacity = 2 * (used + kChunk);
        } else {
            std::memmove(fBuf.get(), fBuf.get() + fStart, used);
        }
        fStart = 0;
        fEnd = used;
    }

    static constexpr size_t kChunk = 65536;

    int fFd = -1;
    bool fOk = false;
    std::unique_ptr<char[]> fBuf = std::make_unique<char[]>(4 * kChunk);
    size_t fCapacity = 4 * kChunk;
    size_t fStart = 0;
    size_t fEnd = 0;
    size_t fFrameStart = 0;
    size_t fFrameLength = 0;
};
