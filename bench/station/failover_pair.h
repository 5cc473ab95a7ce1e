#pragma once
// The failover bench's two networked brokers, started, killed, frozen and
// let go on by pid through scripts/broker.

#include "e2e_probe.h"

#include "station/StationTestSupport.h"

#include <utility>

inline bool Broker(const QString &aVerb, int aPort, const QStringList &aSettings = {})
{
    return station_test::RunBrokerScript(aVerb, aPort, aSettings);
}

struct TPair {
    int A = 0; // the station's preferred broker
    int B = 0;
    QString Address(int aPort) const { return QStringLiteral("127.0.0.1:%1").arg(aPort); }
    QString List() const { return Address(A) + u',' + Address(B); }
    bool Start() const
    {
        return Broker(QStringLiteral("start"), A, {QStringLiteral("HALVORA_BROKER_SECOND_PORT=%1").arg(B)});
    }
    void Stop() const { Broker(QStringLiteral("stop"), A, {QStringLiteral("HALVORA_BROKER_SECOND_PORT=%1").arg(B)}); }
    // A comes back ready to be joined; B joins A again.
    bool Restart(int aPort) const
    {
        return aPort == A ? Broker(QStringLiteral("start"), A, {QStringLiteral("HALVORA_BROKER_NETWORK=1")})
                          : Broker(QStringLiteral("start"), B, {QStringLiteral("HALVORA_BROKER_JOIN=%1").arg(A)});
    }
    int Other(int aPort) const { return aPort == A ? B : A; }
    // SIGSTOP: a silent host whose sockets stay open; SIGCONT lets it go on.
    bool Pause(int aPort) const { return Broker(QStringLiteral("pause"), aPort); }
    bool Resume(int aPort) const { return Broker(QStringLiteral("resume"), aPort); }
};

// A broker frozen for as long as this lives, let go on however the phase ends.
class TFrozenBroker {
public:
    TFrozenBroker(const TPair &aPair, int aPort) : FPair(aPair), FPort(aPort), FFrozen(aPair.Pause(aPort)) {}
    ~TFrozenBroker() { Resume(); }
    TFrozenBroker(const TFrozenBroker &) = delete;
    TFrozenBroker &operator=(const TFrozenBroker &) = delete;
    bool Frozen() const { return FFrozen; }
    bool Resume() { return !std::exchange(FFrozen, false) || FPair.Resume(FPort); }

private:
    const TPair &FPair;
    int FPort;
    bool FFrozen;
};
