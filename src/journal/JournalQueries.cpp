/*
 * Answers the read-side questions over a journal file: a filtered alarm history, one alarm's
 * timeline and aggregate statistics, plus WithJournalReader, which opens its own connection for
 * such work. Beds, severities and other texts are stored as numbers into the texts table. TTexts
 * loads that table once per question so results are mapped back in memory, and ReceivedWhere turns
 * a THistoryFilter into SQL over first received rows. Statistics take whole hours from the hourly
 * summary tables and the part hours and text searches from direct counts over entries, collected
 * in a TAlarmTally. FillStatistics turns the tally into TJournalStatistics before
 * CallsAndConnection adds calls, escalations and time without connection.
 */
#include "journal/JournalQueries.h"

#include "journal/JournalSchema.h"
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

qint64 FromMs(const THistoryFilter &aFilter)
{
    // An invalid From means from the epoch.
    return aFilter.From.isValid() ? aFilter.From.toMSecsSinceEpoch() : 0;
}

qint64 ToMs(const THistoryFilter &aFilter)
{
    // An invalid To means no upper bound. TallyAlarms checks for kNoLimit before doing arithmetic
    // on it.
    return aFilter.To.isValid() ? aFilter.To.toMSecsSinceEpoch() : kNoLimit;
}

// The numbered texts of the file, read once per question: there are few
// (beds, devices, descriptions, actors), GUIDs are apart.
class TTexts {
public:
    bool Load(QSqlDatabase &aDb, QString &aError)
    {
        QSqlQuery q(aDb);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, text FROM texts"))) {
            aError = q.lastError().text();
            return false;
        }
        while (q.next())
            FById.insert(q.value(0).toLongLong(), q.value(1).toString());
        // When the meta key is absent, COALESCE still yields one row with 0.
        if (!q.exec(QStringLiteral("SELECT COALESCE((SELECT value FROM meta WHERE key = 'old_rule_last_id'), 0)")) ||
            !q.next()) {
            aError = q.lastError().text();
            return false;
        }
        FOldRuleLastId = q.value(0).toLongLong();
        return true;
    }
    qint64 OldRuleLastId() const { return FOldRuleLastId; }
    // NULL gives an empty text, and so does a code missing from the table, through QHash::value.
    QString Of(const QVariant &aCode) const { return aCode.isNull() ? QString() : FById.value(aCode.toLongLong()); }
    // The numbers of the texts holding aNeedle, case folded as Qt folds any script.
    QStringList Holding(const QString &aNeedle) const
    {
        // Scans every text in memory. The codes it returns are numbers, so they can be written
        // straight into SQL.
        const QString needle = aNeedle.toCaseFolded();
        QStringList codes;
        for (auto it = FById.cbegin(); it != FById.cend(); ++it)
            if (it.value().toCaseFolded().contains(needle))
                codes << QString::number(it.key());
        return codes;
    }

private:
    QHash<qint64, QString> FById;
    qint64 FOldRuleLastId = 0;
};

// The filter as a WHERE clause over the received rows aliased r, and its values.
struct TWhere {
    QString Sql;
    QVariantList Values;
};

// A filter text absent from texts gives NULL, and the comparison then matches no row.
const QString kCodeOf = QStringLiteral("(SELECT id FROM texts WHERE text = ?)");

// Only an alarm's first received row: a repeat of its GUID is the same alarm.
TWhere ReceivedWhere(const THistoryFilter &aFilter, const TTexts &aTexts, qint64 aFromMs, qint64 aToMs)
{
    // The window is inclusive at both ends. Values are bound by position in the order they are
    // appended, so each ? added to Sql must be matched by one value in Values.
    TWhere where{QStringLiteral("r.kind = 0 AND r.station_ms BETWEEN ? AND ? AND ") +
                     FirstReceivedSql(aTexts.OldRuleLastId()),
                 {aFromMs, aToMs}};
    if (!aFilter.Bed.isEmpty()) {
        where.Sql += QStringLiteral(" AND r.bed = ") + kCodeOf;
        where.Values << aFilter.Bed;
    }
    if (!aFilter.Severity.isEmpty()) {
        where.Sql += QStringLiteral(" AND r.severity = ") + kCodeOf;
        where.Values << aFilter.Severity;
    }
    if (!aFilter.Text.isEmpty()) {
        const QStringList codes = aTexts.Holding(aFilter.Text);
        // When no text holds the needle, IN (NULL) matches nothing. Example: texts 3 and 9 hold
        // it, so each of the five columns gets " IN (3,9)".
        const QString in = QStringLiteral(" IN (%1)").arg(codes.isEmpty() ? QStringLiteral("NULL") : codes.join(u','));
        where.Sql +=
            QStringLiteral(" AND (r.description%1 OR r.parameter%1 OR r.value%1 OR r.device%1 OR r.bed%1)").arg(in);
    }
    return where;
}

