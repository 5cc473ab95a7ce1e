#pragma once
#include "WardMessage.h"

#include "failover/BrokerChoice.h"
#include "transport/StompClient.h"

#include <atomic>

#include <functional>
#include <memory>

// The simulator's two broker sessions: one subscribed to the stations'
// request topic (read by a listener thread, handed to the owner's thread),
// one for everything the server sends. Like the station, it takes a list of
// brokers ("host[:port]", comma-separated) and moves both sessions on to the
// next one when theirs fails.
class WardBroker final : public IStompClientListener {
public:
    struct Settings {
        QString host = QStringLiteral("127.0.0.1"); // or a list of brokers
        int port = 61613;                           // of the brokers named without one
        QString login = QStringLiteral("guest");
        QString passcode = QStringLiteral("guest");
        halvora::net::TlsSettings tls;
    };
    using RequestHandler = std::function<void(const QList<QPair<QString, QString>> &, const QString &)>;
    using Log = std::function<void(const QString &)>;

    WardBroker(Settings settings, QString requestDestination, RequestHandler onRequest, Log log);
    ~WardBroker() override;
    WardBroker(const WardBroker &) = delete;
    WardBroker &operator=(const WardBroker &) = delete;

    // Connects both sessions and starts listening; throws EStomp.
    void open();
    bool isOpen() const { return listener_ != nullptr; }
    // Sends one message; a broken session is reopened once. False when the
    // message could not be sent.
    bool send(const WardMessage &message);
    // Unsubscribes, stops the listener and disconnects both sessions.
    void close();

    void OnMessage(const StompClientPtr &StompClient, const StompFramePtr &StompFrame, bool &StompListening) override;
    void OnStopListen(const StompClientPtr &StompClient) override;
    void OnExceptionListen(StompClientPtr &StompClient, const QString &ExceptionMessage, bool &StompListening) override;

private:
    // A session on the broker in use; a failure moves the choice on.
    StompClientPtr connectSession();
    QString brokerText() const { return brokers_->Current().Address.Text(); }
    void subscribeConfirmed(IStompClient &session) const;

    Settings settings_;
    std::shared_ptr<TBrokerChoice> brokers_;
    std::atomic<int> listenBroker_ = 0; // the list index of the listening session's broker
    QString requestDestination_;
    RequestHandler onRequest_;
    Log log_;
    StompClientPtr sender_;
    StompClientPtr listenSession_;
    std::unique_ptr<TStompClientListener> listener_;
};
