/*
 * Builds the SQL behind the two statistics tables: alarms counted per hour, day, bed and severity,
 * and answers counted per hour, day, bed, severity and whole seconds to taking in charge.
 * JournalSummaryTables creates the tables, JournalSummarySelects computes their rows from the
 * entries, and JournalSummaryFill turns those rows into INSERT statements. The schema, the pruning
 * and the verifier's rebuild all share these builders, so they derive the numbers alike.
 * TJournalSummaryWriter adds to the same tables one event at a time, using upserts keyed on the
 * tables' primary keys.
 */
#include "journal/JournalSummary.h"

#include <QVariant>

namespace {
QString Text(const QString &aText)
{
    // A null QString would bind as SQL NULL, which the NOT NULL bed and severity columns reject.
    // Returning '' also matches what TextOfSql yields for a missing text.
    return aText.isNull() ? QStringLiteral("") : aText;
}
} // namespace

QString SecondsToInChargeSql()
{
    // Takes the taken-in-charge row with the lowest id for the GUID. The 500 rounds to the nearest
    // second under integer division: 1499 ms gives (1499+500)/1000 = 1, and 1500 ms gives 2. If no
    // such row exists, the subquery is NULL and so is the result.
    return QStringLiteral("((SELECT x.station_ms FROM entries x WHERE x.guid = r.guid AND x.kind = %1"
                          " ORDER BY x.id LIMIT 1) - r.station_ms + 500) / 1000")
        .arg(JournalKindCode(TJournalKind::TakenInCharge));
}

// With the default maximum, r.id > %1 is never true, so every row runs the subquery. With 100, row
// 150 passes at once and row 80 passes only if no earlier kind-0 row shares its GUID.
QString FirstReceivedSql(qint64 aOldRuleLastId)
{
    // Rows written since repeats became alarm_listed_again need no look.
    return QStringLiteral("(r.id > %1 OR NOT EXISTS (SELECT 1 FROM entries p WHERE p.guid = r.guid AND p.kind = 0"
                          " AND p.id < r.id))")
        .arg(aOldRuleLastId);
}

QString TextOfSql(const QString &aColumn)
{
    // COALESCE turns both a NULL column and an id with no texts row into '', so grouping never
    // sees NULL.
    return QStringLiteral("COALESCE((SELECT text FROM texts WHERE id = %1), '')").arg(aColumn);
}

QStringList JournalSummarySelects(const QString &aWhere, qint64 aOldRuleLastId)
{
    // Both selects group by these two looked-up texts, so the bed and severity columns hold the
    // text itself and not its id.
    const QString bedSeverity =
        TextOfSql(QStringLiteral("r.bed")) + QStringLiteral(", ") + TextOfSql(QStringLiteral("r.severity"));
    // The selected columns are positional. They must stay in the column order that
    // JournalSummaryTables declares, because the INSERT statements name no columns. The arg calls
    // fill the lowest remaining % markers in turn, so the last arg supplies %6 of the second
    // select.
    return {
        QStringLiteral("SELECT r.station_ms / %1, r.day, %2, COUNT(*) FROM entries r"
                       " WHERE r.kind = 0 AND %3 AND %4 GROUP BY 1, 2, 3, 4")
            .arg(kJournalHourMs)
            .arg(bedSeverity, FirstReceivedSql(aOldRuleLastId), aWhere),
        QStringLiteral("SELECT r.station_ms / %1, r.day, %2, %3, COUNT(*)"
                       // "+": the received rows' index, not every row's GUID, leads.
                       " FROM entries r WHERE r.kind = 0 AND +r.guid IS NOT NULL AND %4 AND %5 AND EXISTS (SELECT 1"
                       " FROM entries x WHERE x.guid = r.guid AND x.kind = %6) GROUP BY 1, 2, 3, 4, 5")
            .arg(kJournalHourMs)
            .arg(bedSeverity, SecondsToInChargeSql(), FirstReceivedSql(aOldRuleLastId), aWhere)
            .arg(JournalKindCode(TJournalKind::TakenInCharge)),
    };
}

QStringList JournalSummaryFill(const QString &aAlarms, const QString &aAnswers, const QString &aWhere)
{
    // Uses the default aOldRuleLastId, so every received row is checked against earlier rows of
    // its GUID.
    const QStringList selects = JournalSummarySelects(aWhere);
    return {QStringLiteral("INSERT INTO %1 ").arg(aAlarms) + selects[0],
            QStringLiteral("INSERT INTO %1 ").arg(aAnswers) + selects[1]};
}

QStringList JournalSummaryTables(const QString &aAlarms, const QString &aAnswers, const QString &aTemporary)
{
    // Each primary key covers every grouping column, so a summary holds one row per group. This is
    // also the conflict target for the writer's upserts. An empty aTemporary leaves a plain CREATE
    // TABLE.
    return {
        QStringLiteral("CREATE %1 TABLE %2 (hour INTEGER NOT NULL, day INTEGER NOT NULL, bed TEXT NOT NULL,"
                       " severity TEXT NOT NULL, alarms INTEGER NOT NULL, PRIMARY KEY(hour, day, bed, severity))"
                       " WITHOUT ROWID")
            .arg(aTemporary, aAlarms),
        QStringLiteral("CREATE %1 TABLE %2 (hour INTEGER NOT NULL, day INTEGER NOT NULL, bed TEXT NOT NULL,"
                       " severity TEXT NOT NULL, seconds INTEGER NOT NULL, answers INTEGER NOT NULL,"
                       " PRIMARY KEY(hour, day, bed, severity, seconds)) WITHOUT ROWID")
            .arg(aTemporary, aAnswers),
    };
}

