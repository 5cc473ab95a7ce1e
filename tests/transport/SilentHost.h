#pragma once
// A loopback port that never answers, as a broker's host does when it stops
// or goes away. Accepting: the system completes TCP handshakes (as it does
// for a stopped broker) and nothing is ever read or sent. Unreachable: the
// listen queue is kept full, so not even the TCP handshake completes (a host
// gone from the network).

#include <vector>

namespace halvora::test {

class SilentHost {
public:
    enum class Kind { Accepting, Unreachable };
    explicit SilentHost(Kind kind);
    ~SilentHost();
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;
    int port() const { return fPort; }

private:
    int fListenFd = -1;
    int fPort = 0;
    std::vector<int> fFillers; // connections that keep the queue full
};

} // namespace halvora::test
