/*
 * Turns journal events into numbered, hash-chained rows of entries and reads them back. An append
 * runs in one transaction. The head's codes give texts and GUIDs their numbers, and each row's
 * hash is built on the previous full hash. Each row is inserted and fed to the summary and
 * alarm-lives writers, and the head's id and hash go to meta at the end. Reading either walks
 * entries with numbers resolved in memory or decodes rows of the view events. ReadChainHead finds
 * where the next row joins and walks the chain when neither the row nor meta gives the full hash.
 */
#include "journal/JournalStore.h"

#include "journal/JournalChainAccess.h"
#include "journal/JournalLives.h"
#include "journal/JournalSummary.h"

#include <QSqlQuery>
#include <QVariant>

const char *const kJournalRowColumns = "id, station_ms, day, kind, server_time, bed, device, parameter, value, "
                                       "severity, description, guid, destination, actor, detail, hash";

namespace {
// Code 0 is no text or GUID; it is bound as a typed NULL so the column stays NULL, which the
// view's COALESCE reads as empty.
QVariant Number(qint64 aCode)
{
    return aCode == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(aCode);
}

// Rolls back the open transaction and always returns false, so a caller can return its result
// directly.
bool Fail(QSqlDatabase &aDb, const QSqlError &aCause, QSqlError &aError)
{
    aError = aCause;
    aDb.rollback();
    return false;
}
} // namespace

std::optional<QVariant> ReadJournalMeta(QSqlDatabase &aDb, const QString &aKey, QSqlError &aError)
{
    QSqlQuery q(aDb);
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(aKey);
    if (!q.exec()) {
        aError = q.lastError();
        return std::nullopt;
    }
    // A missing key gives a null QVariant; nullopt only means the query failed.
    return q.next() ? q.value(0) : QVariant();
}

bool WriteJournalMeta(QSqlQuery &aQuery, const QString &aKey, const QVariant &aValue)
{
    aQuery.prepare(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)"));
    aQuery.addBindValue(aKey);
    aQuery.addBindValue(aValue);
    return aQuery.exec();
}

QByteArray AnchorOrOrigin(const QVariant &aAnchor)
{
    // A null anchor means none has been recorded, so the chain starts from its origin.
    return aAnchor.isNull() ? JournalChainOrigin() : aAnchor.toByteArray();
}

std::optional<TChainStart> ReadChainStart(QSqlDatabase &aDb, QSqlError &aError)
{
    // The three reads share aError, so it holds the last failure, and any failure gives nothing.
    const auto anchor = ReadJournalMeta(aDb, kAnchorKey, aError);
    const auto anchorId = ReadJournalMeta(aDb, kAnchorIdKey, aError);
    const auto oldRule = ReadJournalMeta(aDb, kOldRuleKey, aError);
    if (!anchor || !anchorId || !oldRule)
        return std::nullopt;
    return TChainStart{AnchorOrOrigin(*anchor), anchorId->toLongLong(), oldRule->toLongLong()};
}

namespace {
// The numbered texts and kinds of the file by number, read once for a walk
// (they are few; GUIDs, one per alarm, are joined by the query instead).
bool ReadNumbers(QSqlDatabase &aDb, const QString &aSql, QHash<qint64, QString> &aById, QSqlError &aError)
{
    QSqlQuery q(aDb);
    q.setForwardOnly(true);
    if (!q.exec(aSql)) {
        aError = q.lastError();
        return false;
    }
    while (q.next())
        aById.insert(q.value(0).toLongLong(), q.value(1).toString());
    return true;
}
} // namespace

