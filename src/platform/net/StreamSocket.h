#pragma once
// What the STOMP session reads and writes through: plain TCP or TLS over it.
// Blocking calls with bounded waits; see TcpSocket for each call's meaning.

#include <chrono>
#include <cstddef>
#include <stdexcept>

namespace halvora::net {

// Every failure of the socket layer. The text carries the operating
// system's wording; a connect time-out always contains "Connection timed out".
class ENetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ReadStatus {
    Data,    // at least one byte was read
    Timeout, // nothing arrived within the time-out
    Closed,  // the peer closed the connection gracefully
};

class IStreamSocket {
public:
    virtual ~IStreamSocket() = default;
    virtual void WriteAll(const char *data, std::size_t size) = 0;
    virtual ReadStatus ReadSome(char *dest, std::size_t capacity, std::chrono::milliseconds timeout,
                                std::size_t &bytesRead) = 0;
    virtual void AcknowledgeNow() noexcept = 0;
    virtual bool IsConnected() const = 0;
    virtual void Close() = 0;
};

} // namespace halvora::net
