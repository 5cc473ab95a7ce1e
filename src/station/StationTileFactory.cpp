// The station's own tile factory: a bed tile per planned slot, in grid order.
#include "station/StationServices.h"

#include "bedview/factory/uBedFactory.h"
#include "bedview/tile/TileSettings.h"
#include "bedview/tile/TileSound.h"
#include "bedview/tile/frmBed.h"
#include "config/uConfiguration.h"
#include "logging/uLogger.h"
#include "station/BedFrameTile.h"
#include "station/views/GridLayoutRules.h"
#include "station/views/StationHeader.h"

#include <QScreen>

// Returns one bed frame per slot of PlanBedGrid, in slot order. Each frame is paired with a
// TBedFrameTile view over it. The settings are computed once and shared by every frame.
std::vector<TCreatedTile> BedTilesInGridOrder(const TTileFactoryContext &aContext)
{
    const TConfiguration &conf = aContext.Configuration;
    const TTileSettings settings = TileSettingsFromConfiguration(conf, aContext.Station, aContext.Widths);
    std::vector<std::pair<QString, QString>> positions;
    // Each entry is split at its first '=', and the value keeps any later '=': "A1=Bed 3=x" gives
    // ("A1", "Bed 3=x").
    for (const QString &entry : conf.BedsPosition())
        positions.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    std::vector<TCreatedTile> tiles;
    for (const TGridSlot &slot : PlanBedGrid(positions, conf.Layout().fMAXROW, conf.Layout().fMAXCOL).Slots) {
        // The index is the number of tiles made so far, so frames are numbered 0, 1, 2 in slot
        // order. aContext.Sound is dereferenced, so it must be set.
        TBedFrame *frame = TBedFactory::newBed(aContext.Parent,
                                               slot.BedName,
                                               slot.Position,
                                               int(tiles.size()),
                                               aContext.Common,
                                               TBedFrameServices{.Settings = settings,
                                                                 .Poster = aContext.Poster,
                                                                 .Sound = *aContext.Sound,
                                                                 .Bus = TMessageManager::DefaultManager(),
                                                                 .DebugLog = aContext.Trace,
                                                                 .ParseReply = aContext.ParseReply,
                                                                 .Confirm = aContext.Confirm,
                                                                 .Journal = aContext.Journal},
                                               ConfigurationIniReader(aContext.Configuration));
        tiles.push_back({frame, std::make_unique<TBedFrameTile>(*frame)});
    }
    return tiles;
}

// Plans the grid from the configured positions and logs the positions that do not fit. It then
// sizes the tiles for the screen and rescales the column widths to the computed tile width.
TStationGridPlan PlanStationGrid(const TConfiguration &aConf, const QScreen *aScreen)
{
    const TLayoutSettings &layout = aConf.Layout();
    std::vector<std::pair<QString, QString>> positions;
    QStringList keys;
    for (const QString &entry : aConf.BedsPosition()) {
        positions.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        keys << entry.section(u'=', 0, 0);
    }
    // The widths start from the configuration and are only replaced below when the computed size
    // allows it.
    TStationGridPlan grid{PlanBedGrid(positions, layout.fMAXROW, layout.fMAXCOL), 0, ConfiguredTileWidths(layout)};
    if (!grid.Plan.Ignored.isEmpty())
        LogError(QStringLiteral("Bed positions beyond the %1 tiles of the grid ignored: ").arg(kGridSlots) +
                 grid.Plan.Ignored.join(QStringLiteral(", ")));
    // keys holds just the position keys, in configuration order. Without a screen, a size of
    // 1920x1080 is assumed.
    const TTileSizes sizes = ComputeTileSizes({keys,
                                               aScreen ? aScreen->size() : QSize(1920, 1080),
                                               TStationHeader::kHeight,
                                               layout.fBottomOffset,
                                               layout.fBorderIcons,
                                               0,
                                               0});
    grid.FrameHeight = sizes.FrameHeight;
    // A tile width of zero or less leaves the configured widths unscaled, but the frame height is
    // taken in any case.
    if (sizes.TileWidth > 0) {
        TTileWidths &widths = grid.Widths;
        widths.FrameWidth = sizes.TileWidth;
        // Each of the five column widths is rescaled in place through its pointer.
        for (int *column :
             {&widths.ColAlarm, &widths.ColParam, &widths.ColTime, &widths.ColDevice, &widths.ColDeviceParameter})
            *column = ScaleTileColumn(*column, sizes.TileWidth);
    }
    return grid;
}