// Reads the rows as the view `events` gives them, a few times faster.
bool WalkJournalRows(QSqlDatabase &aDb, TChainVerifier &aVerifier, qint64 aEndId, QSqlError &aError)
{
    QHash<qint64, QString> texts, kinds;
    if (!ReadNumbers(aDb, QStringLiteral("SELECT id, text FROM texts"), texts, aError) ||
        !ReadNumbers(aDb, QStringLiteral("SELECT code, name FROM kinds"), kinds, aError))
        return false;
    QSqlQuery q(aDb);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT e.id, e.station_ms, e.day, e.kind, e.server_time, e.bed, e.device, e.parameter,"
                             " e.value, e.severity, e.description, g.guid, e.destination, e.actor, e.detail, e.hash"
                             " FROM entries e LEFT JOIN guids g ON g.id = e.guid WHERE e.id < ? ORDER BY e.id"));
    // An aEndId of 0 or less walks every row.
    q.addBindValue(aEndId > 0 ? aEndId : std::numeric_limits<qint64>::max());
    if (!q.exec()) {
        aError = q.lastError();
        return false;
    }
    auto text = [&](int aColumn) {
        const QVariant code = q.value(aColumn);
        // A NULL code reads as an empty text, as in the view.
        return code.isNull() ? QString() : texts.value(code.toLongLong());
    };
    while (q.next()) {
        TJournalRow row;
        row.Id = q.value(0).toLongLong();
        row.Event.StationTime = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong());
        row.Day = q.value(2).toLongLong();
        // A code missing from kinds, or a name that no kind has, reads as JournalGap.
        row.Event.Kind = JournalKindFromName(kinds.value(q.value(3).toLongLong())).value_or(TJournalKind::JournalGap);
        row.Event.ServerTime = q.value(4).toString();
        row.Event.Bed = text(5);
        row.Event.Device = text(6);
        row.Event.Parameter = text(7);
        row.Event.Value = text(8);
        row.Event.Severity = text(9);
        row.Event.Description = text(10);
        // The GUID comes from the LEFT JOIN, so a row without one reads as an empty string.
        row.Event.Guid = q.value(11).toString();
        row.Event.Destination = text(12);
        row.Event.Actor = text(13);
        row.Event.Detail = text(14);
        row.Hash = q.value(15).toByteArray();
        // The verifier stops the walk at its first break; that is not a read failure, so true is
        // still returned.
        if (!aVerifier.Feed(row))
            break;
    }
    return true;
}

