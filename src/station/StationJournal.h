#pragma once
// The station's side of the alarm journal: where it lives, how long it
// keeps rows, and the restarts the fatal-error log saw but the journal could
// not (a crash signal, a kill or a lost display leaves no time to write a
// database).

#include "journal/JournalEvent.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One line of the fatal-error log that stands for a restart nobody journaled:
// the station's own "Fatal signal ..." and "Unexpected exit ..." lines, and
// the service manager's failure hook's "<unit> ended (<result>); restarted
// by the service manager". Other lines (an unexpected error, which has its
// own row) are not restarts of this kind.
struct TFatalLogRestart {
    QDateTime Second; // the line's second: it has no finer time
    QString Cause;    // "crash", "killed", "out of memory", "display lost", ...
    QString Text;     // the line after "AV:"
    bool FromServiceManager = false;
};

// The restart lines of the fatal-error log file aFileName
// (WEBERROR_HLV_YYYYMMDDHH.LOG), timed by its name and line, in file order.
std::vector<TFatalLogRestart> RestartLinesOfFatalLog(const QString &aFileName, const QByteArray &aContents);

// One crash restart row per failure: the service manager's line that follows
// the station's own for the same failure joins it. aLines oldest first. Each
// row is timed at the end of its line's second: the failure came after every
// row written before the line, also in that second, so the journal's rule
// (only what is later than the last row of the run before) keeps it; and the
// run that records it starts at least a second after the failure (the
// supervisor's and the service manager's waits), so its rows come later and
// the next start's rule drops it.
std::vector<TJournalEvent> CrashRestartsFromLines(const std::vector<TFatalLogRestart> &aLines);

// Every crash restart in the fatal-error logs of aLogFolder, oldest first.
std::vector<TJournalEvent> CrashRestartsInFolder(const QString &aLogFolder);

// A sound the sound service could not play, and what it played instead
// (empty: nothing).
TJournalEvent SoundFailedEvent(const QString &aFile, const QString &aInstead);
