#pragma once
// One STOMP 1.0 session over one TCP connection, and the listener thread
// that polls a subscribed session and hands what it reads to the thread
// that created the listener (the user-interface thread).

#include "platform/net/ConnectAbort.h"
#include "platform/net/TlsSettings.h"
#include "transport/StompFrameLimits.h"
#include "transport/StompTypes.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class TStompFrameReader;

using TSenderFrameEvent = std::function<void(const StompFramePtr &AFrame)>;

class IStompClient {
public:
    virtual ~IStompClient() = default;

    // Waits for one frame; false and no frame when nothing arrived within
    // ATimeout ms of silence. A received ERROR frame and a broken connection
    // throw EStomp; a malformed frame is dropped, reported to the discard
    // event, and reading goes on at the next frame.
    virtual bool Receive(StompFramePtr &StompFrame, int ATimeout) = 0;
    virtual StompFramePtr Receive() = 0;
    virtual StompFramePtr Receive(int ATimeout) = 0;
    virtual bool Receipt(const QString &ReceiptID) = 0;
    // Opens the session within its connect budget; a time-out's message
    // contains "Connection timed out".
    virtual void Connect(const QString &Host, int Port, const QString &ClientID,
                         TStompAcceptProtocol AcceptVersion) = 0;
    virtual void Disconnect() = 0;
    virtual void Subscribe(const QString &QueueOrTopicName, TAckMode Ack = amAuto,
                           const StompHeadersPtr &Headers = nullptr) = 0;
    virtual void Unsubscribe(const QString &Queue) = 0;
    virtual void Send(const QString &QueueOrTopicName, const QString &TextMessage,
                      const StompHeadersPtr &Headers = nullptr) = 0;
    virtual void Send(const QString &QueueOrTopicName, const QString &TextMessage, const QString &TransactionIdentifier,
                      const StompHeadersPtr &Headers) = 0;
    virtual void Ack(const QString &MessageID, const QString &TransactionIdentifier = {}) = 0;
    virtual void Nack(const QString &MessageID, const QString &TransactionIdentifier = {}) = 0;
    virtual void BeginTransaction(const QString &TransactionIdentifier) = 0;
    virtual void CommitTransaction(const QString &TransactionIdentifier) = 0;
    virtual void AbortTransaction(const QString &TransactionIdentifier) = 0;
    virtual IStompClient &SetPassword(const QString &Value) = 0;
    virtual IStompClient &SetUserName(const QString &Value) = 0;
    virtual IStompClient &SetReceiveTimeout(int AMilliSeconds) = 0;
    // Received frames longer than this (head, body and NUL) are malformed.
    virtual IStompClient &SetMaxFrameBytes(qint64 Bytes) = 0;
    // Called on the receiving thread for each malformed frame dropped.
    virtual IStompClient &SetOnDiscardedFrame(TDiscardedFrameEvent Event) = 0;
    virtual bool Connected() const = 0;
    virtual QString GetProtocolVersion() const = 0;
    virtual QString GetServer() const = 0;
    virtual QString GetSession() const = 0;
    // The destination of the last Subscribe.
    virtual QString Queue() const = 0;
    // Asks the broker for a RECEIPT with receipt-id aReceiptId through a round
    // trip that changes nothing (an empty transaction begun and aborted); the
    // RECEIPT comes through Receive. False when the session cannot ask.
    virtual bool SendProbe(const QString &aReceiptId)
    {
        (void)aReceiptId;
        return false;
    }
};

// Not thread-safe: one thread at a time, except that another thread may
// write (Unsubscribe, Send) while the owning thread is inside Receive, and
// any thread may fire the connect abort.
class TStompClient final : public IStompClient {
public:
    static constexpr int DefaultTimeout = 200;        // ms, Receive()
    static constexpr int DefaultReceiptTimeout = 200; // ms
    // ms for the whole opening: TCP connect, TLS handshake, CONNECTED.
    static constexpr int DefaultConnectBudgetMs = 3000;

    TStompClient();
    ~TStompClient() override; // closes the socket without DISCONNECT

    bool Receive(StompFramePtr &StompFrame, int ATimeout) override;
    StompFramePtr Receive() override;
    StompFramePtr Receive(int ATimeout) override;
    bool Receipt(const QString &ReceiptID) override;
    void Connect(const QString &Host, int Port, const QString &ClientID, TStompAcceptProtocol AcceptVersion) override;
    void Disconnect() override;
    void Subscribe(const QString &QueueOrTopicName, TAckMode Ack = amAuto,
                   const StompHeadersPtr &Headers = nullptr) override;
    void Unsubscribe(const QString &Queue) override;
    void Send(const QString &QueueOrTopicName, const QString &TextMessage,
              const StompHeadersPtr &Headers = nullptr) override;
    void Send(const QString &QueueOrTopicName, const QString &TextMessage, const QString &TransactionIdentifier,
              const StompHeadersPtr &Headers) override;
    void Ack(const QString &MessageID, const QString &TransactionIdentifier = {}) override;
    void Nack(const QString &MessageID, const QString &TransactionIdentifier = {}) override;
    void BeginTransaction(const QString &TransactionIdentifier) override;
    void CommitTransaction(const QString &TransactionIdentifier) override;
    void AbortTransaction(const QString &TransactionIdentifier) override;
    IStompClient &SetPassword(const QString &Value) override;
    IStompClient &SetUserName(const QString &Value) override;
    IStompClient &SetReceiveTimeout(int AMilliSeconds) override;
    IStompClient &SetMaxFrameBytes(qint64 Bytes) override;
    IStompClient &SetOnDiscardedFrame(TDiscardedFrameEvent Event) override;
    bool Connected() const override;
    QString GetProtocolVersion() const override { return FServerProtocolVersion; }
    QString GetServer() const override { return FServer; }
    QString GetSession() const override { return FSession; }
    QString Queue() const override { return FQueue; }
    bool SendProbe(const QString &aReceiptId) override;

