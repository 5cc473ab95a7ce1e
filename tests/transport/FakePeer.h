#pragma once
// A one-connection STOMP peer on 127.0.0.1 for what a real broker will not do
// on demand (silence, half frames, garbage, ERROR answers). The script runs on
// its own thread with the accepted connection.

#include <functional>
#include <string>
#include <thread>

namespace halvora::test {

class FakeConnection {
public:
    explicit FakeConnection(int fd) : fFd(fd) {}
    // Next frame up to its NUL (line feeds before it skipped); empty when the
    // client closed or nothing came within timeoutMs.
    std::string readFrame(int timeoutMs = 5000);
    void send(const std::string &bytes);
    void close();
    // Blocks until the client has closed its side (or timeoutMs passed).
    bool waitClosed(int timeoutMs = 5000);
    // Every byte the client sends until it closes or is quiet for quietMs.
    std::string readRaw(int quietMs);
    int fd() const { return fFd; }

private:
    int fFd;
    std::string fBuffer;
};

class FakePeer {
public:
    using Script = std::function<void(FakeConnection &)>;
    explicit FakePeer(Script script);
    ~FakePeer(); // joins the script thread
    FakePeer(const FakePeer &) = delete;
    FakePeer &operator=(const FakePeer &) = delete;
    int port() const { return fPort; }

    // Answers CONNECT with CONNECTED (session "fake-1"); returns the CONNECT frame.
    static std::string handshake(FakeConnection &c);
    // Reads the probe a listener sends after its SUBSCRIBE (BEGIN asking a
    // receipt, then ABORT) and answers it, as a broker does once the
    // subscription is in place; false when the frames were not that.
    static bool answerProbe(FakeConnection &c);

private:
    int fListenFd = -1;
    int fPort = 0;
    std::thread fThread;
};

} // namespace halvora::test
