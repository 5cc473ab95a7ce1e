/*
 * Reads the report's settings from the station's INI file and writes the huddle sheet as a PDF.
 * WriteHuddleReport opens the output, queries the figures, renders them and commits the file only
 * once every step has succeeded.
 */
#include "journal/cli/JournalReport.h"

#include "config/IniFile.h"
#include "journal/huddle/HuddleQuery.h"
#include "journal/huddle/sheet/HuddleSheet.h"

#include <QSaveFile>

TReportSettings ReadReportSettings(const QString &aFile)
{
    const TIniFile ini(aFile);
    const QString section = QStringLiteral("SETTING");
    // Keys that are missing read as empty; only SHIFT_STARTS is trimmed.
    return {ini.ReadString(section, QStringLiteral("SHIFT_STARTS"), QString()).trimmed(),
            ini.ReadString(section, QStringLiteral("LANGUAGE"), QString())};
}

int WriteHuddleReport(QSqlDatabase &aDb, const TJournalCommand &aCommand, const TReportSettings &aSettings,
                      QString &aError)
{
    // Opened first: a file that cannot be written is told before the journal is read.
    QSaveFile out(aCommand.Pdf);
    if (!out.open(QIODevice::WriteOnly)) {
        aError = QStringLiteral("cannot write %1: %2").arg(aCommand.Pdf, out.errorString());
        return 2;
    }
    const THuddleRequest request{aCommand.Filter.From,
                                 aCommand.Filter.To,
                                 ShiftStartsOrDefault(aSettings.ShiftStarts),
                                 QTimeZone::systemTimeZone()};
    // Success is judged by aError alone, so an aError that is not empty after the query is taken
    // as a failure.
    const THuddleFigures figures = QueryHuddle(aDb, request, aError);
    if (!aError.isEmpty())
        return 2;
    const QByteArray pdf = HuddleSheetPdf(figures, QDateTime::currentDateTime());
    // QSaveFile replaces the target only on commit. An empty PDF, a short write or a failed commit
    // therefore returns 2 and leaves any earlier file at that path unchanged.
    if (pdf.isEmpty() || out.write(pdf) != pdf.size() || !out.commit()) {
        aError = QStringLiteral("cannot write %1: %2").arg(aCommand.Pdf, out.errorString());
        return 2;
    }
    return 0;
}
