#pragma once

#include <string>

namespace raw_stomp {

// The least a STOMP client can do: one blocking socket, frames cut at NUL.
class RawStompSocket {
public:
    RawStompSocket(const std::string &aHost, int aPort);
    ~RawStompSocket();
    RawStompSocket(const RawStompSocket &) = delete;
    RawStompSocket &operator=(const RawStompSocket &) = delete;

    bool Connected() const { return fConnected; }

    // CONNECT, then true once CONNECTED has arrived.
    bool Handshake(const std::string &aLogin = "guest", const std::string &aPasscode = "guest", int aTimeoutMs = 20000);

    // Writes the frame and its NUL.
    bool Send(const std::string &aFrame);

    // Acknowledges what was read at once (Linux TCP_QUICKACK), so that a
    // broker batching small writes sends its next frame without waiting for
    // the delayed acknowledgement.
    void AcknowledgeNow();

    // The next frame without its NUL, line feeds between frames skipped;
    // empty after aIdleTimeoutMs without data or when the peer closed.
    std::string Receive(int aIdleTimeoutMs);

private:
    int fFd = -1;
    bool fConnected = false;
    std::string fBuffer;
};

// The command line of a frame.
std::string FrameCommand(const std::string &aFrame);

} // namespace raw_stomp
