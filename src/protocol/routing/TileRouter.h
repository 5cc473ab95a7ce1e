#pragma once
// The one way from the parser to the tiles: every record the parser puts on
// the bus for a tile is handed by this router, for as long as it lives.
//  - by bed name: an alarm to the first tile showing its bed (a system alarm
//    to every tile), a bed list's beds and a Help-Me or Code Blue call to the
//    first tile of that bed, a pager list to every tile of the bed;
//  - by alarm id: a status change, a take-in-charge and the notice that a
//    call was taken to every tile listing the alarm (each tile answers from
//    its own index, no row is looked at);
//  - by bed identifier: a device list and a device's live values.
// What is not a tile's goes to the station through the hooks.

#include "protocol/routing/RoutedTile.h"
#include "protocol/uMessaging.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

using TRoutedTiles = std::vector<IRoutedTile *>;

struct TAlarmAddressee {
    QString Pin;
    bool SeeAllBeds = false;
};

// The tiles with, for each bed, the tiles showing it and the tiles made
// with its name, each in tile order. Both are fixed when the tile is made
// (a station's tiles show the bed they are named after).
class TAlarmRoutes {
public:
    TAlarmRoutes() = default;
    TAlarmRoutes(TRoutedTiles aTiles); // NOLINT: a tile list routes as it is
    const TRoutedTiles &Tiles() const { return FTiles; }
    // The first tile showing the bed, or nullptr.
    IRoutedTile *TileShowing(const QString &aBed) const;
    const TRoutedTiles &TilesNamed(const QString &aBedName) const;

private:
    TRoutedTiles FTiles;
    QHash<QString, IRoutedTile *> FFirstShowing;
    QHash<QString, TRoutedTiles> FByName;
};

// The first tile carrying the bed identifier, or nullptr.
IRoutedTile *TileWithBedID(const TRoutedTiles &aTiles, const QString &aBedID);

// Hands an alarm to its tile: only when addressed to aPin (an empty PIN list
// is addressed to everyone) or aSeeAllBeds; a system alarm (bed number
// starting with "SYS") goes as its own copy to every tile, any other to the
// first tile showing that bed. Answers how many tiles received it.
int RouteAlarm(const TAlarmRoutes &aRoutes, const QString &aPin, bool aSeeAllBeds,
               std::unique_ptr<TStompNotificationAlarmMessage> aRecord);

// The PIN of the nurse in a taken call's user text "PIN,name".
QString TakerPin(const QString &aUserInfo);

struct TTileRouterHooks {
    // Asked at each alarm: registration may change the PIN.
    std::function<TAlarmAddressee()> Addressee;
    // A bed list named beds no tile shows and asks for the automatic layout:
    // every bed it named, in order.
    std::function<void(const QStringList &)> BedsNotShown = nullptr;
    // A call was taken in charge: the station shows who took it. Runs
    // before the tiles listing the call are told.
    std::function<void(const THelpTaken &)> HelpTaken = nullptr;
};

class TTileRouter {
public:
    TTileRouter(TMessageManager &aBus, TRoutedTiles aTiles, TTileRouterHooks aHooks);
    ~TTileRouter();
    TTileRouter(const TTileRouter &) = delete;
    TTileRouter &operator=(const TTileRouter &) = delete;

private:
    template <class TMessage, class THandler>
    void On(THandler aHandler);
    template <class TRecord, class TDeliver>
    void ToTilesListing(const TRecord &aRecord, TDeliver aDeliver) const;
    void RouteBedList(TBedListMessage &aMessage) const;
    void RouteHelpCall(std::unique_ptr<TStompHelpMeAlarm> aRecord) const;
    void RouteHelpTaken(const THelpTaken &aTaken) const;

    TMessageManager &FBus;
    TAlarmRoutes FRoutes;
    TTileRouterHooks FHooks;
    std::vector<TMessageManager::TSubscriptionId> FSubscriptions;
};
