#pragma once
// Where a request is sent from: one that waits long for its answer (a
// device's live values) on a worker of its own, every other on the shared
// worker, so a nurse's take-in-charge or Code Blue never waits behind live
// values.

#include "protocol/uRequestPoster.h"

class TRequestLanes final : public IRequestPoster {
public:
    TRequestLanes(IRequestPoster &aShared, IRequestPoster &aOwn) : FShared(aShared), FOwn(aOwn) {}
    void Post(TOutgoingRequest aRequest, TRequestDone aDone = {}) override
    {
        IRequestPoster &lane = aRequest.OwnWorker ? FOwn : FShared;
        lane.Post(std::move(aRequest), std::move(aDone));
    }

private:
    IRequestPoster &FShared;
    IRequestPoster &FOwn;
};
