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

std::vector<TCreatedTile> BedTilesInGridOrder(const TTileFactoryContext &aContext)
{
    const TConfiguration &conf = aContext.Configuration;
    const TTileSettings settings = TileSettingsFromConfiguration(conf, aContext.Station);
    std::vector<std::pair<QString, QString>> positions;
    for (const QString &entry : conf.fBedsPosition)
        positions.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    std::vector<TCreatedTile> tiles;
    for (const TGridSlot &slot : PlanBedGrid(positions, conf.fMAXROW, conf.fMAXCOL).Slots) {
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

TStationGridPlan PlanStationGrid(TConfiguration &aConf, const QScreen *aScreen)
{
    std::vector<std::pair<QString, QString>> positions;
    QStringList keys;
    for (const QString &entry : aConf.fBedsPosition) {
        positions.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        keys << entry.section(u'=', 0, 0);
    }
    TStationGridPlan grid{PlanBedGrid(positions, aConf.fMAXROW, aConf.fMAXCOL), 0};
    if (!grid.Plan.Ignored.isEmpty())
        LogError(QStringLiteral("Bed positions beyond the %1 tiles of the grid ignored: ").arg(kGridSlots) +
                 grid.Plan.Ignored.join(QStringLiteral(", ")));
    const TTileSizes sizes = ComputeTileSizes({keys,
                                               aScreen ? aScreen->size() : QSize(1920, 1080),
                                               TStationHeader::kHeight,
                                               aConf.fBottomOffset,
                                               aConf.fBorderIcons,
                                               0,
                                               0});
    grid.FrameHeight = sizes.FrameHeight;
    if (sizes.TileWidth > 0) {
        aConf.fFrameWidth = sizes.TileWidth;
        for (int *column : {&aConf.fColAlarm,
                            &aConf.fColParam,
                            &aConf.fColTime,
                            &aConf.fColImg,
                            &aConf.fColPatient,
                            &aConf.fColDevice,
                            &aConf.fColHelp,
                            &aConf.fColDeviceParameter})
            *column = ScaleTileColumn(*column, sizes.TileWidth);
    }
    return grid;
}
