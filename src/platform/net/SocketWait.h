#pragma once
// The one wait of the socket layer: a descriptor's readiness, bounded in
// time and cut short by the connection's abort. Internal to platform/net.

#include "platform/net/ConnectAbort.h"

namespace halvora::net {

enum class WaitResult {
    Ready,    // the descriptor shows one of the events (or an error)
    TimedOut, // timeoutMs passed first
    Aborted,  // abort fired, before or during the wait
    Failed,   // poll() failed; errno tells why
};

// Waits for events (poll's POLLIN, POLLOUT) on fd up to timeoutMs (-1: no
// limit); abort may be null. A signal does not end the wait.
WaitResult WaitFor(int fd, short events, int timeoutMs, const ConnectAbort *abort);

} // namespace halvora::net