bool Run(QSqlQuery &aQuery, const QString &aSql, const QVariantList &aValues, QString &aError)
{
    // Values are bound by position, so the order of aValues must follow the ? marks in aSql.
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

// The id of an alarm's first row of the kinds aKinds ("= 5", "IN (6, 7)"):
// joined by id, one look in the GUID index per alarm rather than one per column.
QString FirstRowOf(const QString &aKinds)
{
    // Unlike FirstAfter in JournalLives, this does not require the row to come after r.
    return QStringLiteral("(SELECT MIN(x.id) FROM entries x WHERE x.guid = r.guid AND x.kind %1)").arg(aKinds);
}

const QString kInCharge = QStringLiteral("= %1").arg(JournalKindCode(TJournalKind::TakenInCharge));
const QString kEnded = QStringLiteral("IN (%1, %2)")
                           .arg(JournalKindCode(TJournalKind::AlarmClosed))
                           .arg(JournalKindCode(TJournalKind::AlarmPushedOut));
} // namespace

std::optional<qint64> TAlarmHistoryRow::SecondsToInCharge() const
{
    if (!InChargeAt.isValid() || !Received.isValid())
        return std::nullopt;
    // Seconds from reception to taking in charge; nullopt when either time is missing.
    return Received.secsTo(InChargeAt);
}

