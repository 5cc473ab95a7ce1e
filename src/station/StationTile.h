#pragma once
// A bed tile as the station's main window sees it: what the router hands it,
// its alarm rows for the probes and the bed list, and its alarm load.

#include "bedview/load/TileLoad.h"
#include "protocol/routing/RoutedTile.h"

#include <optional>
#include <vector>

class IStationTile : public IRoutedTile {
public:
    // The alarm rows, newest first; nullptr past the last.
    virtual int AlarmCount() const = 0;
    virtual const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const = 0;
    // The bed's alarm load in the header; none: no number. A tile without
    // a header has nowhere to show it.
    virtual void ShowAlarmLoad(const std::optional<TTileLoad> &) {}
};

using TStationTiles = std::vector<IStationTile *>;
