#pragma once
// Runs every request the station sends on one worker thread, a nurse's ahead
// of the automatic ones still waiting and each kind in the order it was posted
// (RequestQueue.h), and hands each outcome back to the main thread in the
// order the requests were sent. The main thread never waits for the network:
// posting only queues.

#include "protocol/uRequestPoster.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// Sends one request and returns its reply frame (or null); aError is empty on
// success. Runs on the worker thread and must not touch main-thread objects.
using TRequestSend = std::function<StompFramePtr(const TOutgoingRequest &aRequest, QString &aError)>;

class TRequestWorker final : public IRequestPoster {
public:
    // Create on the main thread: completions run there.
    explicit TRequestWorker(TRequestSend aSend);
    // Stop() without waiting for a request that is still on the network.
    ~TRequestWorker() override;
    TRequestWorker(const TRequestWorker &) = delete;
    TRequestWorker &operator=(const TRequestWorker &) = delete;

    void Post(TOutgoingRequest aRequest, TRequestDone aDone = {}) override;

    // Drops the requests not yet started and every completion not yet run.
    // A request already on the network finishes on its own (its thread is left
    // to end by itself if it does not end within a short grace time).
    void Stop();

    // Requests posted whose completion has not run yet.
    int Pending() const { return FPending; }

private:
    struct TShared;
    // Main-thread target of the completions and of the worker's wake-up.
    class TContext final : public QObject {
    public:
        std::function<void()> OnWake;
        bool event(QEvent *aEvent) override;
    };
    void WakeWhenBackInEventLoop(); // called with the shared mutex held
    std::shared_ptr<TShared> FShared;
    TContext FContext;
    std::atomic<bool> FWakeAsked{false};
    int FPending = 0;
    bool FStopped = false;
};
