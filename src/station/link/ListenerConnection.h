#pragma once
// One listened destination: its own broker session, polled on its own thread.
// A failed receive is reported, then the thread waits a jittered while and
// reconnects and resubscribes by itself, on the next broker of the list; a
// malformed frame is reported and the same session goes on. A session silent
// for a while asks its broker for a receipt and is given up when none comes
// (a frozen broker host). A working session stays on its broker when others
// fail; it follows only a planned move, subscribing on the new broker before
// it leaves the old one. The main thread only ever receives frames and
// reports, queued, never a wait on the network.

#include "failover/BrokerChoice.h"
#include "transport/StompClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct TListenerEndpoint {
    QString Host;
    int Port = 61613;
    QString Login;
    QString Passcode;
    QString Destination;
    qint64 MaxFrameBytes = kStompDefaultMaxFrameBytes;
    // The station's broker list, shared by its connections: when set, Host
    // and Port are taken from its current address at each connection, a
    // failure moves it on, and a planned move is followed.
    std::shared_ptr<TBrokerChoice> Brokers;
    halvora::net::TlsSettings Tls{};
    // Set by the listener for each attempt: fired when the station leaves
    // the broker the attempt is on.
    halvora::net::ConnectAbortPtr Abort{};
    // The random draw in [0, 1) that spreads the waits before a retry, called
    // on the listener thread; empty: the system's generator.
    std::function<double()> RetryDraw{};
};

// What a listener tells the main thread besides frames.
enum class TListenerReport {
    Subscribed,        // the first session is open and subscribed
    ReceiveFailed,     // the session broke; a reconnection follows
    ResubscribeFailed, // a reconnection failed; another follows
    Resubscribed,      // a reconnection succeeded
    FrameDiscarded,    // a malformed frame was dropped; the session goes on
    Moved,             // followed a planned move; subscribed on the new broker before leaving the old
    MoveFailed,        // a planned move could not be followed; the old session goes on
};

struct TListenerEvents {
    // aArrived: the local time the listener read the frame, so that a busy
    // main thread does not move an alarm's moment (nor read the clock itself).
    std::function<void(const StompFramePtr &aFrame, const QDateTime &aArrived)> OnFrame;
    std::function<void(TListenerReport aReport, const QString &aText)> OnReport;
    // After a frame when no other frame of this listener waits for the main
    // thread: the moment to show what the frames changed. May be empty.
    std::function<void()> OnCaughtUp;
};

// Opens a connected session subscribed to the endpoint's destination; throws
// on failure. Runs on the listener thread.
using TListenerSessionFactory = std::function<StompClientPtr(const TListenerEndpoint &aEndpoint)>;

class TListenerConnection {
public:
    static constexpr int kPollMs = 1000;

    // Create on the main thread; the thread starts at once and opens the
    // session itself. An initial failure is treated as a failed resubscription.
    TListenerConnection(TListenerEndpoint aEndpoint, TListenerEvents aEvents,
                        TListenerSessionFactory aFactory = DefaultFactory());
    // Stop() and wait a short while for the thread; a thread still inside a
    // connection attempt is left to end by itself.
    ~TListenerConnection();
    TListenerConnection(const TListenerConnection &) = delete;
    TListenerConnection &operator=(const TListenerConnection &) = delete;

    // Asks the thread to unsubscribe the session it is using now and end; no
    // callback runs after this. Returns at once.
    void Stop();
    // Asks the thread to drop its session, open a new one and subscribe
    // again: a session can look open while nothing reaches it. Returns at once.
    void Reconnect();
    // The station left the broker at list index aIndex: an attempt to open a
    // session there is given up at once. Returns at once.
    void LeaveAttemptOn(int aIndex);
    // Waits at most aMs for the thread to end; true when it has.
    bool WaitStopped(int aMs);

    const QString &Destination() const { return FDestination; }

    static TListenerSessionFactory DefaultFactory();

private:
    struct TShared;
    std::shared_ptr<TShared> FShared;
    QObject FContext; // main-thread target of frames and reports
    QString FDestination;
};
