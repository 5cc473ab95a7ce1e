/*
 * Builds a statistics window over the journal file and sets its huddle view's shift starts and
 * export folder from the configuration. The window has no parent, so the caller owns it.
 */
#include "station/StationStatistics.h"

#include "config/uConfiguration.h"
#include "journal/JournalExport.h"
#include "journal/views/HuddleView.h"

TStatisticsWindow *StatisticsPage(const QString &aJournalPath, const TConfiguration &aConf)
{
    auto *window = new TStatisticsWindow(TJournalSource(aJournalPath));
    window->Huddle()->SetShiftStarts(aConf.Setting().fShiftStarts);
    window->Huddle()->SetExportFolder(
        JournalExportFolder(aConf.Setting().fJournalExportDir, aConf.Folders().fDirSettings));
    return window;
}
