#pragma once
// Derived tables the statistics read instead of the event rows: alarms per
// hour, day, bed and severity, and the time to take in charge as a count per
// whole second. They are not part of the chain; the writer keeps them in the
// transaction that adds the rows, and they can be rebuilt from the rows.

#include "journal/JournalEvent.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

inline constexpr qint64 kJournalHourMs = 3600000;

// The statements that make the tables and fill them from the rows already written.
QStringList JournalSummarySchema();

// SQL for the seconds from received row r to its alarm's first taken-in-charge
// row, rounded to whole seconds; NULL when never taken in charge. The summary
// and the scans of part hours share it so both count alike.
QString SecondsToInChargeSql();

// Adds rows to the summaries as they are inserted, its statements prepared
// once per transaction.
class TJournalSummaryWriter {
public:
    explicit TJournalSummaryWriter(QSqlDatabase &aDb);
    // The row just inserted as aRowId; false on a driver error (LastError).
    bool Add(qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay);
    QSqlError LastError() const { return FError; }

private:
    QSqlQuery FAlarm;
    QSqlQuery FAnswer;
    bool FPrepared = false;
    QSqlError FError;
};

// Drops the summaries of days before aFirstDayKept, as the rows were pruned.
bool PruneJournalSummary(QSqlQuery &aQuery, qint64 aFirstDayKept);
