#include "platform/net/ConnectAbort.h"

#include "platform/net/StreamSocket.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace halvora::net {

ConnectAbort::ConnectAbort()
{
    if (::pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw ENetError(std::string("Cannot make a connection abort: ") + std::strerror(errno));
}

ConnectAbort::~ConnectAbort()
{
    ::close(fWake[0]);
    ::close(fWake[1]);
}

void ConnectAbort::Abort() noexcept
{
    // One byte, never read: the pipe stays readable for every later wait.
    if (!fAborted.exchange(true)) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(fWake[1], &wake, 1);
    }
}

} // namespace halvora::net
