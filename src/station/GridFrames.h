#pragma once
// The bed tiles of the grid as widgets, also those hidden behind one bed in
// detail; a slot holding another kind of tile is left out.

#include "bedview/tile/frmBed.h"
#include "station/views/WardGrid.h"

#include <vector>

inline TBedFrame *BedFrameAt(const TWardGrid &aGrid, int aSlot)
{
    return qobject_cast<TBedFrame *>(aGrid.Tile(aSlot));
}

inline std::vector<TBedFrame *> BedFrames(const TWardGrid &aGrid)
{
    std::vector<TBedFrame *> frames;
    for (int slot = 0; slot < aGrid.TotalBeds(); ++slot)
        if (TBedFrame *frame = BedFrameAt(aGrid, slot))
            frames.push_back(frame);
    return frames;
}
