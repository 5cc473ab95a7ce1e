#pragma once
// The station's requests over one long-lived broker session per broker
// address, opened when first needed, kept for every request after, and
// dropped and opened again when it fails. A request that cannot be sent on
// one broker goes on to the next by itself; the station's broker choice,
// which moves its listeners, is only read, never moved.
//
// Where a request goes: to the broker of the last request that was sent,
// else to the station's current choice; then on through the list, each
// broker at most once. It goes on after NotSent; after Unknown only an
// automatic request does (it is harmless twice): a nurse's is not sent again
// behind her back.
//
// Used on the request worker's thread only (RequestWorker.h): nothing in it
// is locked and every wait in it blocks that thread, each bounded by
// TLinkLimits or by the request's own TimeoutMs for its answer.

#include "failover/BrokerChoice.h"
#include "protocol/uRequestPoster.h"
#include "protocol/uStompSender.h"
#include "station/link/LinkSession.h"
#include "station/link/RequestExchange.h"

#include <functional>
#include <memory>
#include <vector>

struct TRequestResult {
    StompFramePtr Reply; // the answer awaited, null without one
    QString Error;       // empty when sent
    TSendOutcome Outcome = TSendOutcome::NotSent;
    QString Broker;   // host:port of the last broker tried
    int Attempts = 0; // brokers tried
};

class TRequestSessions {
public:
    // aBrokers: the station's broker list, in its order. aStationChoice may
    // be null (start on the first broker). aSettings.Port is not used: each
    // address has its own.
    TRequestSessions(std::vector<TBrokerAddress> aBrokers, std::shared_ptr<const TBrokerChoice> aStationChoice,
                     TStompSenderSettings aSettings, TLinkLimits aLimits = {});
    ~TRequestSessions();
    TRequestSessions(const TRequestSessions &) = delete;
    TRequestSessions &operator=(const TRequestSessions &) = delete;

    // Writes the request's trace line, then sends it. Never throws.
    TRequestResult Send(const TOutgoingRequest &aRequest);

    // Sessions opened so far, on every broker together.
    int SessionsOpened() const { return FOpened; }

private:
    int FirstBroker() const;
    TExchangeResult SendOn(int aIndex, const TOutgoingRequest &aRequest);
    TLinkSession &ReadySession(int aIndex, bool aProbeIfQuiet);
    void Trace(const QString &aSource, const QString &aMessage) const noexcept;

    std::vector<TBrokerAddress> FBrokers;
    std::shared_ptr<const TBrokerChoice> FStationChoice;
    TStompSenderSettings FSettings;
    TLinkLimits FLimits;
    std::vector<std::unique_ptr<TLinkSession>> FSessions; // one slot per broker
    int FLastSent = -1;                                   // broker of the last request sent
    quint64 FSerial = 0;
    int FOpened = 0;
};

// The request worker's send function (TRequestSend, RequestWorker.h) over
// aSessions: the answer, and the error text unless the request was sent.
using TRequestSessionSend = std::function<StompFramePtr(const TOutgoingRequest &aRequest, QString &aError)>;
TRequestSessionSend RequestSendOn(std::shared_ptr<TRequestSessions> aSessions);
