#pragma once
// Asks a broker from a session of its own whether it would take the station
// now: connect, CONNECTED, subscribe, and a receipt after the subscription.
// The station goes back to its preferred broker only when that broker
// answered, so a dead or frozen one never takes a working listener away.

#include "station/link/ListenerConnection.h"

#include <QObject>

#include <functional>
#include <memory>

class TBrokerProbe {
public:
    // Runs on the thread that made the probe: answered, or the error.
    using TDone = std::function<void(bool aAnswered, const QString &aError)>;

    // Starts at once on a thread of its own; aDone runs on this thread later.
    TBrokerProbe(TListenerEndpoint aEndpoint, TListenerSessionFactory aFactory, TDone aDone);
    // aDone no longer runs; a probe still waiting on the network ends by itself.
    ~TBrokerProbe();
    TBrokerProbe(const TBrokerProbe &) = delete;
    TBrokerProbe &operator=(const TBrokerProbe &) = delete;

private:
    struct TShared;
    std::shared_ptr<TShared> FShared;
    QObject FContext;
};
