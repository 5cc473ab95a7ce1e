#pragma once
// One request on one open session: its SEND frame and what makes its outcome
// known around it. An awaited answer is subscribed for, under an id of the
// request's own, before the request leaves (the subscription confirmed by a
// receipt), and unsubscribed after it, with everything up to that receipt
// drained: only a MESSAGE of the request's own subscription, arriving after
// the request left, is taken as its answer. A nurse's request asks for a
// receipt and counts as sent only once it comes.

#include "protocol/uRequestPoster.h"
#include "station/link/LinkSession.h"

#include <functional>

enum class TSendOutcome {
    Sent,    // on the broker (a nurse's request: its receipt came)
    NotSent, // nothing of it can have reached the broker: safe to send again
    Unknown, // written but never confirmed: it may have reached the server or not
};

struct TExchangeResult {
    TSendOutcome Outcome = TSendOutcome::NotSent;
    StompFramePtr Reply;        // the answer, null when none came in time
    QString Error;              // empty when sent
    bool SessionUsable = false; // false: the session broke or stopped answering
};

using TExchangeTrace = std::function<void(const QString &aMessage)>;

// aSerial names the request's subscription and receipts; unique on aSession.
TExchangeResult RunExchange(TLinkSession &aSession, const TOutgoingRequest &aRequest, quint64 aSerial,
                            const TExchangeTrace &aTrace);
