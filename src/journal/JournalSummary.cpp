#include "journal/JournalSummary.h"

#include <QVariant>

namespace {
QString Text(const QString &aText) { return aText.isNull() ? QStringLiteral("") : aText; }
} // namespace

QString SecondsToInChargeSql()
{
    return QStringLiteral("((SELECT x.station_ms FROM events x WHERE x.guid = r.guid AND x.kind = 'taken_in_charge'"
                          " ORDER BY x.id LIMIT 1) - r.station_ms + 500) / 1000");
}

QStringList JournalSummarySchema()
{
    return {
        QStringLiteral("CREATE TABLE alarm_hours (hour INTEGER NOT NULL, day INTEGER NOT NULL, bed TEXT NOT NULL,"
                       " severity TEXT NOT NULL, alarms INTEGER NOT NULL, PRIMARY KEY(hour, day, bed, severity))"
                       " WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE answer_hours (hour INTEGER NOT NULL, day INTEGER NOT NULL, bed TEXT NOT NULL,"
                       " severity TEXT NOT NULL, seconds INTEGER NOT NULL, answers INTEGER NOT NULL,"
                       " PRIMARY KEY(hour, day, bed, severity, seconds)) WITHOUT ROWID"),
        QStringLiteral("INSERT INTO alarm_hours SELECT station_ms / %1, day, bed, severity, COUNT(*) FROM events"
                       " WHERE kind = 'alarm_received' GROUP BY 1, 2, 3, 4")
            .arg(kJournalHourMs),
        QStringLiteral("INSERT INTO answer_hours SELECT r.station_ms / %1, r.day, r.bed, r.severity, %2, COUNT(*)"
                       " FROM events r WHERE r.kind = 'alarm_received' AND r.guid <> '' AND EXISTS (SELECT 1"
                       " FROM events x WHERE x.guid = r.guid AND x.kind = 'taken_in_charge') GROUP BY 1, 2, 3, 4, 5")
            .arg(kJournalHourMs)
            .arg(SecondsToInChargeSql()),
    };
}

TJournalSummaryWriter::TJournalSummaryWriter(QSqlDatabase &aDb) : FAlarm(aDb), FAnswer(aDb)
{
    FPrepared =
        FAlarm.prepare(QStringLiteral("INSERT INTO alarm_hours VALUES(?, ?, ?, ?, 1)"
                                      " ON CONFLICT(hour, day, bed, severity) DO UPDATE SET alarms = alarms + 1"))
        // Only the alarm's first taking in charge counts, as in the rebuild. The
        // alarm by its GUID: the planner would rather scan every received row.
        && FAnswer.prepare(
            QStringLiteral("INSERT INTO answer_hours SELECT r.station_ms / %1, r.day, r.bed, r.severity,"
                           " (? - r.station_ms + 500) / 1000, 1 FROM events r INDEXED BY events_guid"
                           " WHERE r.guid = ? AND r.kind = 'alarm_received' AND NOT EXISTS (SELECT 1"
                           " FROM events c WHERE c.guid = r.guid AND c.kind = 'taken_in_charge' AND c.id < ?)"
                           " ON CONFLICT(hour, day, bed, severity, seconds) DO UPDATE SET answers = answers + 1")
                .arg(kJournalHourMs));
    if (!FPrepared)
        FError = FAlarm.lastError().isValid() ? FAlarm.lastError() : FAnswer.lastError();
}

bool TJournalSummaryWriter::Add(qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay)
{
    const bool alarm = aEvent.Kind == TJournalKind::AlarmReceived;
    if (!alarm && (aEvent.Kind != TJournalKind::TakenInCharge || aEvent.Guid.isEmpty()))
        return true;
    if (!FPrepared)
        return false;
    QSqlQuery &q = alarm ? FAlarm : FAnswer;
    const QVariantList values = alarm ? QVariantList{aEvent.StationTime.toMSecsSinceEpoch() / kJournalHourMs, aDay,
                                                     Text(aEvent.Bed), Text(aEvent.Severity)}
                                      : QVariantList{aEvent.StationTime.toMSecsSinceEpoch(), aEvent.Guid, aRowId};
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (q.exec())
        return true;
    FError = q.lastError();
    return false;
}

bool PruneJournalSummary(QSqlQuery &aQuery, qint64 aFirstDayKept)
{
    for (const char *table : {"alarm_hours", "answer_hours"}) {
        aQuery.prepare(QStringLiteral("DELETE FROM %1 WHERE day < ?").arg(QLatin1String(table)));
        aQuery.addBindValue(aFirstDayKept);
        if (!aQuery.exec())
            return false;
    }
    return true;
}