std::vector<TAlarmHistoryRow> QueryAlarmHistory(QSqlDatabase &aDb, const THistoryFilter &aFilter, QString &aError)
{
    std::vector<TAlarmHistoryRow> rows;
    TTexts texts;
    if (!texts.Load(aDb, aError))
        return rows;
    const TWhere where = ReceivedWhere(aFilter, texts, FromMs(aFilter), ToMs(aFilter));
    // The LIMIT ? comes last, so the limit is appended after the WHERE values in the Run call.
    // Rows come newest first, with ties broken by id, and each GUID text is looked up per row.
    const QString sql =
        QStringLiteral(
            "SELECT (SELECT guid FROM guids WHERE id = r.guid), r.station_ms, r.server_time, r.bed, r.device,"
            " r.parameter, r.value, r.severity, r.description, r.destination, t.actor, t.station_ms,"
            " c.station_ms, c.detail, c.kind FROM entries r LEFT JOIN entries t ON t.id = %1"
            " LEFT JOIN entries c ON c.id = %2 WHERE %3 ORDER BY r.station_ms DESC, r.id DESC LIMIT ?")
            .arg(FirstRowOf(kInCharge), FirstRowOf(kEnded), where.Sql);
    QSqlQuery q(aDb);
    if (!Run(q, sql, where.Values + QVariantList{aFilter.Limit}, aError))
        return rows;
    while (q.next()) {
        TAlarmHistoryRow row;
        row.Guid = q.value(0).toString();
        row.Received = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong());
        row.ServerTime = q.value(2).toString();
        row.Bed = texts.Of(q.value(3));
        row.Device = texts.Of(q.value(4));
        row.Parameter = texts.Of(q.value(5));
        row.Value = texts.Of(q.value(6));
        row.Severity = texts.Of(q.value(7));
        row.Description = texts.Of(q.value(8));
        row.Destination = texts.Of(q.value(9));
        row.InChargeBy = texts.Of(q.value(10));
        row.InChargeAt = TimeOrInvalid(q.value(11));
        row.ClosedAt = TimeOrInvalid(q.value(12));
        // A push-out shows a fixed text. Otherwise the closing row's detail text is shown, which
        // is empty when the alarm never ended because c's columns are NULL.
        row.ClosedHow = !q.value(14).isNull() && q.value(14).toInt() == JournalKindCode(TJournalKind::AlarmPushedOut)
                            ? QStringLiteral("pushed out")
                            : texts.Of(q.value(13));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TJournalRow> QueryAlarmTimeline(QSqlDatabase &aDb, const QString &aGuid, QString &aError)
{
    QSqlQuery q(aDb);
    std::vector<TJournalRow> rows;
    // An unknown GUID makes the inner subquery NULL, so no rows come back. ORDER BY id gives the
    // order the rows were written.
    if (!Run(q,
             QStringLiteral("SELECT %1 FROM events WHERE id IN (SELECT id FROM entries WHERE guid = "
                            "(SELECT id FROM guids WHERE guid = ?)) ORDER BY id")
                 .arg(QLatin1String(kJournalRowColumns)),
             {aGuid},
             aError))
        return rows;
    while (q.next())
        rows.push_back(ReadJournalRow(q));
    return rows;
}

namespace {
// Alarms and answers gathered from the summaries and from the rows of part
// hours; the statistics are made from it at the end.
struct TAlarmTally {
    // The key is the Julian day, bed text and severity text. std::map makes FillStatistics emit
    // counts in that order.
    std::map<std::tuple<qint64, QString, QString>, int> ByDayBedSeverity;
    std::map<qint64, int> ByHour; // whole hours since the epoch
    // Maps each bed to a histogram of seconds to taking in charge and the number of alarms for
    // each, which the percentiles read.
    std::map<QString, std::map<qint64, qint64>> SecondsByBed;
};

// Beds and severities come as texts from the summaries, as numbers from the rows.
bool AddTally(QSqlDatabase &aDb, const QString &aCountSql, const QString &aAnswerSql, const QVariantList &aValues,
              const TTexts *aNumbered, TAlarmTally &aTally, QString &aError)
{
    // With aNumbered the columns are codes and get translated; without it they are taken as texts
    // already.
    auto text = [aNumbered](const QVariant &aValue) { return aNumbered ? aNumbered->Of(aValue) : aValue.toString(); };
    QSqlQuery q(aDb);
    if (!Run(q, aCountSql, aValues, aError))
        return false;
    while (q.next()) {
        // The count query's columns are day, hour, bed, severity and count. Both sources add into
        // the same maps, so a bed found in the summaries and in the rows gets one total.
        const int count = q.value(4).toInt();
        aTally.ByDayBedSeverity[{q.value(0).toLongLong(), text(q.value(2)), text(q.value(3))}] += count;
        aTally.ByHour[q.value(1).toLongLong()] += count;
    }
    if (!Run(q, aAnswerSql, aValues, aError))
        return false;
    while (q.next())
        if (!q.value(1).isNull()) // never taken in charge
            aTally.SecondsByBed[text(q.value(0))][q.value(1).toLongLong()] += q.value(2).toLongLong();
    return true;
}

// The received rows between aFromMs and aToMs, read one by one.
bool TallyRows(QSqlDatabase &aDb, const THistoryFilter &aFilter, const TTexts &aTexts, qint64 aFromMs, qint64 aToMs,
               TAlarmTally &aTally, QString &aError)
{
    const TWhere where = ReceivedWhere(aFilter, aTexts, aFromMs, aToMs);
    // The hour is station_ms / kJournalHourMs rounded down, the same unit as ByHour.
    return AddTally(
        aDb,
        QStringLiteral("SELECT r.day, r.station_ms / %1, r.bed, r.severity, COUNT(*) FROM entries r "
                       "WHERE %2 GROUP BY 1, 2, 3, 4")
            .arg(kJournalHourMs)
            .arg(where.Sql),
        // Grouped directly: filtering the seconds in an outer query would
        // work the subquery out again for each use.
        QStringLiteral("SELECT r.bed, %1, COUNT(*) FROM entries r WHERE %2 AND r.guid IS NOT NULL GROUP BY 1, 2")
            .arg(SecondsToInChargeSql(), where.Sql),
        where.Values,
        &aTexts,
        aTally,
        aError);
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
    return AddTally(
        aDb,
        QStringLiteral("SELECT day, hour, bed, severity, alarms FROM alarm_hours WHERE %1").arg(where),
        QStringLiteral("SELECT bed, seconds, SUM(answers) FROM answer_hours WHERE %1 GROUP BY 1, 2").arg(where),
        values,
        nullptr,
        aTally,
        aError);
}

// Whole hours from the summaries, the part hours at either end from the rows;
// a text filter needs every row's texts.
bool TallyAlarms(QSqlDatabase &aDb, const THistoryFilter &aFilter, TAlarmTally &aTally, QString &aError)
{
    TTexts texts;
    if (!texts.Load(aDb, aError))
        return false;
    const qint64 from = FromMs(aFilter);
    const qint64 to = ToMs(aFilter);
    // firstHour rounds from up to an hour boundary, and endHour counts the hours that end within
    // to. Example, with H for kJournalHourMs: from = 1.5H and to = 3.5H − 1 give firstHour 2 and
    // endHour 3. Hour 2 then comes from the summaries, and [1.5H, 2H − 1] and [3H, 3.5H − 1] come
    // from the rows.
    const qint64 firstHour = (from + kJournalHourMs - 1) / kJournalHourMs;
    // An open end avoids to + 1 overflowing. The summaries then run to the last representable hour
    // and no tail is read from the rows.
    const qint64 endHour = to == kNoLimit ? kNoLimit / kJournalHourMs : (to + 1) / kJournalHourMs;
    // A text filter needs each row's texts, which the summaries lack, and a window with no whole
    // hour is read entirely from rows.
    if (!aFilter.Text.isEmpty() || firstHour >= endHour)
        return TallyRows(aDb, aFilter, texts, from, to, aTally, aError);
    const qint64 wholeFrom = firstHour * kJournalHourMs;
    const qint64 wholeTo = endHour * kJournalHourMs;
    // The head part is skipped when from falls on an hour boundary. The tail is skipped when to is
    // open or ends just before wholeTo.
    return (from >= wholeFrom || TallyRows(aDb, aFilter, texts, from, wholeFrom - 1, aTally, aError)) &&
           (to == kNoLimit || to < wholeTo || TallyRows(aDb, aFilter, texts, wholeTo, to, aTally, aError)) &&
           TallySummary(aDb, aFilter, firstHour, endHour, aTally, aError);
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
        // The clamp keeps the index within 0..23.
        aStats.AlarmsByHour[std::size_t(std::clamp(local, 0, 23))] += count;
    }
    std::map<qint64, qint64> all;
    for (const auto &[bed, seconds] : aTally.SecondsByBed)
        for (const auto &[value, count] : seconds)
            all[value] += count;
    // The overall percentiles come from all beds' histograms merged.
    aStats.MedianSecondsToInCharge = PercentileOfCounts(all, 0.5);
    aStats.P90SecondsToInCharge = PercentileOfCounts(all, 0.9);
    for (const auto &[bed, alarms] : perBed) {
        const auto seconds = aTally.SecondsByBed.find(bed);
        // A bed with alarms but no answered delay gets an empty histogram. Only beds that have
        // counts are listed.
        const std::map<qint64, qint64> none;
        const auto &delays = seconds == aTally.SecondsByBed.end() ? none : seconds->second;
        aStats.Beds.push_back(
            TBedResponse{bed, alarms, PercentileOfCounts(delays, 0.5), PercentileOfCounts(delays, 0.9)});
    }
    // stable_sort keeps the bed-name order from perBed among beds with equal totals.
    std::stable_sort(aStats.Beds.begin(), aStats.Beds.end(), [](const TBedResponse &a, const TBedResponse &b) {
        return a.Alarms > b.Alarms;
    });
}

// A call shown on several tiles is one call: counted once per GUID.
bool CallsAndConnection(QSqlDatabase &aDb, const THistoryFilter &aFilter, TJournalStatistics &aStats, QString &aError)
{
    const qint64 from = FromMs(aFilter);
    // Caps the window at the present, so time after now never enters the counts.
    const qint64 to = std::min(ToMs(aFilter), QDateTime::currentMSecsSinceEpoch());
    QSqlQuery q(aDb);
    // A help row without a GUID counts on its own through its negated id. An empty first bound
    // value turns the bed filter off; otherwise the bed is matched through kCodeOf.
    if (!Run(q,
             QStringLiteral("SELECT %1, COUNT(DISTINCT COALESCE(guid, -id)) FROM entries WHERE kind >= 8 AND kind = %2 "
                            "AND station_ms BETWEEN ? AND ? AND (? = '' OR bed = %3) GROUP BY detail")
                 .arg(TextOfSql(QStringLiteral("detail")))
                 .arg(JournalKindCode(TJournalKind::HelpRaised))
                 .arg(kCodeOf),
             {from, to, QString(aFilter.Bed + QStringLiteral("")), aFilter.Bed},
             aError))
        return false;
    while (q.next()) {
        // Only the CodeBlue detail counts as code blue; any other detail counts as help-me.
        if (q.value(0).toString() == QLatin1String(JournalHelpKind::CodeBlue))
            aStats.CodeBlueCalls += q.value(1).toInt();
        else
            aStats.HelpMeCalls += q.value(1).toInt();
    }
    const int lost = JournalKindCode(TJournalKind::ConnectionLost);
    const int restored = JournalKindCode(TJournalKind::ConnectionRestored);
    if (!Run(q,
             QStringLiteral("SELECT %1, %2, COUNT(*) FROM entries WHERE kind >= 8 AND kind = %3 "
                            "AND station_ms BETWEEN ? AND ? AND (? = '' OR bed = %4) GROUP BY bed, detail")
                 .arg(TextOfSql(QStringLiteral("bed")), TextOfSql(QStringLiteral("detail")))
                 .arg(JournalKindCode(TJournalKind::AlarmEscalated))
                 .arg(kCodeOf),
             {from, to, QString(aFilter.Bed + QStringLiteral("")), aFilter.Bed},
             aError))
        return false;
    while (q.next()) {
        // The level is the word after the first space of "level N". Levels outside
        // EscalationsByLevel are dropped.
        const int level = q.value(1).toString().section(u' ', 1).toInt(); // "level N"
        const int count = q.value(2).toInt();
        if (level >= 1 && level <= int(aStats.EscalationsByLevel.size()))
            aStats.EscalationsByLevel[size_t(level - 1)] += count;
        // Adds only to beds already in aStats.Beds, so FillStatistics must run first. A bed with
        // escalations but no counted alarms is not listed.
        for (TBedResponse &bed : aStats.Beds)
            if (bed.Bed == q.value(0).toString())
                bed.Escalations += count;
    }
    // There is no bed filter here: connection time is station-wide. Start and shutdown rows are
    // treated as run edges.
    if (!Run(q,
             QStringLiteral("SELECT station_ms, kind FROM entries WHERE kind >= 8 AND kind IN (%1, %2, %3, %4) "
                            "AND station_ms BETWEEN ? AND ? ORDER BY station_ms, id")
                 .arg(lost)
                 .arg(restored)
                 .arg(JournalKindCode(TJournalKind::StationStarted))
                 .arg(JournalKindCode(TJournalKind::ShutDown)),
             {from, to},
             aError))
        return false;
    std::vector<TConnectionMark> marks;
    while (q.next()) {
        const int kind = q.value(1).toInt();
        marks.push_back({q.value(0).toLongLong(),
                         kind == lost       ? TConnectionMark::Lost
                         : kind == restored ? TConnectionMark::Restored
                                            : TConnectionMark::RunEdge});
    }
    // Converts milliseconds to minutes.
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
    // The result is not checked. On failure aError is set and stats keeps what was already
    // gathered.
    CallsAndConnection(aDb, aFilter, stats, aError);
    return stats;
}

bool WithJournalReader(const QString &aPath, const std::function<void(QSqlDatabase &)> &aWork, QString &aError)
{
    static QAtomicInteger<int> counter;
    // Each call gets its own connection name from an atomic counter, so calls on different threads
    // do not clash.
    const QString name = QStringLiteral("halvora-journal-reader-%1").arg(counter.fetchAndAddRelaxed(1));
    // Checked first because SQLite creates a missing file on open.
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
        // A file of an older version is brought up first (its rows keep the rule they were hashed by).
        if (opened && EnsureJournalSchema(db, aError) == TSchemaOutcome::Failed)
            opened = false;
        else if (opened)
            aWork(db);
        else if (aError.isEmpty())
            aError = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // True means aWork ran; false comes with aError.
    return opened;
}
