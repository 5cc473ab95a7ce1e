#include "WardBroker.h"

#include <QThread>

WardBroker::WardBroker(Settings settings, QString requestDestination, RequestHandler onRequest, Log log)
    : settings_(std::move(settings)), requestDestination_(std::move(requestDestination)),
      onRequest_(std::move(onRequest)), log_(std::move(log))
{
}

WardBroker::~WardBroker() { close(); }

StompClientPtr WardBroker::connectSession() const
{
    return StompUtils::NewStomp(settings_.host, settings_.port, {}, settings_.login, settings_.passcode,
                                STOMP_Version_1_0, settings_.tls);
}

void WardBroker::subscribeConfirmed(IStompClient &session) const
{
    // Topics drop what is sent before a subscription is in place: wait for
    // the broker's receipt so that "listening" is true when it is logged.
    auto headers = StompUtils::NewHeaders();
    const QString receipt = QStringLiteral("wardsim-subscribe");
    headers->Add(QStringLiteral("receipt"), receipt);
    session.Subscribe(requestDestination_, amAuto, headers);
    for (int attempt = 0; attempt < 25; ++attempt)
        if (session.Receipt(receipt))
            return;
    log_(QStringLiteral("no receipt for the subscription to ") + requestDestination_);
}

void WardBroker::open()
{
    close();
    sender_ = connectSession();
    listenSession_ = connectSession();
    subscribeConfirmed(*listenSession_);
    listener_ = std::make_unique<TStompClientListener>(listenSession_, *this,
                                                       QStringLiteral("wardsim ") + requestDestination_);
    log_(QStringLiteral("connected to %1:%2, listening on %3")
             .arg(settings_.host)
             .arg(settings_.port)
             .arg(requestDestination_));
}

bool WardBroker::send(const WardMessage &m)
{
    auto headers = StompUtils::NewHeaders();
    for (const auto &kv : m.headers)
        headers->Add(kv.first, kv.second);
    for (int attempt = 0; attempt < 2; ++attempt) {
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
    if (listener_) {
        try {
            listenSession_->Unsubscribe(requestDestination_);
        } catch (const EStomp &e) {
            log_(QStringLiteral("unsubscribe failed: ") + e.Message());
        }
        listener_->StopListening();
        listener_.reset();
    }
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
    QThread::msleep(500); // a broker that went away is not hammered
    try {
        StompClientPtr fresh = connectSession();
        subscribeConfirmed(*fresh);
        StompClient = fresh;
        listenSession_ = fresh;
        log_(QStringLiteral("listening again on ") + requestDestination_);
    } catch (const EStomp &e) {
        log_(QStringLiteral("reconnect failed: ") + e.Message());
    }
}
