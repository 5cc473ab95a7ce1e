#pragma once
// How a window hands a request to the network without waiting for it. The
// station runs posted requests on one worker thread, a nurse's ahead of the
// automatic ones still waiting and each kind in the order it was posted, and
// calls each one's completion back on the main thread in the order they were
// sent. Tests record what was posted or send it at once.

#include "transport/StompTypes.h"

#include <QString>

#include <functional>

// Who started a request. A nurse waits for hers (a take-in-charge, a call for
// help, a patient save); nobody waits for a receipt confirmation, an echo or a
// list refresh, and after an alarm storm thousands of those can be queued.
enum class TRequestKind {
    Automatic,
    Nurse,
};

struct TOutgoingRequest {
    QString Topic;      // destination the request is sent to
    QString ReplyTopic; // empty: no answer awaited
    QString Body;
    StompHeadersPtr Headers;
    int TimeoutMs = 3000;
    QString LogSource; // trace source name for the request's log line
    QString LogText;   // trace text, written before the request leaves
    TRequestKind Kind = TRequestKind::Automatic;
    // Requests with the same key (an alarm's GUID) reach the server in the
    // order they were posted, whatever their kind; empty: no such bond.
    QString OrderKey;
    // Waits long for its answer (a device's live values): sent on a worker
    // of its own, so it never holds up another request.
    bool OwnWorker = false;
};

// Outcome of one request: the reply frame (null without one) and the error
// text (empty on success).
using TRequestDone = std::function<void(const StompFramePtr &aReply, const QString &aError)>;

class IRequestPoster {
public:
    virtual ~IRequestPoster() = default;
    // Never blocks on the network. aDone, when given, runs on the thread that
    // owns the poster (the main thread), after the aDone of every request of
    // its kind posted earlier.
    virtual void Post(TOutgoingRequest aRequest, TRequestDone aDone = {}) = 0;
};
