#include "journal/JournalStore.h"

#include "journal/JournalRetention.h"
#include "journal/JournalSummary.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

const char *const kJournalRowColumns = "id, station_ms, day, kind, server_time, bed, device, parameter, value, "
                                       "severity, description, guid, destination, actor, detail, hash";

namespace {
const QString kAnchorKey = QStringLiteral("anchor_hash");
const QString kAnchorIdKey = QStringLiteral("anchor_id");
const QString kHeadIdKey = QStringLiteral("head_id");
const QString kHeadHashKey = QStringLiteral("head_hash");
const QString kOldRuleKey = QStringLiteral("old_rule_last_id");
const QString kOldAnchorKey = QStringLiteral("old_anchor_id");
const QString kJournalIdKey = QStringLiteral("journal_id");
constexpr qint64 kDayMs = 86400000;

std::optional<QVariant> ReadMeta(QSqlDatabase &aDb, const QString &aKey, QSqlError &aError)
{
    QSqlQuery q(aDb);
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(aKey);
    if (!q.exec()) {
        aError = q.lastError();
        return std::nullopt;
    }
    return q.next() ? q.value(0) : QVariant();
}

bool WriteMeta(QSqlQuery &aQuery, const QString &aKey, const QVariant &aValue)
{
    aQuery.prepare(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)"));
    aQuery.addBindValue(aKey);
    aQuery.addBindValue(aValue);
    return aQuery.exec();
}

QByteArray AnchorOrOrigin(const QVariant &aAnchor)
{
    return aAnchor.isNull() ? JournalChainOrigin() : aAnchor.toByteArray();
}

QVariant Number(qint64 aCode) { return aCode == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(aCode); }

bool Fail(QSqlDatabase &aDb, const QSqlError &aCause, QSqlError &aError)
{
    aError = aCause;
    aDb.rollback();
    return false;
}

// The rows' walk from the anchor, as verify and prune read them.
struct TChainStart {
    QByteArray Anchor;
    qint64 AnchorId = 0;
    qint64 OldRuleLastId = 0;
};

std::optional<TChainStart> ReadChainStart(QSqlDatabase &aDb, QSqlError &aError)
{
    const auto anchor = ReadMeta(aDb, kAnchorKey, aError);
    const auto anchorId = ReadMeta(aDb, kAnchorIdKey, aError);
    const auto oldRule = ReadMeta(aDb, kOldRuleKey, aError);
    if (!anchor || !anchorId || !oldRule)
        return std::nullopt;
    return TChainStart{AnchorOrOrigin(*anchor), anchorId->toLongLong(), oldRule->toLongLong()};
}

// Feeds the rows with ids below aEndId (0: all) to aVerifier.
bool WalkRows(QSqlDatabase &aDb, TChainVerifier &aVerifier, qint64 aEndId, QSqlError &aError)
{
    QSqlQuery q(aDb);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM events WHERE id < ? ORDER BY id").arg(QLatin1String(kJournalRowColumns)));
    q.addBindValue(aEndId > 0 ? aEndId : std::numeric_limits<qint64>::max());
    if (!q.exec()) {
        aError = q.lastError();
        return false;
    }
    while (q.next() && aVerifier.Feed(ReadJournalRow(q))) {
    }
    return true;
}

// Inserts the events after aHead inside the caller's transaction.
bool InsertRows(QSqlDatabase &aDb, TChainHead &aHead, const std::vector<TJournalEvent> &aEvents, QSqlError &aError)
{
    using TTable = TJournalCodes::TTable;
    QSqlQuery q(aDb);
    QSqlQuery seen(aDb);
    TJournalSummaryWriter summary(aDb);
    if (!q.prepare(QStringLiteral("INSERT INTO entries(id, station_ms, day, kind, guid, bed, severity, device, parameter,"
                                  " value, description, destination, actor, detail, server_time, hash)"
                                  " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        || !seen.prepare(QStringLiteral("SELECT 1 FROM entries WHERE guid = ? AND kind = 0 LIMIT 1"))) {
        aError = q.lastError().isValid() ? q.lastError() : seen.lastError();
        return false;
    }
    for (const TJournalEvent &given : aEvents) {
        TJournalEvent event = given;
        const auto guid = aHead.Codes->Code(aDb, TTable::Guids, event.Guid, aError);
        if (!guid)
            return false;
        if (event.Kind == TJournalKind::AlarmReceived && guid->Number != 0 && !guid->New) {
            seen.bindValue(0, guid->Number);
            if (!seen.exec()) {
                aError = seen.lastError();
                return false;
            }
            if (seen.next())
                event.Kind = TJournalKind::AlarmListedAgain;
            seen.finish();
        }
        QVariantList codes;
        for (const QString *text : {&event.Bed, &event.Severity, &event.Device, &event.Parameter, &event.Value,
                                    &event.Description, &event.Destination, &event.Actor, &event.Detail}) {
            const auto code = aHead.Codes->Code(aDb, TTable::Texts, *text, aError);
            if (!code)
                return false;
            codes << Number(code->Number);
        }
        TJournalRow row{aHead.LastId + 1, JournalDay(event.StationTime), event, {}};
        const QByteArray full = JournalRowHash(aHead.LastHash, row);
        const qint64 ms = event.StationTime.toMSecsSinceEpoch();
        const QVariantList values = QVariantList{row.Id, ms, row.Day, JournalKindCode(event.Kind), Number(guid->Number)}
                                    + codes
                                    + QVariantList{event.ServerTime.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                                              : QVariant(event.ServerTime),
                                                   JournalRowCheck(full, TChainRule::Full)};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            aError = q.lastError();
            return false;
        }
        if (!summary.Add(row.Id, event, row.Day, guid->Number)) {
            aError = summary.LastError();
            return false;
        }
        aHead.LastId = row.Id;
        aHead.LastHash = full;
        aHead.LastStationMs = ms;
    }
    QSqlQuery meta(aDb);
    if (!WriteMeta(meta, kHeadIdKey, aHead.LastId) || !WriteMeta(meta, kHeadHashKey, aHead.LastHash)) {
        aError = meta.lastError();
        return false;
    }
    return true;
}

std::optional<qint64> ScalarOf(QSqlQuery &aQuery, QSqlError &aError)
{
    if (!aQuery.exec()) {
        aError = aQuery.lastError();
        return std::nullopt;
    }
    return aQuery.next() ? aQuery.value(0).toLongLong() : 0;
}

QString DayText(qint64 aDay) { return QDate::fromJulianDay(aDay).toString(Qt::ISODate); }
} // namespace

qint64 JournalDay(const QDateTime &aStationTime) { return aStationTime.toLocalTime().date().toJulianDay(); }

TJournalRow ReadJournalRow(const QSqlQuery &aQuery, int aFirstColumn)
{
    auto text = [&](int aColumn) { return aQuery.value(aFirstColumn + aColumn).toString(); };
    TJournalRow row;
    row.Id = aQuery.value(aFirstColumn).toLongLong();
    row.Event.StationTime = QDateTime::fromMSecsSinceEpoch(aQuery.value(aFirstColumn + 1).toLongLong());
    row.Day = aQuery.value(aFirstColumn + 2).toLongLong();
    row.Event.Kind = JournalKindFromName(text(3)).value_or(TJournalKind::JournalGap);
    row.Event.ServerTime = text(4);
    row.Event.Bed = text(5);
    row.Event.Device = text(6);
    row.Event.Parameter = text(7);
    row.Event.Value = text(8);
    row.Event.Severity = text(9);
    row.Event.Description = text(10);
    row.Event.Guid = text(11);
    row.Event.Destination = text(12);
    row.Event.Actor = text(13);
    row.Event.Detail = text(14);
    row.Hash = aQuery.value(aFirstColumn + 15).toByteArray();
    return row;
}

std::optional<TChainHead> ReadChainHead(QSqlDatabase &aDb, QSqlError &aError)
{
    QSqlQuery q(aDb);
    if (!q.exec(QStringLiteral("SELECT id, hash, station_ms FROM entries ORDER BY id DESC LIMIT 1"))) {
        aError = q.lastError();
        return std::nullopt;
    }
    const auto headId = ReadMeta(aDb, kHeadIdKey, aError);
    const auto headHash = ReadMeta(aDb, kHeadHashKey, aError);
    const auto anchor = ReadMeta(aDb, kAnchorKey, aError);
    if (!headId || !headHash || !anchor)
        return std::nullopt;
    if (!q.next()) // everything was pruned: ids go on after the last one written
        return TChainHead{headId->toLongLong(), AnchorOrOrigin(*anchor), 0};
    TChainHead head{q.value(0).toLongLong(), q.value(1).toByteArray(), q.value(2).toLongLong()};
    if (head.LastHash.size() == kFullHashBytes)
        return head;
    if (headId->toLongLong() == head.LastId) {
        head.LastHash = headHash->toByteArray();
        return head;
    }
    // The recorded head does not match the rows (verify will say so): go on
    // from the chain as the rows give it.
    const auto start = ReadChainStart(aDb, aError);
    if (!start)
        return std::nullopt;
    TChainVerifier walk(start->Anchor, start->AnchorId, start->OldRuleLastId);
    if (!WalkRows(aDb, walk, 0, aError))
        return std::nullopt;
    head.LastHash = walk.LastId() == head.LastId ? walk.LastHash() : headHash->toByteArray();
    return head;
}

bool AppendJournalRows(QSqlDatabase &aDb, TChainHead &aHead, const std::vector<TJournalEvent> &aEvents,
                       QSqlError &aError)
{
    if (!aDb.transaction()) {
        aError = aDb.lastError();
        return false;
    }
    TChainHead head = aHead;
    if (!InsertRows(aDb, head, aEvents, aError) || !aDb.commit()) {
        aHead.Codes->Rollback();
        return Fail(aDb, aError.isValid() ? aError : aDb.lastError(), aError);
    }
    aHead.Codes->Commit();
    aHead = head;
    return true;
}

TPruneResult PruneJournal(QSqlDatabase &aDb, TChainHead &aHead, const QDateTime &aNow, int aDays)
{
    TPruneResult result;
    auto failed = [&](const QSqlError &aError) {
        result.Outcome = TPruneOutcome::Failed;
        result.Error = aError;
        return result;
    };
    auto firstDay = FirstJournalDayKept(aNow.date(), aDays);
    if (!firstDay || aHead.LastStationMs == 0)
        return result;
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
    const auto firstKept = ScalarOf(q, error);
    q.prepare(QStringLiteral("SELECT COALESCE(MIN(id), 0), COUNT(*) FROM (SELECT id FROM entries WHERE id < ?)"));
    q.addBindValue(firstKept.value_or(0));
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
    TChainVerifier walk(start->Anchor, start->AnchorId, start->OldRuleLastId);
    if (!WalkRows(aDb, walk, *firstKept, error))
        return failed(error);
    if (const auto broken = walk.Finish(std::nullopt, {}); broken || walk.LastId() != *firstKept - 1) {
        result.Outcome = TPruneOutcome::ChainBroken;
        result.Text = QStringLiteral("old days not removed: %1")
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
        q.exec() && PruneJournalSummary(q, *firstDay)
        && q.exec(QStringLiteral("DELETE FROM guids WHERE id NOT IN (SELECT guid FROM entries WHERE guid IS NOT NULL)"))
        && WriteMeta(meta, kAnchorKey, walk.LastHash()) && WriteMeta(meta, kAnchorIdKey, walk.LastId());
    head.Codes->Clear();
    if (!done || !InsertRows(aDb, head, {pruned}, error) || !aDb.commit()) {
        const QSqlError cause = error.isValid() ? error
                                : q.lastError().isValid() ? q.lastError()
                                : meta.lastError().isValid() ? meta.lastError()
                                                             : aDb.lastError();
        aDb.rollback();
        head.Codes->Clear();
        return failed(cause);
    }
    aHead = head;
    result.Outcome = TPruneOutcome::Pruned;
    result.Removed = removed;
    result.Text = QStringLiteral("removed %1").arg(pruned.Detail);
    return result;
}

QString JournalId(QSqlDatabase &aDb)
{
    QSqlError error;
    const auto id = ReadMeta(aDb, kJournalIdKey, error);
    return id ? id->toString() : QString();
}

bool TJournalVerification::Whole() const
{
    return Error.isEmpty() && !Break && Problems.isEmpty()
           && std::none_of(Witnesses.begin(), Witnesses.end(), [](const TWitnessCheck &aCheck) {
                  return aCheck.What == TWitnessCheck::Differs || aCheck.What == TWitnessCheck::Missing;
              });
}

namespace {
// The anchor must be where the newest prune row says retention left it.
void CheckAnchor(QSqlDatabase &aDb, const TChainStart &aStart, const TChainVerifier &aWalk,
                 TJournalVerification &aResult)
{
    if (aStart.AnchorId == 0)
        return;
    static const QRegularExpression prune(QStringLiteral("rows (\\d+)\\.\\.(\\d+), days \\S+, last hash ([0-9a-f]{64})"));
    if (const auto &row = aWalk.LastPrune()) {
        const auto m = prune.match(row->Event.Detail);
        if (m.hasMatch() && m.captured(2).toLongLong() == aStart.AnchorId
            && QByteArray::fromHex(m.captured(3).toLatin1()) == aStart.Anchor)
            return;
        aResult.Problems << QStringLiteral("the chain starts after row %1, but the newest prune (row %2) left it "
                                           "after row %3 (rows removed and the start moved)")
                                .arg(aStart.AnchorId)
                                .arg(row->Id)
                                .arg(m.hasMatch() ? m.captured(2) : QStringLiteral("?"));
        return;
    }
    QSqlError error;
    const auto oldAnchor = ReadMeta(aDb, kOldAnchorKey, error);
    if (oldAnchor && !oldAnchor->isNull() && oldAnchor->toLongLong() == aStart.AnchorId) {
        aResult.Unchecked << QStringLiteral("rows up to %1 were removed by a version that wrote no prune row")
                                 .arg(aStart.AnchorId);
        return;
    }
    aResult.Problems << QStringLiteral("rows up to %1 are gone and no prune row says so (rows removed and the "
                                       "start moved)")
                            .arg(aStart.AnchorId);
}

void CheckSummaries(QSqlDatabase &aDb, TJournalVerification &aResult)
{
    const QStringList selects = JournalSummarySelects(QStringLiteral("1"));
    const char *const tables[] = {"alarm_hours", "answer_hours"};
    for (int i = 0; i < 2; ++i) {
        QSqlQuery q(aDb);
        const QString stored = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tables[i]));
        const QString rebuilt = QStringLiteral("SELECT * FROM (%1)").arg(selects[i]);
        if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM (%1 EXCEPT %2)) + (SELECT COUNT(*) FROM (%2 EXCEPT %1))")
                        .arg(stored, rebuilt))
            || !q.next()) {
            aResult.Error = q.lastError().text();
            return;
        }
        if (q.value(0).toLongLong() > 0)
            aResult.Problems << QStringLiteral("the statistics' table %1 does not match the rows (%2 entries differ)")
                                    .arg(QLatin1String(tables[i]))
                                    .arg(q.value(0).toLongLong());
    }
}

