#pragma once
// The station's side of the alarm journal: where it lives, how long it
// keeps rows, and the crashes the fatal-error log saw but the journal could
// not (a crash signal leaves no time to write a database).

#include "journal/JournalEvent.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One crash restart per "hh.mm.ss: AV:Fatal signal ..." line of the fatal-error
// log file aFileName (WEBERROR_HLV_YYYYMMDDHH.LOG), timed by its name and line.
std::vector<TJournalEvent> CrashRestartsFromFatalLog(const QString &aFileName, const QByteArray &aContents);

// Every crash restart in the fatal-error logs of aLogFolder, oldest first.
std::vector<TJournalEvent> CrashRestartsInFolder(const QString &aLogFolder);
