#pragma once
// Derived tables the statistics read instead of the event rows: alarms per
// hour, day, bed and severity, and the time to take in charge as a count per
// whole second. They are not part of the chain; the writer keeps them in the
// transaction that adds the rows, and they can be rebuilt from the rows.

#include "journal/JournalEvent.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

inline constexpr qint64 kJournalHourMs = 3600000;

// The statements that make the tables and fill them from the rows already written.
QStringList JournalSummarySchema();

// SQL for the seconds from received row r to its alarm's first taken-in-charge
// row, rounded to whole seconds; NULL when never taken in charge. The summary
// and the scans of part hours share it so both count alike.
QString SecondsToInChargeSql();

// Adds the row just inserted (aRowId) to the summaries; false on a driver error (in aQuery).
bool AddToJournalSummary(QSqlQuery &aQuery, qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay);

// Drops the summaries of days before aFirstDayKept, as the rows were pruned.
bool PruneJournalSummary(QSqlQuery &aQuery, qint64 aFirstDayKept);