void CheckWitnesses(const QString &aJournalId, const TChainStart &aStart, const TChainVerifier &aWalk,
                    const std::vector<TJournalWitness> &aWitnesses, TJournalVerification &aResult)
{
    for (const TJournalWitness &witness : aWitnesses) {
        TWitnessCheck check{witness, TWitnessCheck::Holds, {}};
        const QString row = QStringLiteral("row %1").arg(witness.RowId);
        const auto remembered = aWalk.Remembered().find(witness.RowId);
        if (witness.JournalId != aJournalId) {
            check.What = TWitnessCheck::OtherJournal;
            check.Text = QStringLiteral("another journal (%1)").arg(witness.JournalId);
        } else if (witness.RowId == aStart.AnchorId && witness.RowId > 0) {
            const bool same = aStart.Anchor == witness.Hash;
            check.What = same ? TWitnessCheck::Holds : TWitnessCheck::Differs;
            check.Text = row + (same ? QStringLiteral(": holds (the last row removed by retention)")
                                     : QStringLiteral(": differs from the last row retention removed"));
        } else if (witness.RowId < aStart.AnchorId) {
            check.What = TWitnessCheck::Pruned;
            check.Text = row + QStringLiteral(": removed by retention, cannot be checked");
        } else if (remembered != aWalk.Remembered().end() && !remembered->second.isEmpty()) {
            const bool same = remembered->second == witness.Hash;
            check.What = same ? TWitnessCheck::Holds : TWitnessCheck::Differs;
            check.Text = row + (same ? QStringLiteral(": holds") : QStringLiteral(": DIFFERS, the rows up to it were changed"));
        } else if (witness.RowId > aWalk.LastId() && (!aResult.Break || aResult.Break->RowId == 0)) {
            check.What = TWitnessCheck::Missing;
            check.Text = row + QStringLiteral(": MISSING, the journal ends at row %1").arg(aWalk.LastId());
        } else {
            check.What = TWitnessCheck::NotReached;
            check.Text = row + QStringLiteral(": not checked, the chain breaks before it");
        }
        aResult.Witnesses.push_back(check);
    }
}
} // namespace

