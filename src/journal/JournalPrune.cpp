/*
 * Removes the journal's oldest days under retention while keeping the hash chain checkable.
 * PruneJournal refuses to act when the clock is more than a day ahead of the newest row. It then
 * verifies every row to be removed against the stored chain start. In one transaction it deletes
 * those rows, trims the hourly summaries, alarm lives and unused GUIDs, stores the hash and id of
 * the last removed row as the new anchor, and appends a JournalPruned row. aHead is replaced only
 * once the commit succeeds.
 */
#include "journal/JournalChainAccess.h"
#include "journal/JournalLives.h"
#include "journal/JournalRetention.h"
#include "journal/JournalSummary.h"

namespace {
constexpr qint64 kDayMs = 86400000;

std::optional<qint64> ScalarOf(QSqlQuery &aQuery, QSqlError &aError)
{
    if (!aQuery.exec()) {
        aError = aQuery.lastError();
        return std::nullopt;
    }
    // A query that yields no row gives 0, which the callers below read as no id.
    return aQuery.next() ? aQuery.value(0).toLongLong() : 0;
}

QString DayText(qint64 aDay)
{
    return QDate::fromJulianDay(aDay).toString(Qt::ISODate);
}
} // namespace

TPruneResult PruneJournal(QSqlDatabase &aDb, TChainHead &aHead, const QDateTime &aNow, int aDays)
{
    TPruneResult result;
    auto failed = [&](const QSqlError &aError) {
        result.Outcome = TPruneOutcome::Failed;
        result.Error = aError;
        return result;
    };
    auto firstDay = FirstJournalDayKept(aNow.date(), aDays);
    // There is nothing to do when no first kept day comes back or no row has ever been written;
    // the result keeps its default outcome.
    if (!firstDay || aHead.LastStationMs == 0)
        return result;
    // Example: the newest row is two days before now, so ahead is 172800000, which is more than
    // kDayMs, and the text says 2 days. Otherwise a clock set forward would make recent days look
    // old and remove them.
    const qint64 ahead = aNow.toMSecsSinceEpoch() - aHead.LastStationMs;
    if (ahead > kDayMs) {
        result.Outcome = TPruneOutcome::ClockAhead;
        result.Text = QStringLiteral("old days not removed: the clock (%1) is %2 days past the newest row (%3)")
                          .arg(aNow.toString(Qt::ISODate))
                          .arg(ahead / kDayMs)
                          .arg(QDateTime::fromMSecsSinceEpoch(aHead.LastStationMs).toString(Qt::ISODate));
        return result;
    }
    QSqlError error;
    QSqlQuery q(aDb);
    q.prepare(QStringLiteral("SELECT day FROM entries ORDER BY id DESC LIMIT 1"));
    const auto newestDay = ScalarOf(q, error);
    if (!newestDay)
        return failed(error);
    firstDay = std::min(*firstDay, *newestDay); // the newest day holding rows stays
    // Rows go up to the first row of a kept day, read from the start, so the
    // chain stays whole even when the clock once went back across midnight.
    q.prepare(QStringLiteral("SELECT id FROM entries WHERE day >= ? ORDER BY id LIMIT 1"));
    q.addBindValue(*firstDay);
    // With no row on a kept day this is 0, and the count below of ids under 0 finds none, so
    // nothing is removed.
    const auto firstKept = ScalarOf(q, error);
    q.prepare(QStringLiteral("SELECT COALESCE(MIN(id), 0), COUNT(*) FROM (SELECT id FROM entries WHERE id < ?)"));
    q.addBindValue(firstKept.value_or(0));
    // The short circuit skips exec when firstKept failed, so error holds that failure and is
    // reported first.
    if (!firstKept || !q.exec() || !q.next())
        return failed(error.isValid() ? error : q.lastError());
    const qint64 firstRemoved = q.value(0).toLongLong();
    const qint64 removed = q.value(1).toLongLong();
    if (removed == 0)
        return result;
    // What goes must verify first: a row made to look old must not take the evidence with it.
    const auto start = ReadChainStart(aDb, error);
    if (!start)
        return failed(error);
    // Walks from the stored anchor up to firstKept. The last verified id must be exactly firstKept
    // - 1, so a walk that stops early or skips rows counts as broken.
    TChainVerifier walk(start->Anchor, start->AnchorId, start->OldRuleLastId);
    if (!WalkJournalRows(aDb, walk, *firstKept, error))
        return failed(error);
    if (const auto broken = walk.Finish(std::nullopt, {}); broken || walk.LastId() != *firstKept - 1) {
        result.Outcome = TPruneOutcome::ChainBroken;
        result.Text =
            QStringLiteral("old days not removed: %1")
                .arg(broken ? broken->Reason : QStringLiteral("the rows before %1 do not verify").arg(*firstKept));
        return result;
    }
    q.prepare(QStringLiteral("SELECT MIN(day), MAX(day) FROM (SELECT day FROM entries WHERE id < ?)"));
    q.addBindValue(*firstKept);
    if (!q.exec() || !q.next())
        return failed(q.lastError());
    const QString days = DayText(q.value(0).toLongLong()) + QStringLiteral("..") + DayText(q.value(1).toLongLong());
    if (!aDb.transaction())
        return failed(aDb.lastError());
    // head is a working copy; aHead changes only after the commit.
    TChainHead head = aHead;
    TJournalEvent pruned = JournalEvent(TJournalKind::JournalPruned, aNow);
    pruned.Detail = QStringLiteral("rows %1..%2, days %3, last hash %4")
                        .arg(firstRemoved)
                        .arg(walk.LastId())
                        .arg(days, QString::fromLatin1(walk.LastHash().toHex()));
    QSqlQuery meta(aDb);
    q.prepare(QStringLiteral("DELETE FROM entries WHERE id < ?"));
    q.addBindValue(*firstKept);
    const bool done =
        q.exec() && PruneJournalSummary(q, *firstDay) && PruneAlarmLives(q, *firstKept) &&
        q.exec(QStringLiteral("DELETE FROM guids WHERE id NOT IN (SELECT guid FROM entries WHERE guid IS NOT NULL)")) &&
        WriteJournalMeta(meta, kAnchorKey, walk.LastHash()) && WriteJournalMeta(meta, kAnchorIdKey, walk.LastId());
    // Codes is reached through a pointer, so the copy shares it with aHead. It is cleared because
    // the guids table just lost rows, and cleared again after a rollback so that nothing cached
    // inside the undone transaction survives.
    head.Codes->Clear();
    if (!done || !InsertJournalRows(aDb, head, {pruned}, error) || !aDb.commit()) {
        // The first recorded error wins, checked in this order: the chain helpers, q, meta, then
        // the database.
        const QSqlError cause = error.isValid()              ? error
                                : q.lastError().isValid()    ? q.lastError()
                                : meta.lastError().isValid() ? meta.lastError()
                                                             : aDb.lastError();
        aDb.rollback();
        head.Codes->Clear();
        return failed(cause);
    }
    aHead = head;
    result.Outcome = TPruneOutcome::Pruned;
    result.Removed = removed;
    // Reuses the detail written into the JournalPruned row.
    result.Text = QStringLiteral("removed %1").arg(pruned.Detail);
    return result;
}
