#include "journal/JournalBedCounts.h"

#include "journal/JournalSummary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// Received rows between two bound values, their beds as text.
QString RowsBetween(const QString &aFirstReceived)
{
    return QStringLiteral("SELECT %1 AS bed, COUNT(*) AS alarms FROM entries r"
                          " WHERE r.kind = 0 AND r.station_ms BETWEEN ? AND ? AND %2 GROUP BY r.bed")
        .arg(TextOfSql(QStringLiteral("r.bed")), aFirstReceived);
}

} // namespace

std::map<QString, int> QueryBedAlarmCounts(QSqlDatabase &aDb, qint64 aFromMs, qint64 aToMs, QString &aError)
{
    std::map<QString, int> counts;
    QSqlQuery q(aDb);
    q.setForwardOnly(true);
    // Rows written since repeats were told apart need no look back at their GUID.
    if (!q.exec(QStringLiteral("SELECT COALESCE((SELECT value FROM meta WHERE key = 'old_rule_last_id'), 0)")) ||
        !q.next()) {
        aError = q.lastError().text();
        return counts;
    }
    const QString firstReceived = FirstReceivedSql(q.value(0).toLongLong());
    // Whole hours in the summary; a span within one hour has none, and its
    // rows are read once, by the first part.
    const qint64 firstHour = (aFromMs + kJournalHourMs - 1) / kJournalHourMs;
    const qint64 endHour = std::max(firstHour, (aToMs + 1) / kJournalHourMs);
    const qint64 wholeFrom = firstHour * kJournalHourMs;
    const qint64 wholeTo = endHour * kJournalHourMs;
    const bool split = firstHour < endHour;
    q.prepare(QStringLiteral("SELECT bed, SUM(alarms) FROM (") + RowsBetween(firstReceived) +
              QStringLiteral(" UNION ALL ") + RowsBetween(firstReceived) +
              QStringLiteral(" UNION ALL SELECT bed, SUM(alarms) FROM alarm_hours WHERE hour >= ? AND hour < ?"
                             " GROUP BY bed) GROUP BY bed"));
    const QVariantList values{
        aFromMs, split ? wholeFrom - 1 : aToMs, split ? wholeTo : aToMs + 1, aToMs, firstHour, endHour};
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        aError = q.lastError().text();
        return counts;
    }
    while (q.next())
        counts[q.value(0).toString()] += q.value(1).toInt();
    return counts;
}
