#include "station/StationTile.h"

IStationTile *TileWithBedID(const TStationTiles &aTiles, const QString &aBedID)
{
    for (IStationTile *tile : aTiles)
        if (tile && tile->BedID() == aBedID)
            return tile;
    return nullptr;
}

int RouteAlarm(const TStationTiles &aTiles, const QString &aPin, bool aSeeAllBeds,
               std::unique_ptr<TStompNotificationAlarmMessage> aRecord)
{
    if (!aRecord || !(aSeeAllBeds || aRecord->Contains(aPin)))
        return 0;
    if (aRecord->BedNumber().startsWith(QStringLiteral("SYS"))) {
        int delivered = 0;
        for (IStationTile *tile : aTiles) {
            if (!tile)
                continue;
            tile->OnStompNotificationAlarmMessage(std::make_unique<TStompNotificationAlarmMessage>(*aRecord));
            ++delivered;
        }
        return delivered;
    }
    for (IStationTile *tile : aTiles) {
        if (tile && tile->Hint() == aRecord->BedNumber()) {
            tile->OnStompNotificationAlarmMessage(std::move(aRecord));
            return 1;
        }
    }
    return 0;
}
