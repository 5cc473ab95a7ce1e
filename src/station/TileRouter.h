#pragma once
// Hands the parser's records meant for tiles to them, for as long as it
// lives: an alarm to the first tile showing its bed (a system alarm to every
// tile), a device list and a device's live values to the tile with that bed
// identifier.

#include "protocol/uMessaging.h"
#include "station/StationTile.h"

#include <functional>
#include <vector>

struct TAlarmAddressee {
    QString Pin;
    bool SeeAllBeds = false;
};

class TTileRouter {
public:
    // aAddressee is asked at each alarm: registration may change the PIN.
    TTileRouter(TMessageManager &aBus, const TStationTiles &aTiles, std::function<TAlarmAddressee()> aAddressee);
    ~TTileRouter();
    TTileRouter(const TTileRouter &) = delete;
    TTileRouter &operator=(const TTileRouter &) = delete;

private:
    TMessageManager &FBus;
    TAlarmRoutes FRoutes;
    std::function<TAlarmAddressee()> FAddressee;
    std::vector<TMessageManager::TSubscriptionId> FSubscriptions;
};
