/*
 * Builds and keeps alarm_lives, one row per received alarm. It supplies the SQL that creates the
 * table, a SELECT that derives every row from the entries table, and a writer that updates rows as
 * new entries are inserted. AlarmLivesSchema creates the table and fills it from the existing
 * entries through AlarmLivesSelect. After that, TAlarmLivesWriter::Add turns each new entry into
 * an insert or an update found by GUID or bed, and PruneAlarmLives drops rows whose received entry
 * was deleted. The SELECT and the writer compute the same columns by different routes, so a change
 * to one needs the matching change in the other.
 */
#include "journal/JournalLives.h"

#include "journal/JournalSummary.h"

#include <QVariant>

namespace {
int Code(TJournalKind aKind)
{
    return JournalKindCode(aKind);
}

// The first row of kinds aKinds of r's alarm written after r.
QString FirstAfter(const QString &aKinds)
{
    // Takes the MIN id over the same GUID's later rows of those kinds. A NULL r.guid matches
    // nothing and gives NULL, so the LEFT JOIN leaves that alarm's times NULL.
    return QStringLiteral("(SELECT MIN(x.id) FROM entries x WHERE x.guid = r.guid AND x.kind %1 AND x.id > r.id)")
        .arg(aKinds);
}
} // namespace

QStringList AlarmLivesTable(const QString &aName, const QString &aTemporary)
{
    // aTemporary goes between CREATE and TABLE, so an empty one makes a plain table. The key leads
    // with received_ms, and without a rowid the rows are stored in reception-time order.
    QStringList statements{
        // Kept in time order: a period is one run of the table.
        QStringLiteral("CREATE %1 TABLE %2 (received_id INTEGER NOT NULL, guid INTEGER, received_ms INTEGER NOT NULL,"
                       " day INTEGER NOT NULL, bed INTEGER, parameter INTEGER, severity INTEGER, taken_ms INTEGER,"
                       " ended_ms INTEGER, by_server INTEGER NOT NULL, escalations INTEGER NOT NULL,"
                       " heard INTEGER NOT NULL, PRIMARY KEY(received_ms, received_id)) WITHOUT ROWID")
            .arg(aTemporary, aName)};
    // A temporary copy gets no indexes. The waiting index's condition is the same as the WHERE of
    // the FHeard update, so that update can use it.
    if (aTemporary.isEmpty())
        // By GUID for the rows that follow; the bed's alarms still waiting
        // unheard for a sound that starts.
        statements << QStringLiteral("CREATE INDEX %1_guid ON %1(guid) WHERE guid IS NOT NULL").arg(aName)
                   << QStringLiteral("CREATE INDEX %1_waiting ON %1(bed, received_ms)"
                                     " WHERE taken_ms IS NULL AND ended_ms IS NULL AND heard = 0")
                          .arg(aName);
    return statements;
}

QString AlarmLivesSelect(const QString &aWhere, qint64 aOldRuleLastId)
{
    const QString inCharge = QStringLiteral("= %1").arg(Code(TJournalKind::TakenInCharge));
    const QString ended =
        QStringLiteral("IN (%1, %2)").arg(Code(TJournalKind::AlarmClosed)).arg(Code(TJournalKind::AlarmPushedOut));
    // The columns come in table order. by_server is 1 only for a close whose detail is the server
    // text. heard looks for sounds after r but before the first of its taking in charge and its
    // end. SQLite's two-argument MIN is NULL when either id is NULL, so COALESCE falls back to
    // whichever id exists, and otherwise to r.id + 1e15, which leaves the range open. Example:
    // taken at id 40 and closed at id 55, only sounds below id 40 count.
    return QStringLiteral(
               "SELECT r.id, r.guid, r.station_ms, r.day, r.bed, r.parameter, r.severity, t.station_ms, c.station_ms,"
               " COALESCE(c.kind = %1 AND c.detail = (SELECT id FROM texts WHERE text = '%2'), 0),"
               " (SELECT COUNT(*) FROM entries x WHERE x.guid = r.guid AND x.kind = %3 AND x.id > r.id),"
               " EXISTS (SELECT 1 FROM entries s WHERE s.kind = %4 AND s.bed = r.bed"
               "  AND s.station_ms BETWEEN r.station_ms AND r.station_ms + %5 AND s.id > r.id"
               "  AND s.id < COALESCE(MIN(t.id, c.id), t.id, c.id, r.id + 1e15))"
               " FROM entries r LEFT JOIN entries t ON t.id = %6 LEFT JOIN entries c ON c.id = %7"
               " WHERE r.kind = 0 AND %8 AND %9")
        .arg(Code(TJournalKind::AlarmClosed))
        .arg(QLatin1String(JournalClosedBy::Server))
        .arg(Code(TJournalKind::AlarmEscalated))
        .arg(Code(TJournalKind::SoundStarted))
        .arg(kHeardWithinMs)
        .arg(FirstAfter(inCharge), FirstAfter(ended), FirstReceivedSql(aOldRuleLastId), aWhere);
}

