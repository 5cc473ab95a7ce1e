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
        QStringLiteral("INSERT INTO answer_hours SELECT hour, day, bed, severity, seconds, COUNT(*) FROM ("
                       " SELECT r.station_ms / %1 AS hour, r.day, r.bed, r.severity, %2 AS seconds"
                       " FROM events r WHERE r.kind = 'alarm_received' AND r.guid <> '') WHERE seconds IS NOT NULL"
                       " GROUP BY 1, 2, 3, 4, 5")
            .arg(kJournalHourMs)
            .arg(SecondsToInChargeSql()),
    };
}

bool AddToJournalSummary(QSqlQuery &aQuery, qint64 aRowId, const TJournalEvent &aEvent, qint64 aDay)
{
    if (aEvent.Kind == TJournalKind::AlarmReceived) {
        aQuery.prepare(QStringLiteral("INSERT INTO alarm_hours VALUES(?, ?, ?, ?, 1) ON CONFLICT(hour, day, bed, severity)"
                                      " DO UPDATE SET alarms = alarms + 1"));
        aQuery.addBindValue(aEvent.StationTime.toMSecsSinceEpoch() / kJournalHourMs);
        aQuery.addBindValue(aDay);
        aQuery.addBindValue(Text(aEvent.Bed));
        aQuery.addBindValue(Text(aEvent.Severity));
        return aQuery.exec();
    }
    if (aEvent.Kind != TJournalKind::TakenInCharge || aEvent.Guid.isEmpty())
        return true;
    // Only the alarm's first taking in charge counts, as in the rebuild.
    aQuery.prepare(QStringLiteral("INSERT INTO answer_hours SELECT r.station_ms / %1, r.day, r.bed, r.severity,"
                                  " (? - r.station_ms + 500) / 1000, 1 FROM events r"
                                  " WHERE r.guid = ? AND r.kind = 'alarm_received' AND NOT EXISTS (SELECT 1"
                                  " FROM events c WHERE c.guid = r.guid AND c.kind = 'taken_in_charge' AND c.id < ?)"
                                  " ON CONFLICT(hour, day, bed, severity, seconds) DO UPDATE SET answers = answers + 1")
                       .arg(kJournalHourMs));
    aQuery.addBindValue(aEvent.StationTime.toMSecsSinceEpoch());
    aQuery.addBindValue(aEvent.Guid);
    aQuery.addBindValue(aRowId);
    return aQuery.exec();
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
