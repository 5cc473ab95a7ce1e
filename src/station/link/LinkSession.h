#pragma once
// One long-lived STOMP session on one broker for the station's requests, with
// every wait bounded: opening it, a receipt, a reply. A frame whose write fails
// never got its final NUL to the broker, which does not take an unterminated
// frame: only a write that returned can have reached it.
//
// Not thread-safe: it lives on the request worker's thread.

#include "failover/BrokerList.h"
#include "protocol/uStompSender.h"

#include <chrono>
#include <memory>

class TStompClient;

struct TLinkLimits {
    // Opening a session: TCP connect, TLS handshake and the answer to CONNECT
    // together.
    int ConnectMs = 3000;
    // Any receipt asked for.
    int ReceiptMs = 3000;
    // A session that has not heard from its broker for this long is asked to
    // answer before a request is written on it (see NeedsProbe).
    int QuietMs = 1000;
    // Likewise after this many frames written without hearing from it.
    int UnheardFrames = 32;
};

class TLinkSession {
public:
    using TClock = std::chrono::steady_clock;

    // Connects and logs in; throws EStomp when that fails within aLimits.
    // aSettings.Port is not used: the address carries its port.
    TLinkSession(const TBrokerAddress &aBroker, const TStompSenderSettings &aSettings, const TLinkLimits &aLimits);
    ~TLinkSession(); // closes the socket without DISCONNECT, as a session per request did
    TLinkSession(const TLinkSession &) = delete;
    TLinkSession &operator=(const TLinkSession &) = delete;

    // Reads and drops what arrived while the session was idle (frames of
    // requests that are over). False when the connection is gone.
    bool StillOpen();

    // A broker that stopped answering still takes writes until the socket
    // buffers fill, then blocks the writer: nothing is written blindly for
    // long. True when it has been quiet too long or too many frames were
    // written since it was last heard.
    bool NeedsProbe() const;
    // A round trip that changes nothing on the broker: a transaction begun
    // and aborted, the abort with a receipt. Throws EStomp without it.
    void Probe(const QString &aId);

    void Subscribe(const QString &aDestination, const QString &aId, const QString &aReceipt);
    void Unsubscribe(const QString &aDestination, const QString &aReceipt);
    // The same SEND frame as TStompSender's, with a receipt header after the
    // request's own when aReceipt is not empty.
    void Send(const QString &aDestination, const QString &aBody, const StompHeadersPtr &aHeaders,
              const QString &aReceipt);

    // The next frame before aDeadline; false when none came. Throws EStomp
    // when the connection broke or the broker sent ERROR.
    bool Receive(StompFramePtr &aFrame, TClock::time_point aDeadline);
    // Waits up to ReceiptMs for the RECEIPT of aId, dropping the frames
    // before it. Throws EStomp when it does not come.
    void AwaitReceipt(const QString &aId);

    const TLinkLimits &Limits() const { return FLimits; }
    const QString &Broker() const { return FBroker; }

private:
    void Written();

    std::unique_ptr<TStompClient> FClient;
    TLinkLimits FLimits;
    QString FBroker;
    QString FNextReceipt; // added to the next frame written
    TClock::time_point FLastHeard;
    int FWrittenUnheard = 0;
};

bool IsReceipt(const StompFramePtr &aFrame, const QString &aId);
