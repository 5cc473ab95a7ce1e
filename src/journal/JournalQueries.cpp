#include "journal/JournalQueries.h"

#include "journal/JournalStatsRules.h"
#include "journal/JournalStore.h"
#include "journal/JournalSummary.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <map>
#include <tuple>

namespace {
constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

qint64 FromMs(const THistoryFilter &aFilter) { return aFilter.From.isValid() ? aFilter.From.toMSecsSinceEpoch() : 0; }

qint64 ToMs(const THistoryFilter &aFilter) { return aFilter.To.isValid() ? aFilter.To.toMSecsSinceEpoch() : kNoLimit; }

// The filter as a WHERE clause over the received rows aliased r, and its values.
struct TWhere {
    QString Sql;
    QVariantList Values;
};

TWhere ReceivedWhere(const THistoryFilter &aFilter, qint64 aFromMs, qint64 aToMs)
{
    TWhere where{QStringLiteral("r.kind = 'alarm_received' AND r.station_ms BETWEEN ? AND ?"), {aFromMs, aToMs}};
    if (!aFilter.Bed.isEmpty()) {
        where.Sql += QStringLiteral(" AND r.bed = ?");
        where.Values << aFilter.Bed;
    }
    if (!aFilter.Severity.isEmpty()) {
        where.Sql += QStringLiteral(" AND r.severity = ?");
        where.Values << aFilter.Severity;
    }
    if (!aFilter.Text.isEmpty()) {
        where.Sql += QStringLiteral(" AND (instr(lower(r.description), ?) OR instr(lower(r.parameter), ?)"
                                    " OR instr(lower(r.value), ?) OR instr(lower(r.device), ?)"
                                    " OR instr(lower(r.bed), ?))");
        for (int i = 0; i < 5; ++i)
            where.Values << aFilter.Text.toLower();
    }
    return where;
}

bool Run(QSqlQuery &aQuery, const QString &aSql, const QVariantList &aValues, QString &aError)
{
    aQuery.setForwardOnly(true);
    aQuery.prepare(aSql);
    for (int i = 0; i < aValues.size(); ++i)
        aQuery.bindValue(i, aValues[i]);
    if (aQuery.exec())
        return true;
    aError = aQuery.lastError().text();
    return false;
}

QDateTime TimeOrInvalid(const QVariant &aMs)
{
    return aMs.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(aMs.toLongLong());
}

const QString kFirstOf = QStringLiteral("(SELECT %1 FROM events x WHERE x.guid = r.guid AND x.kind %2 "
                                        "ORDER BY x.id LIMIT 1)");
const QString kInCharge = QStringLiteral("= 'taken_in_charge'");
const QString kEnded = QStringLiteral("IN ('alarm_closed', 'alarm_pushed_out')");
} // namespace

std::optional<qint64> TAlarmHistoryRow::SecondsToInCharge() const
{
    if (!InChargeAt.isValid() || !Received.isValid())
        return std::nullopt;
    return Received.secsTo(InChargeAt);
}

