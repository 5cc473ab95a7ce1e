#pragma once
// A connected, blocking TCP client socket with bounded waits. Only what the
// STOMP session needs: connect with a time-out, write a whole buffer, read
// what is available with an idle time-out, and notice a peer that closed.
// Keep-alive probes notice a peer whose host went away without a word.

#include "platform/net/ConnectAbort.h"
#include "platform/net/StreamSocket.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace halvora::net {

class TcpSocket final : public IStreamSocket {
public:
    // An idle connection is probed after KeepAliveIdle, then every
    // KeepAliveInterval; KeepAliveProbes unanswered probes end it.
    static constexpr std::chrono::seconds KeepAliveIdle{2};
    static constexpr std::chrono::seconds KeepAliveInterval{1};
    static constexpr int KeepAliveProbes = 3;

    // Resolves host (name or dotted address), connects within connectTimeout.
    // Throws ENetError on refusal, unreachable host or time-out, and
    // "Connection attempt cancelled" once abort fires. The socket keeps
    // abort: later reads end with "Connection cancelled" when it fires.
    static std::unique_ptr<TcpSocket> Connect(const std::string &host, std::uint16_t port,
                                              std::chrono::milliseconds connectTimeout, ConnectAbortPtr abort = {});
    ~TcpSocket() override;
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    // Writes every byte or throws ENetError (also once the abort has fired).
    void WriteAll(const char *data, std::size_t size) override;

    // Waits up to timeout for data, then reads what is available (at most
    // capacity bytes) into dest. bytesRead is set only for Data.
    ReadStatus ReadSome(char *dest, std::size_t capacity, std::chrono::milliseconds timeout,
                        std::size_t &bytesRead) override;

    // Acknowledges what has been read at once instead of after the system's
    // delayed-acknowledgement interval (Linux: about 40 ms). A peer using
    // Nagle's algorithm holds its next small write until then, so call this
    // after reading a frame the peer follows with another. Best effort: a
    // no-op where the system has no such option or the socket is closed.
    void AcknowledgeNow() noexcept override;

    // False once the peer has closed or the connection failed. Never blocks
    // and never consumes data.
    bool IsConnected() const override;

    // Closes the socket; later calls fail with ENetError.
    void Close() override;

    // The descriptor, for a layer that runs its own protocol over it (TLS);
    // -1 once closed. The socket stays its owner.
    int NativeHandle() const { return static_cast<int>(fHandle); }

private:
    using Handle = std::intptr_t; // int on POSIX, SOCKET on Winsock
    TcpSocket(Handle handle, ConnectAbortPtr abort);

    Handle fHandle;
    ConnectAbortPtr fAbort;
    std::atomic<bool> fPeerClosed{false};
};

} // namespace halvora::net
