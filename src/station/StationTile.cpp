/*
 * Finds tiles by bed ID and delivers alarm records to them. TAlarmRoutes indexes the tiles by
 * their Hint. RouteAlarm drops records this PIN may not see, copies "SYS" records to every
 * non-null tile, and moves any other record to the tile TileShowing gives for its bed.
 */
#include "station/StationTile.h"

IStationTile *TileWithBedID(const TStationTiles &aTiles, const QString &aBedID)
{
    for (IStationTile *tile : aTiles)
        if (tile && tile->BedID() == aBedID)
            return tile;
    return nullptr;
}

TAlarmRoutes::TAlarmRoutes(TStationTiles aTiles) : FTiles(std::move(aTiles))
{
    FFirstByBed.reserve(qsizetype(FTiles.size()));
    for (IStationTile *tile : FTiles) {
        if (!tile)
            continue;
        const QString bed = tile->Hint();
        // When two tiles share a hint, the first in list order is kept.
        if (!FFirstByBed.contains(bed))
            FFirstByBed.insert(bed, tile);
    }
}

int RouteAlarm(const TAlarmRoutes &aRoutes, const QString &aPin, bool aSeeAllBeds,
               std::unique_ptr<TStompNotificationAlarmMessage> aRecord)
{
    // The return value is the number of tiles reached. It is 0 when the record is null, or when
    // the record does not contain the PIN and all beds may not be seen.
    if (!aRecord || !(aSeeAllBeds || aRecord->Contains(aPin)))
        return 0;
    if (aRecord->BedNumber().startsWith(QStringLiteral("SYS"))) {
        int delivered = 0;
        for (IStationTile *tile : aRoutes.Tiles()) {
            if (!tile)
                continue;
            tile->OnStompNotificationAlarmMessage(std::make_unique<TStompNotificationAlarmMessage>(*aRecord));
            ++delivered;
        }
        return delivered;
    }
    IStationTile *tile = aRoutes.TileShowing(aRecord->BedNumber());
    if (!tile)
        return 0;
    tile->OnStompNotificationAlarmMessage(std::move(aRecord));
    return 1;
}
