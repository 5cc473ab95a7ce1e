#pragma once
// A bed tile as the station's main window sees it: the parser's view plus the
// server bed identifier and the three deliveries the main window routes.

#include "bedview/load/TileLoad.h"
#include "protocol/parser/uParserTargets.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class IStationTile : public IParserBedTile {
public:
    // The server's bed identifier (FBedID); empty until a bed list named it.
    virtual QString BedID() const = 0;

    virtual void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool aReload) = 0;
    virtual void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aRecord) = 0;
    virtual void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) = 0;
    // The bed's alarm load in the header; none: no number. A tile without
    // a header has nowhere to show it.
    virtual void ShowAlarmLoad(const std::optional<TTileLoad> &) {}
};

using TStationTiles = std::vector<IStationTile *>;

// The first tile carrying the bed identifier, or nullptr.
IStationTile *TileWithBedID(const TStationTiles &aTiles, const QString &aBedID);

// The tiles with, for each bed, the first tile showing it: an alarm finds its
// tile at once instead of asking each of a large ward's tiles in turn. A
// tile's hint is its bed name, fixed when the tile is made.
class TAlarmRoutes {
public:
    TAlarmRoutes() = default;
    TAlarmRoutes(TStationTiles aTiles); // NOLINT: a tile list routes as it is
    const TStationTiles &Tiles() const { return FTiles; }
    IStationTile *TileShowing(const QString &aBed) const { return FFirstByBed.value(aBed); }

private:
    TStationTiles FTiles;
    QHash<QString, IStationTile *> FFirstByBed;
};

// Hands an alarm to its tile: only when addressed to aPin (an empty PIN list
// is addressed to everyone) or aSeeAllBeds; a system alarm (bed number
// starting with "SYS") goes as its own copy to every tile, any other to the
// first tile showing that bed. Answers how many tiles received it.
int RouteAlarm(const TAlarmRoutes &aRoutes, const QString &aPin, bool aSeeAllBeds,
               std::unique_ptr<TStompNotificationAlarmMessage> aRecord);
