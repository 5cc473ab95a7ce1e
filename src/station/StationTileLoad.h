#pragma once
// The station's tiles and their alarm loads: which beds the ward has, and
// each answer from the journal shown on the tiles of its beds.

#include "bedview/load/TileLoadRefresh.h"

#include <memory>

class TConfiguration;
class TMainForm;

// Reads the loads from the journal file at aJournalPath while the
// configuration shows them (SHOW_ALARM_LOAD), for the tiles aForm holds at
// each answer; nullptr when it does not. Keep it while aForm lives.
std::unique_ptr<TTileLoadRefresh> ShowTileLoads(TMainForm &aForm, const QString &aJournalPath,
                                                const TConfiguration &aConfiguration, TTileLoadTiming aTiming = {});
