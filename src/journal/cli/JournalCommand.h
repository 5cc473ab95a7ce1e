#pragma once
// The command line of halvora-journal, parsed into a value.

#include "journal/JournalQueries.h"

#include <QStringList>

#include <variant>

struct TJournalCommand {
    enum Kind { Export, Stats, Verify, Report } What = Verify;
    QString Journal;       // the database file
    QString Out;           // export: the CSV file; empty: standard output
    QStringList Witnesses; // verify: files of witness lines (the system log's or the error log's)
    QString Pdf;           // report: the huddle sheet's file
    QString Settings = QStringLiteral("halvora.ini"); // report: the shifts and the language are read here
    THistoryFilter Filter;
};

struct TJournalCommandError {
    QString Text;
};

// aArguments without the program name. Dates are yyyy-MM-dd (a --to date
// takes in that whole day) or yyyy-MM-ddTHH:mm[:ss], in the station's local time.
// A report without dates covers the 24 hours up to aNow.
std::variant<TJournalCommand, TJournalCommandError>
ParseJournalCommand(const QStringList &aArguments, const QString &aDefaultJournal,
                    const QDateTime &aNow = QDateTime::currentDateTime());

QString JournalCommandUsage();

// The statistics as the command prints them.
QString StatisticsText(const TJournalStatistics &aStats);
