/*
 * Subscribes to three message types on the bus and hands each one to tiles. Alarm updates go
 * through RouteAlarm, with the PIN and see-all flag read from aAddressee at every message. Device
 * lists and real-time parameters go to the tile whose bed ID matches. The constructor copies the
 * tile list once. The destructor removes the subscriptions, so the router must go before the bus.
 */
#include "station/TileRouter.h"

TTileRouter::TTileRouter(TMessageManager &aBus, const TStationTiles &aTiles,
                         std::function<TAlarmAddressee()> aAddressee)
    : FBus(aBus), FRoutes(aTiles), FAddressee(std::move(aAddressee))
{
    FSubscriptions.push_back(FBus.SubscribeToMessage<TBedUpdateMessage>([this](TBedUpdateMessage &aMessage) {
        const TAlarmAddressee to = FAddressee();
        RouteAlarm(FRoutes, to.Pin, to.SeeAllBeds, aMessage.TakeValue());
    }));
    FSubscriptions.push_back(FBus.SubscribeToMessage<TDevicesForBed>([this](TDevicesForBed &aMessage) {
        // Messages without a value are skipped, and the value is taken only once a matching tile
        // is found.
        if (IStationTile *tile = aMessage.Value() ? TileWithBedID(FRoutes.Tiles(), aMessage.Value()->BedID()) : nullptr)
            tile->OnStompDeviceList(aMessage.TakeValue(), false);
    }));
    FSubscriptions.push_back(FBus.SubscribeToMessage<TParamFromDevice>([this](TParamFromDevice &aMessage) {
        if (IStationTile *tile = aMessage.Value() ? TileWithBedID(FRoutes.Tiles(), aMessage.Value()->BedID()) : nullptr)
            tile->OnStompRealTime(aMessage.TakeValue());
    }));
}

TTileRouter::~TTileRouter()
{
    for (TMessageManager::TSubscriptionId id : FSubscriptions)
        FBus.Unsubscribe(id);
}
