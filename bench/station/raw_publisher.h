#pragma once
// The sending side of the end-to-end figures: a bare socket that speaks just
// enough STOMP 1.0 to publish frames, so that no client code of the station
// sits between the clock and the broker.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

class RawPublisher {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    RawPublisher(const std::string &host, int port)
    {
        fFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
        fOk = ::connect(fFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        const int one = 1;
        ::setsockopt(fFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fOk = fOk && write(std::string("CONNECT\nlogin:guest\npasscode:guest\n\n") + '\0') && connected(5000);
    }
    ~RawPublisher() { ::close(fFd); }
    RawPublisher(const RawPublisher &) = delete;
    RawPublisher &operator=(const RawPublisher &) = delete;
    bool ok() const { return fOk; }

    // False once the broker has gone.
    bool send(const std::string &destination, const Headers &headers, const std::string &body)
    {
        std::string frame = "SEND\ndestination:" + destination + '\n';
        for (const auto &[key, value] : headers)
            frame += key + ':' + value + '\n';
        frame += '\n' + body + '\0';
        fOk = fOk && write(frame);
        return fOk;
    }

private:
    bool write(const std::string &s)
    {
        size_t sent = 0;
        while (sent < s.size()) {
            const ssize_t n = ::send(fFd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads up to the NUL of the broker's answer; true when it is CONNECTED.
    bool connected(int timeoutMs)
    {
        std::string answer;
        char c = 0;
        for (;;) {
            pollfd p{fFd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || ::recv(fFd, &c, 1, 0) != 1)
                return false;
            if (c == '\0')
                return answer.rfind("CONNECTED", 0) == 0;
            answer += c;
        }
    }

    int fFd = -1;
    bool fOk = false;
};
