/*
 * Connects the main window's tiles to a TTileLoadRefresh that reads alarm loads from the journal
 * file. It hands over three callbacks: one lists the distinct bed names, one puts each answer on
 * the tiles, and one logs read failures. The callbacks capture aForm by reference and ask it for
 * its tiles at each call, so the refresh must not outlive the form.
 */
#include "station/StationTileLoad.h"

#include "config/uConfiguration.h"
#include "logging/uLogger.h"
#include "station/MainForm.h"

namespace {

// A slot without a bed is named "_".
bool ShowsABed(const IStationTile *aTile)
{
    return aTile && !aTile->BedName().isEmpty() && aTile->BedName() != u"_";
}

} // namespace

std::unique_ptr<TTileLoadRefresh> ShowTileLoads(TMainForm &aForm, const QString &aJournalPath,
                                                const TConfiguration &aConfiguration, TTileLoadTiming aTiming)
{
    if (!aConfiguration.Layout().fShowAlarmLoad || aJournalPath.isEmpty())
        return nullptr;
    // The grid may be built again: its tiles are asked for at each use.
    auto beds = [&aForm] {
        QStringList names;
        for (const IStationTile *tile : aForm.Tiles())
            if (ShowsABed(tile) && !names.contains(tile->BedName()))
                names << tile->BedName();
        return names;
    };
    auto show = [&aForm](const TTileLoadAnswer &aAnswer) {
        for (IStationTile *tile : aForm.Tiles()) {
            if (!ShowsABed(tile))
                continue;
            const auto load = aAnswer.Loads.find(tile->BedName());
            // A bed missing from the answer gets nullopt, so its tile shows no number.
            tile->ShowAlarmLoad(load == aAnswer.Loads.end() ? std::nullopt : std::optional(load->second));
        }
    };
    auto fault = [](const QString &aError) { LogError(QStringLiteral("Alarm load of the beds not read: ") + aError); };
    return std::make_unique<TTileLoadRefresh>(aJournalPath, beds, show, fault, aTiming);
}
