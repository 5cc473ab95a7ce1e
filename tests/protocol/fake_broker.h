#pragma once
// A small STOMP peer for what the real broker will not do on demand: stay
// silent after accepting, or answer a request with a broken frame. It also
// records the sessions and frames it saw.

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

class FakeBroker {
public:
    enum class Mode {
        Silent,       // accepts TCP, never answers
        Quiet,        // answers CONNECT, nothing else
        GarbageReply, // answers each SEND with a malformed frame, then a good one, to the subscriber
    };

    explicit FakeBroker(Mode aMode);
    ~FakeBroker();
    FakeBroker(const FakeBroker &) = delete;
    FakeBroker &operator=(const FakeBroker &) = delete;

    int Port() const { return FPort; }
    int Connections() const { return FConnections.load(); }
    // Commands with their destination, in arrival order ("SUBSCRIBE /topic/x").
    QStringList Frames() const;

private:
    void Run();

    Mode FMode;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    mutable std::mutex FMutex;
    QStringList FFrames;
    std::thread FThread;
};

// A port on which nothing listens.
int ClosedPort();
