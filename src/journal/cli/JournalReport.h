#pragma once
// halvora-journal report: the huddle sheet of a period written as a PDF,
// with the shifts and the language of the station's settings.

#include "journal/cli/JournalCommand.h"

#include <QSqlDatabase>

struct TReportSettings {
    QString ShiftStarts; // [SETTING] SHIFT_STARTS as written; empty: not set
    QString Language;    // [SETTING] LANGUAGE
};

// A missing or unreadable file gives every setting its default.
TReportSettings ReadReportSettings(const QString &aFile);

// Writes the sheet to aCommand.Pdf whole or not at all; 0, or 2 with aError saying why.
int WriteHuddleReport(QSqlDatabase &aDb, const TJournalCommand &aCommand, const TReportSettings &aSettings,
                      QString &aError);
