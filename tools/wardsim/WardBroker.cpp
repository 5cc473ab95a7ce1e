/*
 * Keeps two STOMP sessions on the current broker of a list: a sender, reopened on demand, and a
 * listening session whose frames reach OnMessage. A failed connect marks the current broker failed
 * in the shared TBrokerChoice, so the next connectSession tries another. open walks the list once
 * for the sender, then opens the listener wherever that left the choice; OnExceptionListen
 * replaces the listening session in place.
 */
#include "WardBroker.h"

#include <QThread>

namespace {

// A host setting that yields no address falls back to the host and port as a single broker.
std::vector<TBrokerAddress> BrokersOf(const WardBroker::Settings &settings)
{
    std::vector<TBrokerAddress> brokers = ReadBrokerList(settings.host, settings.port).Addresses;
    if (brokers.empty())
        brokers.push_back({settings.host, settings.port});
    return brokers;
}

} // namespace

WardBroker::WardBroker(Settings settings, QString requestDestination, RequestHandler onRequest, Log log)
    : settings_(std::move(settings)), brokers_(std::make_shared<TBrokerChoice>(BrokersOf(settings_))),
      requestDestination_(std::move(requestDestination)), onRequest_(std::move(onRequest)), log_(std::move(log))
{
    brokers_->SetOnMoved([this](const TBrokerChoice::TPick &from, const TBrokerChoice::TPick &to) {
        log_(QStringLiteral("broker %1 failed; moving to %2").arg(from.Address.Text(), to.Address.Text()));
    });
}

WardBroker::~WardBroker()
{
    close();
}

StompClientPtr WardBroker::connectSession()
{
    const TBrokerChoice::TPick pick = brokers_->Current();
    try {
        return StompUtils::NewStomp(pick.Address.Host,
                                    pick.Address.Port,
                                    {},
                                    settings_.login,
                                    settings_.passcode,
                                    STOMP_Version_1_0,
                                    settings_.tls);
    } catch (const EStomp &) {
        // The broker is marked failed before rethrowing, so the caller's next attempt uses the
        // next one.
        brokers_->Failed(pick.Index);
        throw;
    }
}

void WardBroker::subscribeConfirmed(IStompClient &session) const
{
    // Topics drop what is sent before a subscription is in place: wait for
    // the broker's receipt so that "listening" is true when it is logged.
    auto headers = StompUtils::NewHeaders();
    const QString receipt = QStringLiteral("wardsim-subscribe");
    headers->Add(QStringLiteral("receipt"), receipt);
    session.Subscribe(requestDestination_, amAuto, headers);
    // Up to 25 Receipt calls; without a receipt the subscription is only logged as unconfirmed,
    // not treated as an error.
    for (int attempt = 0; attempt < 25; ++attempt)
        if (session.Receipt(receipt))
            return;
    log_(QStringLiteral("no receipt for the subscription to ") + requestDestination_);
}

void WardBroker::open()
{
    close();
    // Each broker of the list once before giving up.
    for (int tried = 1;; ++tried) {
        try {
            sender_ = connectSession();
            break;
        } catch (const EStomp &) {
            if (tried >= brokers_->Count())
                throw;
        }
    }
    // Recorded so OnExceptionListen can later mark the listening session's broker as failed.
    listenBroker_ = brokers_->Current().Index;
    listenSession_ = connectSession();
    subscribeConfirmed(*listenSession_);
    listener_ =
        std::make_unique<TStompClientListener>(listenSession_, *this, QStringLiteral("wardsim ") + requestDestination_);
    log_(QStringLiteral("connected to %1, listening on %2").arg(brokerText(), requestDestination_));
}

bool WardBroker::send(const WardMessage &m)
{
    auto headers = StompUtils::NewHeaders();
    for (const auto &kv : m.headers)
        headers->Add(kv.first, kv.second);
    // One attempt per broker plus one. A failed send drops the sender so the next attempt
    // reconnects; only a failing connect moves the choice to another broker.
    for (int attempt = 0; attempt < brokers_->Count() + 1; ++attempt) {
        try {
            if (!sender_)
                sender_ = connectSession();
            sender_->Send(m.destination, m.body, headers);
            return true;
        } catch (const EStomp &e) {
            log_(QStringLiteral("send to %1 failed: %2").arg(m.destination, e.Message()));
            sender_.reset();
        }
    }
    return false;
}

void WardBroker::close()
{
    // An unsubscribe error is only logged, so the listener is still stopped and both sessions
    // still disconnected.
    if (listener_) {
        try {
            listenSession_->Unsubscribe(requestDestination_);
        } catch (const EStomp &e) {
            log_(QStringLiteral("unsubscribe failed: ") + e.Message());
        }
        listener_->StopListening();
        listener_.reset();
    }
    // Visited through their addresses so that reset clears the members themselves.
    for (auto *session : {&listenSession_, &sender_}) {
        if (*session) {
            try {
                (*session)->Disconnect();
            } catch (const EStomp &) {
                // the socket goes with the session anyway
            }
            session->reset();
        }
    }
}

void WardBroker::OnMessage(const StompClientPtr &, const StompFramePtr &StompFrame, bool &)
{
    // Only MESSAGE frames reach the handler; headers are copied in frame order into plain pairs.
    if (!StompFrame || StompFrame->Command() != QLatin1String("MESSAGE"))
        return;
    QList<QPair<QString, QString>> headers;
    const auto h = StompFrame->Headers();
    for (int i = 0; i < h->Count(); ++i) {
        const TKeyValue kv = h->GetAt(i);
        headers.append({kv.Key, kv.Value});
    }
    onRequest_(headers, StompFrame->Body());
}

void WardBroker::OnStopListen(const StompClientPtr &) {}

void WardBroker::OnExceptionListen(StompClientPtr &StompClient, const QString &ExceptionMessage, bool &)
{
    log_(QStringLiteral("listening on %1 failed: %2").arg(requestDestination_, ExceptionMessage));
    // Runs on the listener's callback, before the failed broker is marked and a reconnect is
    // tried.
    QThread::msleep(500); // a broker that went away is not hammered
    brokers_->Failed(listenBroker_);
    try {
        // Read before connecting so it names the broker connectSession uses; on success both the
        // reference parameter and listenSession_ take the fresh session.
        const int broker = brokers_->Current().Index;
        StompClientPtr fresh = connectSession();
        subscribeConfirmed(*fresh);
        StompClient = fresh;
        listenSession_ = fresh;
        listenBroker_ = broker;
        log_(QStringLiteral("listening again on %1 at %2").arg(requestDestination_, brokerText()));
    } catch (const EStomp &e) {
        log_(QStringLiteral("reconnect failed: ") + e.Message());
    }
}