// Inserts the events after aHead inside the caller's transaction.
bool InsertJournalRows(QSqlDatabase &aDb, TChainHead &aHead, const std::vector<TJournalEvent> &aEvents,
                       QSqlError &aError)
{
    using TTable = TJournalCodes::TTable;
    QSqlQuery q(aDb);
    // Looks for an earlier reception, a kind 0 row, under the same GUID number.
    QSqlQuery seen(aDb);
    TJournalSummaryWriter summary(aDb);
    TAlarmLivesWriter lives(aDb);
    if (!q.prepare(
            QStringLiteral("INSERT INTO entries(id, station_ms, day, kind, guid, bed, severity, device, parameter,"
                           " value, description, destination, actor, detail, server_time, hash)"
                           " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) ||
        !seen.prepare(QStringLiteral("SELECT 1 FROM entries WHERE guid = ? AND kind = 0 LIMIT 1"))) {
        aError = q.lastError().isValid() ? q.lastError() : seen.lastError();
        return false;
    }
    for (const TJournalEvent &given : aEvents) {
        // A copy, because the kind may be changed to AlarmListedAgain.
        TJournalEvent event = given;
        const auto guid = aHead.Codes->Code(aDb, TTable::Guids, event.Guid, aError);
        if (!guid)
            return false;
        // The lookup runs only for a GUID that already had a number before this code call; a new
        // number or number 0 (empty GUID) skips it.
        if (event.Kind == TJournalKind::AlarmReceived && guid->Number != 0 && !guid->New) {
            seen.bindValue(0, guid->Number);
            if (!seen.exec()) {
                aError = seen.lastError();
                return false;
            }
            if (seen.next())
                event.Kind = TJournalKind::AlarmListedAgain;
            // Releases the result so the prepared query can run again for the next event.
            seen.finish();
        }
        QVariantList codes;
        // The order matches the column order of the insert after guid; the lives writer below
        // picks from it by position.
        for (const QString *text : {&event.Bed,
                                    &event.Severity,
                                    &event.Device,
                                    &event.Parameter,
                                    &event.Value,
                                    &event.Description,
                                    &event.Destination,
                                    &event.Actor,
                                    &event.Detail}) {
            const auto code = aHead.Codes->Code(aDb, TTable::Texts, *text, aError);
            if (!code)
                return false;
            codes << Number(code->Number);
        }
        // The id follows the head's last id; the row's own hash is empty while its full hash is
        // computed on the previous full hash.
        TJournalRow row{aHead.LastId + 1, JournalDay(event.StationTime), event, {}};
        const QByteArray full = JournalRowHash(aHead.LastHash, row);
        const qint64 ms = event.StationTime.toMSecsSinceEpoch();
        const QVariantList values =
            QVariantList{row.Id, ms, row.Day, JournalKindCode(event.Kind), Number(guid->Number)} + codes +
            QVariantList{event.ServerTime.isEmpty() ? QVariant(QMetaType::fromType<QString>())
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
        // The lives writer gets the GUID number with the bed, parameter and severity codes, which
        // are codes[0], codes[3] and codes[1].
        if (!lives.Add(row.Id, event, row.Day, {guid->Number, codes[0], codes[3], codes[1]})) {
            aError = lives.LastError();
            return false;
        }
        // The head moves only after every write for the row has succeeded, so a failure leaves it
        // on the last row written.
        aHead.LastId = row.Id;
        aHead.LastHash = full;
        aHead.LastStationMs = ms;
    }
    QSqlQuery meta(aDb);
    // The head goes to meta once per batch, in the same transaction as the rows.
    if (!WriteJournalMeta(meta, kHeadIdKey, aHead.LastId) || !WriteJournalMeta(meta, kHeadHashKey, aHead.LastHash)) {
        aError = meta.lastError();
        return false;
    }
    return true;
}

qint64 JournalDay(const QDateTime &aStationTime)
{
    // Uses the local time zone, so the day turns at local midnight.
    return aStationTime.toLocalTime().date().toJulianDay();
}

TJournalRow ReadJournalRow(const QSqlQuery &aQuery, int aFirstColumn)
{
    // Reads texts in kJournalRowColumns order from aFirstColumn on; it suits the view events,
    // whose columns are already texts.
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
    const auto headId = ReadJournalMeta(aDb, kHeadIdKey, aError);
    const auto headHash = ReadJournalMeta(aDb, kHeadHashKey, aError);
    const auto anchor = ReadJournalMeta(aDb, kAnchorKey, aError);
    if (!headId || !headHash || !anchor)
        return std::nullopt;
    if (!q.next()) // everything was pruned: ids go on after the last one written
        return TChainHead{headId->toLongLong(), AnchorOrOrigin(*anchor), 0};
    TChainHead head{q.value(0).toLongLong(), q.value(1).toByteArray(), q.value(2).toLongLong()};
    // A stored hash of full length is the head hash itself. A shorter stored check needs the full
    // hash from meta, which holds only when meta's head id is this row.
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
    if (!WalkJournalRows(aDb, walk, 0, aError))
        return std::nullopt;
    // The walk reaches the last row only when the whole chain verifies; otherwise meta's hash is
    // used.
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
    // Works on a copy so aHead changes only after the commit. Copies share one Codes object, whose
    // Rollback or Commit follows the transaction's outcome.
    TChainHead head = aHead;
    if (!InsertJournalRows(aDb, head, aEvents, aError) || !aDb.commit()) {
        aHead.Codes->Rollback();
        // aError is set when the insert failed; a failed commit leaves it invalid, so the driver's
        // error is reported instead.
        return Fail(aDb, aError.isValid() ? aError : aDb.lastError(), aError);
    }
    aHead.Codes->Commit();
    aHead = head;
    return true;
}

QString JournalId(QSqlDatabase &aDb)
{
    QSqlError error;
    const auto id = ReadJournalMeta(aDb, kJournalIdKey, error);
    // A failed read or a missing key gives an empty id.
    return id ? id->toString() : QString();
}
