#pragma once
// The statistics window as the station opens it: over the journal's file,
// its huddle sheet with the configured shifts and export folder.

#include "journal/views/StatisticsWindow.h"

class TConfiguration;

TStatisticsWindow *StatisticsPage(const QString &aJournalPath, const TConfiguration &aConf);
