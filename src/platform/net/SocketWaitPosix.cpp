/*
 * Polls the descriptor alongside the abort's pipe, which stays readable once fired, so an abort
 * ends the poll at once.
 */
#include "platform/net/SocketWait.h"

#include <poll.h>

#include <cerrno>

namespace halvora::net {

WaitResult WaitFor(int fd, short events, int timeoutMs, const ConnectAbort *abort)
{
    pollfd watched[2] = {{fd, events, 0}, {abort ? abort->WaitHandle() : -1, POLLIN, 0}};
    const nfds_t count = abort ? 2 : 1;
    for (;;) {
        // Checked before polling, so an abort fired earlier never waits, and after polling, so an
        // abort wins over readiness.
        if (abort && abort->IsAborted())
            return WaitResult::Aborted;
        const int rc = ::poll(watched, count, timeoutMs);
        // A signal restarts the poll instead of ending the wait.
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return WaitResult::Failed;
        if (abort && abort->IsAborted())
            return WaitResult::Aborted;
        return rc == 0 ? WaitResult::TimedOut : WaitResult::Ready;
    }
}

} // namespace halvora::net
