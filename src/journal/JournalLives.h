#pragma once
// A derived table of one row per alarm, its life in numbers: received when,
// bed, parameter and severity, its first taking in charge and first end
// (closed by the server or not), its escalations, and whether its bed's sound
// started while it waited. The huddle sheet reads a month of it in one scan
// where the rows would cost a look-up per alarm and fact. Like the hourly
// summaries it is not part of the chain: the writer keeps it in the
// transaction that adds the rows, verify rebuilds it from the rows and
// compares, and a file without it has it made from its rows.

#include "journal/JournalEvent.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <limits>

// A sound started more than a day after an alarm's reception is not its sound.
inline constexpr qint64 kHeardWithinMs = 86400000;

// The table (and its indexes when not aTemporary) under aName.
QStringList AlarmLivesTable(const QString &aName, const QString &aTemporary);

// The table's rows as the rows give them, for received rows r matching aWhere.
QString AlarmLivesSelect(const QString &aWhere, qint64 aOldRuleLastId = std::numeric_limits<qint64>::max());

// The table made and filled from the rows already written, with the index of
// the bed's sounds its rebuild looks in.
QStringList AlarmLivesSchema();

// Keeps the table as rows are inserted, its statements prepared once per transaction.
class TAlarmLivesWriter {
public:
    explicit TAlarmLivesWriter(QSqlDatabase &aDb);
    struct TCodes {
        qint64 Guid = 0; // 0: none
        QVariant Bed;
        QVariant Parameter;
        QVariant Severity;
    };
    bool Add(qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay, const TCodes &aCodes);
    QSqlError LastError() const { return FError; }

private:
    bool Run(QSqlQuery &aQuery, const QVariantList &aValues);

    QSqlQuery FReceived;
    QSqlQuery FTaken;
    QSqlQuery FEnded;
    QSqlQuery FEscalated;
    QSqlQuery FHeard;
    bool FPrepared = false;
    QSqlError FError;
};

// The lives of alarms whose received row retention removed.
bool PruneAlarmLives(QSqlQuery &aQuery, qint64 aFirstKeptId);
