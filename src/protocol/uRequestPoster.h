#pragma once
// How a window hands a request to the network without waiting for it. The
// station runs posted requests on one worker thread, in the order they were
// posted, and calls each one's completion back on the main thread in that
// same order. Tests record what was posted or send it at once.

#include "transport/StompTypes.h"

#include <QString>

#include <functional>

struct TOutgoingRequest {
    QString Topic;         // destination the request is sent to
    QString ReplyTopic;    // empty: no answer awaited
    QString Body;
    StompHeadersPtr Headers;
    int TimeoutMs = 3000;
    QString LogSource;     // trace source name for the request's log line
    QString LogText;       // trace text, written before the request leaves
};

// Outcome of one request: the reply frame (null without one) and the error
// text (empty on success).
using TRequestDone = std::function<void(const StompFramePtr &aReply, const QString &aError)>;

class IRequestPoster {
public:
    virtual ~IRequestPoster() = default;
    // Never blocks on the network. aDone, when given, runs on the thread that
    // owns the poster (the main thread), after every earlier request's aDone.
    virtual void Post(TOutgoingRequest aRequest, TRequestDone aDone = {}) = 0;
};
