/*
 * Reads the alarm facts of a period from the journal and turns them into huddle figures.
 * QueryAlarmFacts scans alarm_lives once in time order and resolves bed, parameter and severity
 * codes through a per-call TTextCache. It gives times as offsets from each alarm's receipt.
 * QueryHuddle passes those facts to HuddleFigures with the request's shifts and zone. AskHuddle
 * runs the same work on a pool thread through WithJournalReader.
 */
#include "journal/huddle/HuddleQuery.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The journal keeps each alarm's life in one row (JournalLives): a month is one scan.
const QString kFactsSql =
    QStringLiteral("SELECT received_ms, bed, parameter, severity, taken_ms, ended_ms, by_server, escalations, heard"
                   " FROM alarm_lives WHERE received_ms BETWEEN ? AND ? ORDER BY received_ms");

// The texts rows number, looked up once each: beds, parameters and severities are few.
class TTextCache {
public:
    explicit TTextCache(QSqlDatabase &aDb) : FQuery(aDb)
    {
        // Prepared once and only rebound per lookup, so each distinct code costs one query for the
        // whole scan.
        FQuery.prepare(QStringLiteral("SELECT text FROM texts WHERE id = ?"));
    }
    QString Of(const QVariant &aCode)
    {
        // A NULL code gives an empty text and is not cached.
        if (aCode.isNull())
            return {};
        const qint64 code = aCode.toLongLong();
        // A code whose lookup fails or finds no row is cached as an empty string too, so it is not
        // queried again.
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

// Offset in ms from aFrom, e.g. taken_ms 4000 with received_ms 1000 gives 3000; a NULL time gives
// no value.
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
    // Rows are read once in order, so the result need not be kept for scrolling back.
    q.setForwardOnly(true);
    q.prepare(kFactsSql);
    q.bindValue(0, aFrom.toMSecsSinceEpoch());
    q.bindValue(1, aTo.toMSecsSinceEpoch());
    // On failure the facts are empty and aError holds the driver's text; on success aError is left
    // as it was.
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
        // Counted as ended by itself only when the server ended it and it was never taken in
        // charge, or was taken after it ended: taken at 9000 ms and ended at 5000 ms gives 5000.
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
    // From is one calendar day before aNow in aNow's own time; an unreadable setting falls back to
    // the default shifts.
    return THuddleRequest{aNow.addDays(-1), aNow, ShiftStartsOrDefault(aShiftSetting), QTimeZone::systemTimeZone()};
}

THuddleFigures QueryHuddle(QSqlDatabase &aDb, const THuddleRequest &aRequest, QString &aError)
{
    // A failed query still yields figures, made from no facts, with aError set.
    const std::vector<TAlarmFacts> facts = QueryAlarmFacts(aDb, aRequest.From, aRequest.To, aError);
    return HuddleFigures(facts, aRequest.From, aRequest.To, aRequest.ShiftStarts, aRequest.Zone);
}

QFuture<TJournalAnswer<THuddleFigures>> AskHuddle(const TJournalSource &aSource, const THuddleRequest &aRequest)
{
    // The path and a copy of the request are captured by value, so nothing of the caller's is
    // touched on the pool thread.
    return QtConcurrent::run([path = aSource.Path(), aRequest] {
        TJournalAnswer<THuddleFigures> answer;
        WithJournalReader(
            path, [&](QSqlDatabase &aDb) { answer.Value = QueryHuddle(aDb, aRequest, answer.Error); }, answer.Error);
        return answer;
    });
}
