#pragma once
// Pulls a broker connection out of whatever it waits for, from any thread:
// the TCP connect, the TLS handshake, the broker's first answer, a read. The
// thread inside the wait fails at once instead of running out its time-out.
// One-shot: once aborted it stays so; a new attempt takes a new handle.

#include <atomic>
#include <memory>

namespace halvora::net {

class ConnectAbort {
public:
    // Throws ENetError when the system has no descriptor left for it.
    ConnectAbort();
    ~ConnectAbort();
    ConnectAbort(const ConnectAbort &) = delete;
    ConnectAbort &operator=(const ConnectAbort &) = delete;

    // Any thread, any number of times; never blocks.
    void Abort() noexcept;
    bool IsAborted() const noexcept { return fAborted.load(); }

    // Readable from the moment Abort is called, so a wait can include it.
    int WaitHandle() const noexcept { return fWake[0]; }

private:
    std::atomic<bool> fAborted{false};
    int fWake[2]{-1, -1}; // pipe: read end, write end
};

using ConnectAbortPtr = std::shared_ptr<ConnectAbort>;

// What a fired abort reads as: while connecting, and on an open connection.
inline constexpr const char *kAttemptCancelled = "Connection attempt cancelled";
inline constexpr const char *kConnectionCancelled = "Connection cancelled";

} // namespace halvora::net
