// The station's own tile factory: a bed tile per planned slot, in grid order.
#include "station/StationServices.h"

#include "bedview/factory/uBedFactory.h"
#include "bedview/tile/TileSettings.h"
#include "bedview/tile/TileSound.h"
#include "bedview/tile/frmBed.h"
#include "config/uConfiguration.h"
#include "station/BedFrameTile.h"
#include "station/views/GridLayoutRules.h"

std::vector<TCreatedTile> BedTilesInGridOrder(const TTileFactoryContext &aContext)
{
    static TConfigurationSound sound;
    const TConfiguration &conf = aContext.Configuration;
    const TTileSettings settings = TileSettingsFromConfiguration(conf, aContext.Station);
    std::vector<std::pair<QString, QString>> positions;
    for (const QString &entry : conf.fBedsPosition)
        positions.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    std::vector<TCreatedTile> tiles;
    for (const TGridSlot &slot : PlanBedGrid(positions, conf.fMAXROW, conf.fMAXCOL).Slots) {
        TBedFrame *frame = TBedFactory::newBed(aContext.Parent, slot.BedName, slot.Position, int(tiles.size()),
                                               aContext.Common,
                                               TBedFrameServices{.Settings = settings,
                                                                 .Poster = aContext.Poster,
                                                                 .Sound = sound,
                                                                 .Bus = TMessageManager::DefaultManager(),
                                                                 .ParseReply = aContext.ParseReply,
                                                                 .Confirm = aContext.Confirm,
                                                                 .Journal = aContext.Journal});
        tiles.push_back({frame, std::make_unique<TBedFrameTile>(*frame)});
    }
    return tiles;
}