QStringList AlarmLivesSchema()
{
    // The order matters: the sound index comes before the INSERT so that heard's EXISTS can use
    // it, and the table comes before its fill. The WHERE "1" takes every first received row.
    return QStringList{
               QStringLiteral("CREATE INDEX IF NOT EXISTS entries_sound ON entries(bed, station_ms) WHERE kind = %1")
                   .arg(Code(TJournalKind::SoundStarted))} +
               AlarmLivesTable(QStringLiteral("alarm_lives"), {})
           << QStringLiteral("INSERT INTO alarm_lives ") + AlarmLivesSelect(QStringLiteral("1"));
}

TAlarmLivesWriter::TAlarmLivesWriter(QSqlDatabase &aDb)
    : FReceived(aDb), FTaken(aDb), FEnded(aDb), FEscalated(aDb), FHeard(aDb)
{
    // The && stops at the first failed prepare, so later statements stay unprepared. FPrepared
    // then stays false and every Run fails.
    FPrepared =
        FReceived.prepare(QStringLiteral("INSERT INTO alarm_lives VALUES(?, ?, ?, ?, ?, ?, ?, NULL, NULL, 0, 0, 0)")) &&
        FTaken.prepare(QStringLiteral("UPDATE alarm_lives SET taken_ms = ? WHERE guid = ? AND taken_ms IS NULL")) &&
        FEnded.prepare(
            QStringLiteral("UPDATE alarm_lives SET ended_ms = ?, by_server = ? WHERE guid = ? AND ended_ms IS NULL")) &&
        FEscalated.prepare(QStringLiteral("UPDATE alarm_lives SET escalations = escalations + 1 WHERE guid = ?"))
        // The bed's alarms received in the day before the sound and still
        // waiting: nobody has taken them in charge, none has ended.
        && FHeard.prepare(QStringLiteral("UPDATE alarm_lives SET heard = 1 WHERE bed = ? AND taken_ms IS NULL"
                                         " AND ended_ms IS NULL AND heard = 0 AND received_ms BETWEEN ? AND ?"));
    // Keeps the error of the query whose prepare failed.
    if (!FPrepared)
        for (const QSqlQuery *q : {&FReceived, &FTaken, &FEnded, &FEscalated, &FHeard})
            if (q->lastError().isValid())
                FError = q->lastError();
}

bool TAlarmLivesWriter::Run(QSqlQuery &aQuery, const QVariantList &aValues)
{
    // Returns without touching FError, so LastError still reports the prepare failure.
    if (!FPrepared)
        return false;
    for (int i = 0; i < aValues.size(); ++i)
        aQuery.bindValue(i, aValues[i]);
    if (aQuery.exec())
        return true;
    FError = aQuery.lastError();
    return false;
}

bool TAlarmLivesWriter::Add(qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay, const TCodes &aCodes)
{
    const qint64 ms = aEvent.StationTime.toMSecsSinceEpoch();
    // A GUID of 0 is stored as a typed NULL, as the rebuild gives for an alarm without one.
    const QVariant guid = aCodes.Guid == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(aCodes.Guid);
    switch (aEvent.Kind) {
    case TJournalKind::AlarmReceived:
        return Run(FReceived, {aRowId, guid, ms, aDay, aCodes.Bed, aCodes.Parameter, aCodes.Severity});
    case TJournalKind::TakenInCharge:
        // Without a GUID the alarm's row cannot be found, so the entry succeeds with no change.
        // The IS NULL in the update keeps only the first taking in charge, matching the SELECT's
        // MIN.
        return aCodes.Guid == 0 || Run(FTaken, {ms, guid});
    case TJournalKind::AlarmClosed:
    case TJournalKind::AlarmPushedOut: {
        const bool byServer =
            aEvent.Kind == TJournalKind::AlarmClosed && aEvent.Detail == QLatin1String(JournalClosedBy::Server);
        return aCodes.Guid == 0 || Run(FEnded, {ms, byServer ? 1 : 0, guid});
    }
    case TJournalKind::AlarmEscalated:
        return aCodes.Guid == 0 || Run(FEscalated, {guid});
    case TJournalKind::SoundStarted:
        // Marks the bed's waiting alarms received from one day before the sound up to the sound.
        // Example: a sound at ms 100000000 marks alarms received between 13600000 and 100000000.
        return aCodes.Bed.isNull() || Run(FHeard, {aCodes.Bed, ms - kHeardWithinMs, ms});
    default:
        // Other kinds do not touch the table.
        return true;
    }
}

bool PruneAlarmLives(QSqlQuery &aQuery, qint64 aFirstKeptId)
{
    // Removes rows by received_id, the same boundary by which entries below aFirstKeptId were
    // deleted.
    aQuery.prepare(QStringLiteral("DELETE FROM alarm_lives WHERE received_id < ?"));
    aQuery.addBindValue(aFirstKeptId);
    return aQuery.exec();
}