    int ReceiptTimeout() const { return FReceiptTimeout; }
    void SetReceiptTimeout(int Value) { FReceiptTimeout = Value; }
    int ConnectBudget() const { return FConnectBudget; }
    // Used by the next Connect.
    void SetConnectBudget(int AMilliSeconds) { FConnectBudget = AMilliSeconds; }
    // Used by the next Connect and kept by its connection: firing it from any
    // thread ends the attempt with "Connection attempt cancelled", and later
    // receives and writes with "Connection cancelled". None by default.
    void SetConnectAbort(halvora::net::ConnectAbortPtr Value) { FConnectAbort = std::move(Value); }
    // Used by the next Connect; off by default.
    void SetTls(halvora::net::TlsSettings Value) { FTls = std::move(Value); }
    const halvora::net::TlsSettings &Tls() const { return FTls; }
    bool InTransaction() const { return FInTransaction; }
    const QStringList &Transactions() const { return FTransactions; }
    TStompAcceptProtocol ClientAcceptProtocolVersion() const { return FClientAcceptProtocolVersion; }
    void SetOnBeforeSendFrame(TSenderFrameEvent Value) { FOnBeforeSendFrame = std::move(Value); }
    void SetOnAfterSendFrame(TSenderFrameEvent Value) { FOnAfterSendFrame = std::move(Value); }

private:
    using TClock = std::chrono::steady_clock;

    // Receive, with the idle time-out also cut short at Deadline.
    bool ReceiveWithin(StompFramePtr &StompFrame, std::chrono::milliseconds Idle, TClock::time_point Deadline);
    void WriteFrame(const StompFramePtr &Frame);
    StompFramePtr NewCommand(const QString &Command) const;
    [[noreturn]] void FailReceive(const QString &Message);
    StompFramePtr TakeReady();

    std::unique_ptr<halvora::net::IStreamSocket> FTCP;
    halvora::net::TlsSettings FTls;
    halvora::net::ConnectAbortPtr FConnectAbort;
    std::unique_ptr<TStompFrameReader> FReader;
    QString FUserName;
    QString FPassword;
    int FTimeout = DefaultTimeout;
    int FReceiptTimeout = DefaultReceiptTimeout;
    int FConnectBudget = DefaultConnectBudgetMs;
    QString FSession;
    bool FInTransaction = false;
    QStringList FTransactions;
    QString FServerProtocolVersion;
    TStompAcceptProtocol FClientAcceptProtocolVersion = STOMP_Version_1_0;
    QString FServer;
    TSenderFrameEvent FOnBeforeSendFrame;
    TSenderFrameEvent FOnAfterSendFrame;
    QString FQueue;
};

// How StompUtils::NewStomp opens a session, besides address and login.
struct TStompConnectOptions {
    halvora::net::TlsSettings Tls;                              // plain by default
    int ConnectBudgetMs = TStompClient::DefaultConnectBudgetMs; // see TStompClient::SetConnectBudget
    halvora::net::ConnectAbortPtr Abort;                        // see TStompClient::SetConnectAbort
};

// Callbacks of a listener; all run on the thread that created the listener,
// one at a time, while the listener thread waits. Setting StompListening to
// true stops the listener after that callback.
class IStompClientListener {
public:
    virtual ~IStompClientListener() = default;
    virtual void OnMessage(const StompClientPtr &StompClient, const StompFramePtr &StompFrame,
                           bool &StompListening) = 0;
    // The last callback of a listener.
    virtual void OnStopListen(const StompClientPtr &StompClient) = 0;
    // The callback may put a new session into StompClient; the listener
    // continues with it.
    virtual void OnExceptionListen(StompClientPtr &StompClient, const QString &ExceptionMessage,
                                   bool &StompListening) = 0;
};

class IStompListener {
public:
    virtual ~IStompListener() = default;
    virtual void StopListening() = 0;
};

// Worker thread that polls one session (2000 ms idle time-out per poll) and
// hands every frame and every error to the creating thread, waiting until
// each has been handled. The callback object must outlive the listener.
class TStompClientListener final : public IStompListener {
public:
    static constexpr int PollTimeout = 2000; // ms

    // Starts the thread at once. ThreadName names the thread for debuggers.
    TStompClientListener(StompClientPtr StompClient, IStompClientListener &StompClientListener,
                         const QString &ThreadName = {});
    // Stops the thread if still running (no OnStopListen) and waits for it.
    // Must not be called from inside one of this listener's callbacks.
    ~TStompClientListener() override;
    TStompClientListener(const TStompClientListener &) = delete;
    TStompClientListener &operator=(const TStompClientListener &) = delete;

    // On the creating thread: runs OnStopListen, then waits for the thread
    // to end while still serving its hand-overs (which are answered without
    // callbacks from then on). From inside a callback it does not wait; the
    // thread ends when the callback returns.
    void StopListening() override;

    int InternalId() const;
    bool IsFinished() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
