#pragma once
// The ward simulator on the real broker, wired as its program wires it, and a
// station-side session subscribed to one destination: shared by the tile's
// broker tests.

#include "bedview/tile/TileSound.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uRequestPoster.h"
#include "transport/StompClient.h"
#include "wardsim/WardBroker.h"
#include "wardsim/WardRunner.h"
#include "wardsim/WardServer.h"

#include <QList>
#include <QPair>

#include <memory>

namespace tile_test {

class TileWard {
public:
    // Destinations unique to this run, named after aPrefix.
    explicit TileWard(const QString &aPrefix, int aBeds = 4);
    ~TileWard();

    const WardDestinations &Destinations() const { return FOptions.destinations; }
    WardState &Ward() { return FWard; }
    WardServer &Server() { return FServer; }
    WardBroker &Broker() { return *FBroker; }
    // Header lists of the requests the simulator received, in order.
    QList<QList<QPair<QString, QString>>> Requests;

private:
    WardServerOptions FOptions;
    WardState FWard;
    WardServer FServer;
    std::unique_ptr<WardBroker> FBroker;
    std::unique_ptr<WardRunner> FRunner;
};

// A station session subscribed to aDestination (the subscription confirmed),
// or null when the broker did not confirm it within five seconds.
StompClientPtr SubscribedSession(const QString &aDestination);

// Sends one request on the test broker as the station's request worker does;
// answers the reply frame, with the error text in aError.
StompFramePtr SendOnTestBroker(const TOutgoingRequest &aRequest, QString &aError);

struct SilentSound final : ITileSound {
    void PlaySound(const QString &, TSoundEvent, TSoundStarted) override {}
    void StopSound() override {}
};

} // namespace tile_test
