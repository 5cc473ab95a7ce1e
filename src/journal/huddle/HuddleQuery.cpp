#include "journal/huddle/HuddleQuery.h"

#include "journal/JournalEvent.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

namespace {
int Code(TJournalKind aKind) { return JournalKindCode(aKind); }

// One row per alarm, its first reception only (a repeat of its GUID is the
// same alarm). The lookups by GUID are worked out once per alarm
// (MATERIALIZED), then its bed's sound is looked for while it waited: from
// its reception to its first taking in charge or end, a day at most.
QString FactsSql()
{
    return QStringLiteral(
               "WITH a AS MATERIALIZED (SELECT r.station_ms AS ms, r.bed AS bed, r.parameter AS parameter,"
               " r.severity AS severity,"
               " (SELECT x.station_ms FROM entries x WHERE x.guid = r.guid AND x.kind = %1 ORDER BY x.id LIMIT 1)"
               "  AS taken,"
               " c.station_ms AS ended, c.kind = %2 AND c.detail = (SELECT id FROM texts WHERE text = ?) AS by_server,"
               " (SELECT COUNT(*) FROM entries x WHERE x.guid = r.guid AND x.kind = %3) AS escalations"
               " FROM entries r LEFT JOIN entries c ON c.id = (SELECT MIN(x.id) FROM entries x WHERE x.guid = r.guid"
               "  AND x.kind IN (%2, %4))"
               " WHERE r.kind = 0 AND r.station_ms BETWEEN ? AND ? AND (r.id > ? OR NOT EXISTS (SELECT 1 FROM entries p"
               "  WHERE p.guid = r.guid AND p.kind = 0 AND p.id < r.id)))"
               " SELECT ms, bed, parameter, severity, taken, ended, by_server, escalations,"
               " EXISTS (SELECT 1 FROM entries s WHERE s.kind = %5 AND s.bed = a.bed AND s.station_ms BETWEEN a.ms"
               "  AND COALESCE(MIN(taken, ended), taken, ended, a.ms + 86400000))"
               " FROM a ORDER BY ms")
        .arg(Code(TJournalKind::TakenInCharge))
        .arg(Code(TJournalKind::AlarmClosed))
        .arg(Code(TJournalKind::AlarmEscalated))
        .arg(Code(TJournalKind::AlarmPushedOut))
        .arg(Code(TJournalKind::SoundStarted));
}

// The texts rows number, looked up once each: beds, parameters and severities are few.
class TTextCache {
public:
    explicit TTextCache(QSqlDatabase &aDb) : FQuery(aDb)
    {
        FQuery.prepare(QStringLiteral("SELECT text FROM texts WHERE id = ?"));
    }
    QString Of(const QVariant &aCode)
    {
        if (aCode.isNull())
            return {};
        const qint64 code = aCode.toLongLong();
        auto found = FTexts.constFind(code);
        if (found != FTexts.cend())
            return *found;
        FQuery.bindValue(0, code);
        const QString text = FQuery.exec() && FQuery.next() ? FQuery.value(0).toString() : QString();
        FTexts.insert(code, text);
        return text;
    }

private:
    QSqlQuery FQuery;
    QHash<qint64, QString> FTexts;
};

qint64 OldRuleLastId(QSqlDatabase &aDb)
{
    QSqlQuery q(aDb);
    return q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'old_rule_last_id'")) && q.next()
               ? q.value(0).toLongLong()
               : 0;
}

std::optional<qint64> After(const QVariant &aMs, qint64 aFrom)
{
    return aMs.isNull() ? std::nullopt : std::optional(aMs.toLongLong() - aFrom);
}
} // namespace

std::vector<TAlarmFacts> QueryAlarmFacts(QSqlDatabase &aDb, const QDateTime &aFrom, const QDateTime &aTo,
                                         QString &aError)
{
    std::vector<TAlarmFacts> facts;
    QSqlQuery q(aDb);
    q.setForwardOnly(true);
    q.prepare(FactsSql());
    const QVariantList values{QLatin1String(JournalClosedBy::Server), aFrom.toMSecsSinceEpoch(),
                              aTo.toMSecsSinceEpoch(), OldRuleLastId(aDb)};
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        aError = q.lastError().text();
        return facts;
    }
    TTextCache texts(aDb);
    while (q.next()) {
        TAlarmFacts alarm;
        alarm.ReceivedMs = q.value(0).toLongLong();
        alarm.Bed = texts.Of(q.value(1));
        alarm.Parameter = texts.Of(q.value(2));
        alarm.Severity = texts.Of(q.value(3));
        alarm.InChargeAfterMs = After(q.value(4), alarm.ReceivedMs);
        const auto ended = After(q.value(5), alarm.ReceivedMs);
        if (q.value(6).toBool() && (!alarm.InChargeAfterMs || (ended && *alarm.InChargeAfterMs > *ended)))
            alarm.EndedByItselfAfterMs = ended;
        alarm.Escalations = q.value(7).toInt();
        alarm.Audible = q.value(8).toBool();
        facts.push_back(std::move(alarm));
    }
    return facts;
}

THuddleRequest LastDayRequest(const QDateTime &aNow, const QString &aShiftSetting)
{
    return THuddleRequest{aNow.addDays(-1), aNow, ShiftStartsOrDefault(aShiftSetting), QTimeZone::systemTimeZone()};
}

THuddleFigures QueryHuddle(QSqlDatabase &aDb, const THuddleRequest &aRequest, QString &aError)
{
    const std::vector<TAlarmFacts> facts = QueryAlarmFacts(aDb, aRequest.From, aRequest.To, aError);
    return HuddleFigures(facts, aRequest.From, aRequest.To, aRequest.ShiftStarts, aRequest.Zone);
}

QFuture<TJournalAnswer<THuddleFigures>> AskHuddle(const TJournalSource &aSource, const THuddleRequest &aRequest)
{
    return QtConcurrent::run([path = aSource.Path(), aRequest] {
        TJournalAnswer<THuddleFigures> answer;
        WithJournalReader(
            path, [&](QSqlDatabase &aDb) { answer.Value = QueryHuddle(aDb, aRequest, answer.Error); }, answer.Error);
        return answer;
    });
}
