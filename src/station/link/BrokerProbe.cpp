#include "station/link/BrokerProbe.h"

#include "failover/SessionLiveness.h"
#include "station/link/ProbeReceipt.h"

#include <QDateTime>

#include <mutex>
#include <thread>

namespace {

// Connects, subscribes and waits for a receipt after the subscription;
// throws with the reason when the broker does not answer.
void Ask(const TListenerEndpoint &aEndpoint, const TListenerSessionFactory &aFactory)
{
    StompClientPtr session = aFactory(aEndpoint);
    const QString id = QStringLiteral("probe");
    if (!session->SendProbe(id))
        return; // a session that cannot ask: connected and subscribed is all it says
    if (AwaitProbeReceipt(*session, id, TSessionLiveness::kAnswerMs)) {
        session->Unsubscribe(aEndpoint.Destination);
        return;
    }
    throw EStomp(QStringLiteral("No receipt within %1 s").arg(TSessionLiveness::kAnswerMs / 1000));
}

} // namespace

struct TBrokerProbe::TShared {
    std::mutex Mutex;
    QObject *Context = nullptr; // cleared under Mutex when the probe is dropped
    TDone Done;
};

TBrokerProbe::TBrokerProbe(TListenerEndpoint aEndpoint, TListenerSessionFactory aFactory, TDone aDone)
    : FShared(std::make_shared<TShared>())
{
    FShared->Context = &FContext;
    FShared->Done = std::move(aDone);
    std::thread([shared = FShared, endpoint = std::move(aEndpoint), factory = std::move(aFactory)] {
        bool answered = false;
        QString error;
        try {
            Ask(endpoint, factory);
            answered = true;
        } catch (const EStomp &e) {
            error = e.Message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        std::lock_guard lock(shared->Mutex);
        if (shared->Context)
            QMetaObject::invokeMethod(
                shared->Context, [shared, answered, error] { shared->Done(answered, error); }, Qt::QueuedConnection);
    }).detach();
}

TBrokerProbe::~TBrokerProbe()
{
    std::lock_guard lock(FShared->Mutex);
    FShared->Context = nullptr;
}