QStringList JournalSummarySchema()
{
    const QString alarms = QStringLiteral("alarm_hours"), answers = QStringLiteral("answer_hours");
    // Creates the tables first and then fills them. The "1" filter matches every existing row.
    return JournalSummaryTables(alarms, answers, {}) + JournalSummaryFill(alarms, answers, QStringLiteral("1"));
}

TJournalSummaryWriter::TJournalSummaryWriter(QSqlDatabase &aDb) : FAlarm(aDb), FAnswer(aDb)
{
    // Both statements are prepared once on the same connection. The && stops at the first failure,
    // so FAnswer stays unprepared when FAlarm fails. The answer insert binds, in order, the
    // taking's station time, the GUID number and the new row's id. It reads hour, day, bed and
    // severity from the GUID's lowest-id kind-0 row. It inserts nothing when that row is missing
    // or when a taken-in-charge row with a lower id already exists.
    FPrepared =
        FAlarm.prepare(QStringLiteral("INSERT INTO alarm_hours VALUES(?, ?, ?, ?, 1)"
                                      " ON CONFLICT(hour, day, bed, severity) DO UPDATE SET alarms = alarms + 1"))
        // Only the alarm's first taking in charge counts, against its first
        // reception, as in the rebuild.
        && FAnswer.prepare(
               QStringLiteral("INSERT INTO answer_hours SELECT r.station_ms / %1, r.day, %2, %3,"
                              " (? - r.station_ms + 500) / 1000, 1 FROM entries r INDEXED BY entries_guid"
                              " WHERE r.guid = ? AND r.kind = 0 AND NOT EXISTS (SELECT 1"
                              " FROM entries c WHERE c.guid = r.guid AND c.kind = %4 AND c.id < ?)"
                              " ORDER BY r.id LIMIT 1"
                              " ON CONFLICT(hour, day, bed, severity, seconds) DO UPDATE SET answers = answers + 1")
                   .arg(kJournalHourMs)
                   .arg(TextOfSql(QStringLiteral("r.bed")), TextOfSql(QStringLiteral("r.severity")))
                   .arg(JournalKindCode(TJournalKind::TakenInCharge)));
    // Keeps the error of whichever prepare failed. Add then returns false without executing.
    if (!FPrepared)
        FError = FAlarm.lastError().isValid() ? FAlarm.lastError() : FAnswer.lastError();
}

bool TJournalSummaryWriter::Add(qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay, qint64 aGuidCode)
{
    const bool alarm = aEvent.Kind == TJournalKind::AlarmReceived;
    // Events of other kinds, and takings in charge without a GUID, add nothing. They return true
    // because nothing failed.
    if (!alarm && (aEvent.Kind != TJournalKind::TakenInCharge || aGuidCode == 0))
        return true;
    if (!FPrepared)
        return false;
    QSqlQuery &q = alarm ? FAlarm : FAnswer;
    // The alarm values fill hour, day, bed and severity. The hour comes from the event's own time,
    // and the day comes from the caller. The answer values fill the three placeholders of FAnswer
    // in the order they appear.
    const QVariantList values = alarm ? QVariantList{aEvent.StationTime.toMSecsSinceEpoch() / kJournalHourMs,
                                                     aDay,
                                                     Text(aEvent.Bed),
                                                     Text(aEvent.Severity)}
                                      : QVariantList{aEvent.StationTime.toMSecsSinceEpoch(), aGuidCode, aRowId};
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (q.exec())
        return true;
    FError = q.lastError();
    return false;
}

// Deletes and refills inside whatever transaction aQuery's connection is in. It stops at the first
// failing statement and returns false.
bool PruneJournalSummary(QSqlQuery &aQuery, qint64 aFirstDayKept)
{
    // Rows of earlier days that stay (the clock once went back) are counted again.
    for (const char *table : {"alarm_hours", "answer_hours"}) {
        // The same aQuery is prepared again for each table. A bound value therefore never carries
        // over from the earlier table.
        aQuery.prepare(QStringLiteral("DELETE FROM %1 WHERE day < ?").arg(QLatin1String(table)));
        aQuery.addBindValue(aFirstDayKept);
        if (!aQuery.exec())
            return false;
    }
    // After the delete, no summary rows remain for days before aFirstDayKept. The fill can then
    // insert those days' surviving rows without conflicting with old counts.
    for (const QString &statement : JournalSummaryFill(QStringLiteral("alarm_hours"),
                                                       QStringLiteral("answer_hours"),
                                                       QStringLiteral("r.day < %1").arg(aFirstDayKept)))
        if (!aQuery.exec(statement))
            return false;
    return true;
}