std::vector<TAlarmHistoryRow> QueryAlarmHistory(QSqlDatabase &aDb, const THistoryFilter &aFilter, QString &aError)
{
    const TWhere where = ReceivedWhere(aFilter, FromMs(aFilter), ToMs(aFilter));
    const QString sql =
        QStringLiteral("SELECT r.guid, r.station_ms, r.server_time, r.bed, r.device, r.parameter, r.value, "
                       "r.severity, r.description, r.destination, %1, %2, %3, %4, %5 FROM events r WHERE %6 "
                       "ORDER BY r.station_ms DESC, r.id DESC LIMIT ?")
            .arg(kFirstOf.arg(QStringLiteral("actor"), kInCharge), kFirstOf.arg(QStringLiteral("station_ms"), kInCharge),
                 kFirstOf.arg(QStringLiteral("station_ms"), kEnded), kFirstOf.arg(QStringLiteral("detail"), kEnded),
                 kFirstOf.arg(QStringLiteral("kind"), kEnded), where.Sql);
    QSqlQuery q(aDb);
    std::vector<TAlarmHistoryRow> rows;
    if (!Run(q, sql, where.Values + QVariantList{aFilter.Limit}, aError))
        return rows;
    while (q.next()) {
        TAlarmHistoryRow row;
        row.Guid = q.value(0).toString();
        row.Received = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong());
        row.ServerTime = q.value(2).toString();
        row.Bed = q.value(3).toString();
        row.Device = q.value(4).toString();
        row.Parameter = q.value(5).toString();
        row.Value = q.value(6).toString();
        row.Severity = q.value(7).toString();
        row.Description = q.value(8).toString();
        row.Destination = q.value(9).toString();
        row.InChargeBy = q.value(10).toString();
        row.InChargeAt = TimeOrInvalid(q.value(11));
        row.ClosedAt = TimeOrInvalid(q.value(12));
        row.ClosedHow = q.value(14).toString() == QLatin1String("alarm_pushed_out") ? QStringLiteral("pushed out")
                                                                                    : q.value(13).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TJournalRow> QueryAlarmTimeline(QSqlDatabase &aDb, const QString &aGuid, QString &aError)
{
    QSqlQuery q(aDb);
    std::vector<TJournalRow> rows;
    if (!Run(q, QStringLiteral("SELECT %1 FROM events WHERE guid = ? ORDER BY id").arg(QLatin1String(kJournalRowColumns)),
             {aGuid}, aError))
        return rows;
    while (q.next())
        rows.push_back(ReadJournalRow(q));
    return rows;
}

namespace {
// Alarms and answers gathered from the summaries and from the rows of part
// hours; the statistics are made from it at the end.
struct TAlarmTally {
    std::map<std::tuple<qint64, QString, QString>, int> ByDayBedSeverity;
    std::map<qint64, int> ByHour; // whole hours since the epoch
    std::map<QString, std::map<qint64, qint64>> SecondsByBed;
};

bool AddTally(QSqlDatabase &aDb, const QString &aCountSql, const QString &aAnswerSql, const QVariantList &aValues,
              TAlarmTally &aTally, QString &aError)
{
    QSqlQuery q(aDb);
    if (!Run(q, aCountSql, aValues, aError))
        return false;
    while (q.next()) {
        const int count = q.value(4).toInt();
        aTally.ByDayBedSeverity[{q.value(0).toLongLong(), q.value(2).toString(), q.value(3).toString()}] += count;
        aTally.ByHour[q.value(1).toLongLong()] += count;
    }
    if (!Run(q, aAnswerSql, aValues, aError))
        return false;
    while (q.next())
        if (!q.value(1).isNull()) // never taken in charge
            aTally.SecondsByBed[q.value(0).toString()][q.value(1).toLongLong()] += q.value(2).toLongLong();
    return true;
}

// The received rows between aFromMs and aToMs, read one by one.
bool TallyRows(QSqlDatabase &aDb, const THistoryFilter &aFilter, qint64 aFromMs, qint64 aToMs, TAlarmTally &aTally,
               QString &aError)
{
    const TWhere where = ReceivedWhere(aFilter, aFromMs, aToMs);
    return AddTally(aDb,
                    QStringLiteral("SELECT r.day, r.station_ms / %1, r.bed, r.severity, COUNT(*) FROM events r "
                                   "WHERE %2 GROUP BY 1, 2, 3, 4")
                        .arg(kJournalHourMs)
                        .arg(where.Sql),
                    // Grouped directly: filtering the seconds in an outer query would
                    // work the subquery out again for each use.
                    QStringLiteral("SELECT r.bed, %1, COUNT(*) FROM events r WHERE %2 AND r.guid <> '' GROUP BY 1, 2")
                        .arg(SecondsToInChargeSql(), where.Sql),
                    where.Values, aTally, aError);
}

// The whole hours aFirstHour <= hour < aEndHour from the summaries.
bool TallySummary(QSqlDatabase &aDb, const THistoryFilter &aFilter, qint64 aFirstHour, qint64 aEndHour,
                  TAlarmTally &aTally, QString &aError)
{
    QString where = QStringLiteral("hour >= ? AND hour < ?");
    QVariantList values{aFirstHour, aEndHour};
    if (!aFilter.Bed.isEmpty())
        where += QStringLiteral(" AND bed = ?"), values << aFilter.Bed;
    if (!aFilter.Severity.isEmpty())
        where += QStringLiteral(" AND severity = ?"), values << aFilter.Severity;
    return AddTally(aDb, QStringLiteral("SELECT day, hour, bed, severity, alarms FROM alarm_hours WHERE %1").arg(where),
                    QStringLiteral("SELECT bed, seconds, SUM(answers) FROM answer_hours WHERE %1 GROUP BY 1, 2")
                        .arg(where),
                    values, aTally, aError);
}

// Whole hours from the summaries, the part hours at either end from the rows;
// a text filter needs every row's texts.
bool TallyAlarms(QSqlDatabase &aDb, const THistoryFilter &aFilter, TAlarmTally &aTally, QString &aError)
{
    const qint64 from = FromMs(aFilter);
    const qint64 to = ToMs(aFilter);
    const qint64 firstHour = (from + kJournalHourMs - 1) / kJournalHourMs;
    const qint64 endHour = to == kNoLimit ? kNoLimit / kJournalHourMs : (to + 1) / kJournalHourMs;
    if (!aFilter.Text.isEmpty() || firstHour >= endHour)
        return TallyRows(aDb, aFilter, from, to, aTally, aError);
    const qint64 wholeFrom = firstHour * kJournalHourMs;
    const qint64 wholeTo = endHour * kJournalHourMs;
    return (from >= wholeFrom || TallyRows(aDb, aFilter, from, wholeFrom - 1, aTally, aError))
           && (to == kNoLimit || to < wholeTo || TallyRows(aDb, aFilter, wholeTo, to, aTally, aError))
           && TallySummary(aDb, aFilter, firstHour, endHour, aTally, aError);
}

void FillStatistics(const TAlarmTally &aTally, TJournalStatistics &aStats)
{
    std::map<QString, int> perBed;
    for (const auto &[key, count] : aTally.ByDayBedSeverity) {
        const auto &[day, bed, severity] = key;
        aStats.Counts.push_back(TBedDayCount{QDate::fromJulianDay(day), bed, severity, count});
        perBed[bed] += count;
    }
    // Whole hours since the epoch, made local here: cheaper than a time-zone
    // conversion per row (a zone offset by half an hour would shift them).
    for (const auto &[hour, count] : aTally.ByHour) {
        const int local = QDateTime::fromMSecsSinceEpoch(hour * kJournalHourMs).time().hour();
        aStats.AlarmsByHour[std::size_t(std::clamp(local, 0, 23))] += count;
    }
    std::map<qint64, qint64> all;
    for (const auto &[bed, seconds] : aTally.SecondsByBed)
        for (const auto &[value, count] : seconds)
            all[value] += count;
    aStats.MedianSecondsToInCharge = PercentileOfCounts(all, 0.5);
    aStats.P90SecondsToInCharge = PercentileOfCounts(all, 0.9);
    for (const auto &[bed, alarms] : perBed) {
        const auto seconds = aTally.SecondsByBed.find(bed);
        const std::map<qint64, qint64> none;
        const auto &delays = seconds == aTally.SecondsByBed.end() ? none : seconds->second;
        aStats.Beds.push_back(
            TBedResponse{bed, alarms, PercentileOfCounts(delays, 0.5), PercentileOfCounts(delays, 0.9)});
    }
    std::stable_sort(aStats.Beds.begin(), aStats.Beds.end(),
                     [](const TBedResponse &a, const TBedResponse &b) { return a.Alarms > b.Alarms; });
}

bool CallsAndConnection(QSqlDatabase &aDb, const THistoryFilter &aFilter, TJournalStatistics &aStats,
                        QString &aError)
{
    const qint64 from = FromMs(aFilter);
    const qint64 to = std::min(ToMs(aFilter), QDateTime::currentMSecsSinceEpoch());
    QSqlQuery q(aDb);
    if (!Run(q,
             QStringLiteral("SELECT detail, COUNT(*) FROM events WHERE kind = 'help_raised' "
                            "AND station_ms BETWEEN ? AND ? AND (? = '' OR bed = ?) GROUP BY detail"),
             {from, to, QString(aFilter.Bed + QStringLiteral("")), aFilter.Bed}, aError))
        return false;
    while (q.next()) {
        if (q.value(0).toString() == QLatin1String(JournalHelpKind::CodeBlue))
            aStats.CodeBlueCalls += q.value(1).toInt();
        else
            aStats.HelpMeCalls += q.value(1).toInt();
    }
    if (!Run(q,
             QStringLiteral("SELECT bed, detail, COUNT(*) FROM events WHERE kind = 'alarm_escalated' "
                            "AND station_ms BETWEEN ? AND ? AND (? = '' OR bed = ?) GROUP BY bed, detail"),
             {from, to, QString(aFilter.Bed + QStringLiteral("")), aFilter.Bed}, aError))
        return false;
    while (q.next()) {
        const int level = q.value(1).toString().section(u' ', 1).toInt(); // "level N"
        const int count = q.value(2).toInt();
        if (level >= 1 && level <= int(aStats.EscalationsByLevel.size()))
            aStats.EscalationsByLevel[size_t(level - 1)] += count;
        for (TBedResponse &bed : aStats.Beds)
            if (bed.Bed == q.value(0).toString())
                bed.Escalations += count;
    }
    if (!Run(q,
             QStringLiteral("SELECT station_ms, kind FROM events WHERE kind IN ('connection_lost', "
                            "'connection_restored', 'station_started', 'shutdown') AND station_ms BETWEEN ? AND ? "
                            "ORDER BY station_ms, id"),
             {from, to}, aError))
        return false;
    std::vector<TConnectionMark> marks;
    while (q.next()) {
        const QString kind = q.value(1).toString();
        marks.push_back({q.value(0).toLongLong(), kind == QLatin1String("connection_lost") ? TConnectionMark::Lost
                                                  : kind == QLatin1String("connection_restored")
                                                      ? TConnectionMark::Restored
                                                      : TConnectionMark::RunEdge});
    }
    aStats.MinutesWithoutConnection = double(DisconnectedMs(marks, from, to)) / 60000.0;
    return true;
}
} // namespace

TJournalStatistics QueryJournalStatistics(QSqlDatabase &aDb, const THistoryFilter &aFilter, QString &aError)
{
    TJournalStatistics stats;
    TAlarmTally tally;
    if (!TallyAlarms(aDb, aFilter, tally, aError))
        return stats;
    FillStatistics(tally, stats);
    CallsAndConnection(aDb, aFilter, stats, aError);
    return stats;
}

bool WithJournalReader(const QString &aPath, const std::function<void(QSqlDatabase &)> &aWork, QString &aError)
{
    static QAtomicInteger<int> counter;
    const QString name = QStringLiteral("halvora-journal-reader-%1").arg(counter.fetchAndAddRelaxed(1));
    if (!QFileInfo(aPath).isFile()) {
        aError = QStringLiteral("no journal at %1").arg(aPath);
        return false;
    }
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(aPath);
        // Not read-only: a reader of a WAL file may need to make its shared-memory file.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        opened = db.open();
        if (opened)
            aWork(db);
        else
            aError = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}