TJournalVerification VerifyJournal(QSqlDatabase &aDb, const std::vector<TJournalWitness> &aWitnesses)
{
    TJournalVerification result;
    QSqlError error;
    const auto start = ReadChainStart(aDb, error);
    const auto headId = ReadMeta(aDb, kHeadIdKey, error);
    const auto headHash = ReadMeta(aDb, kHeadHashKey, error);
    if (!start || !headId || !headHash) {
        result.Error = error.text();
        return result;
    }
    TChainVerifier walk(start->Anchor, start->AnchorId, start->OldRuleLastId);
    for (const TJournalWitness &witness : aWitnesses)
        walk.Remember(witness.RowId);
    if (!WalkRows(aDb, walk, 0, error)) {
        result.Error = error.text();
        return result;
    }
    result.Rows = walk.RowsChecked();
    result.Break = walk.Finish(headId->isNull() ? std::nullopt : std::optional<qint64>(headId->toLongLong()),
                               headHash->toByteArray());
    CheckAnchor(aDb, *start, walk, result);
    CheckSummaries(aDb, result);
    CheckWitnesses(JournalId(aDb), *start, walk, aWitnesses, result);
    if (start->OldRuleLastId > 0)
        result.Unchecked << QStringLiteral("rows up to %1 were written before the day joined the hash: their day "
                                           "is only checked against their time")
                                .arg(start->OldRuleLastId);
    if (aWitnesses.empty())
        result.Unchecked << QStringLiteral("without a witness, a journal rewritten and hashed again from its start "
                                           "cannot be told from the original");
    return result;
}
