#pragma once
// Derived tables the statistics read instead of the event rows: alarms per
// hour, day, bed and severity, and the time to take in charge as a count per
// whole second. An alarm counts once, by its first received row. They are
// not part of the chain: the writer keeps them in the transaction that adds
// the rows, and verify rebuilds them from the rows and compares.

#include "journal/JournalEvent.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <limits>

inline constexpr qint64 kJournalHourMs = 3600000;

// The statements that make the tables and fill them from the rows already written.
QStringList JournalSummarySchema();

// The summaries' tables under other names (aTemporary "TEMP" or empty), and
// the statements filling them from the rows matching aWhere (over rows r).
QStringList JournalSummaryTables(const QString &aAlarms, const QString &aAnswers, const QString &aTemporary);
// The summaries' rows as the rows give them: alarm_hours' and answer_hours' columns.
QStringList JournalSummarySelects(const QString &aWhere, qint64 aOldRuleLastId = std::numeric_limits<qint64>::max());
QStringList JournalSummaryFill(const QString &aAlarms, const QString &aAnswers, const QString &aWhere);

// SQL true when received row r is its alarm's first (a repeat of a GUID does
// not count again). Only rows up to aOldRuleLastId, written before repeats
// were told apart, need looking at; the default looks at all.
QString FirstReceivedSql(qint64 aOldRuleLastId = std::numeric_limits<qint64>::max());

// SQL for the text numbered by aColumn, '' for none.
QString TextOfSql(const QString &aColumn);

// SQL for the seconds from received row r to its alarm's first taken-in-charge
// row, rounded to whole seconds; NULL when never taken in charge. The summary
// and the scans of part hours share it so both count alike.
QString SecondsToInChargeSql();

// Adds rows to the summaries as they are inserted, its statements prepared
// once per transaction.
class TJournalSummaryWriter {
public:
    explicit TJournalSummaryWriter(QSqlDatabase &aDb);
    // The row just inserted as aRowId, its GUID's number (0: none); false on
    // a driver error (LastError).
    bool Add(qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay, qint64 aGuidCode);
    QSqlError LastError() const { return FError; }

private:
    QSqlQuery FAlarm;
    QSqlQuery FAnswer;
    bool FPrepared = false;
    QSqlError FError;
};

// Drops the summaries of days before aFirstDayKept, as the rows were pruned.
bool PruneJournalSummary(QSqlQuery &aQuery, qint64 aFirstDayKept);
