#pragma once
// The history's export: one CSV file in the configured export folder (the
// huddle sheet's PDF goes there too). The
// user chooses only the file's name, so nothing outside that folder can be
// written, and nothing is replaced without asking.

#include <QByteArray>
#include <QDate>
#include <QString>

// [SETTING] JOURNAL_EXPORT_DIR: empty is "export" in the settings folder; a
// relative folder lies below the settings folder.
QString JournalExportFolder(const QString &aSetting, const QString &aSettingsFolder);

// alarms_2026-12-01_2026-12-14.csv; one date for a single day.
QString ProposedExportName(const QDate &aFrom, const QDate &aTo);

enum class TExportNameProblem {
    None,
    Empty,
    PathSeparator, // "/" or "\": a folder, not a name
    ParentFolder,  // ".."
    LeadingDot,    // a hidden file
    BadCharacter,  // control characters and : * ? " < > |
    TooLong,       // more than a file name's 255 bytes
};

struct TExportName {
    QString FileName; // with its ".csv"; empty when refused
    TExportNameProblem Problem = TExportNameProblem::None;
};

// What the user typed as the file name: blanks around it dropped, aSuffix
// added unless it ends so (in any case).
TExportName CheckExportName(const QString &aTyped, const QString &aSuffix = QStringLiteral(".csv"));

enum class TExportOutcome {
    Written,
    Exists,         // a file of that name is there and aReplace was not given
    NotReplaceable, // a link, a folder or anything but a plain file has the name
    Failed,
};

struct TExportResult {
    TExportOutcome Outcome = TExportOutcome::Failed;
    QString Path; // the file's full path
    QString Error;
};

// Writes aBytes as aFileName (a name CheckExportName accepted, a CSV file or
// the huddle sheet's PDF) in aFolder,
// made when missing; the file appears whole or not at all. Runs off the main
// thread.
TExportResult WriteExportFile(const QString &aFolder, const QString &aFileName, const QByteArray &aBytes,
                              bool aReplace);
