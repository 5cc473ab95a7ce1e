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
#include <string>
#include <vector>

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
            while (fStart < fBuf.size() && fBuf[fStart] == '\n')
                ++fStart;
            if (fStart < fBuf.size()) {
                const void *nul = std::memchr(fBuf.data() + fStart, 0, fBuf.size() - fStart);
                if (nul) {
                    fStart = static_cast<size_t>(static_cast<const char *>(nul) - fBuf.data()) + 1;
                    return true;
                }
            }
            if (fStart == fBuf.size()) {
                fBuf.clear();
                fStart = 0;
            }
            pollfd p{fFd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            const size_t old = fBuf.size();
            fBuf.resize(old + 65536);
            const ssize_t n = ::recv(fFd, fBuf.data() + old, 65536, 0);
            fBuf.resize(old + (n > 0 ? static_cast<size_t>(n) : 0));
            if (n <= 0)
                return false;
        }
    }

private:
    void write(const std::string &s) { ::send(fFd, s.data(), s.size(), MSG_NOSIGNAL); }

    int fFd = -1;
    bool fOk = false;
    std::vector<char> fBuf;
    size_t fStart = 0;
};
