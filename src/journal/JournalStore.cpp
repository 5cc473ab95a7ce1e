#include "journal/JournalStore.h"

#include "journal/JournalSummary.h"

#include <QSqlQuery>
#include <QVariant>

const char *const kJournalRowColumns = "id, station_ms, kind, server_time, bed, device, parameter, value, severity, "
                                       "description, guid, destination, actor, detail, hash";

namespace {
const QString kAnchorKey = QStringLiteral("anchor_hash");
const QString kAnchorIdKey = QStringLiteral("anchor_id");
const QString kHeadIdKey = QStringLiteral("head_id");
const QString kHeadHashKey = QStringLiteral("head_hash");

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

// A null text would be stored as NULL; the columns hold '' for "none".
QVariant Text(const QString &aText) { return aText.isNull() ? QVariant(QStringLiteral("")) : QVariant(aText); }

bool Fail(QSqlDatabase &aDb, const QSqlError &aCause, QSqlError &aError)
{
    aError = aCause;
    aDb.rollback();
    return false;
}
} // namespace

qint64 JournalDay(const QDateTime &aStationTime) { return aStationTime.toLocalTime().date().toJulianDay(); }

TJournalRow ReadJournalRow(const QSqlQuery &aQuery, int aFirstColumn)
{
    auto text = [&](int aColumn) { return aQuery.value(aFirstColumn + aColumn).toString(); };
    TJournalRow row;
    row.Id = aQuery.value(aFirstColumn).toLongLong();
    row.Event.StationTime = QDateTime::fromMSecsSinceEpoch(aQuery.value(aFirstColumn + 1).toLongLong());
    row.Event.Kind = JournalKindFromName(text(2)).value_or(TJournalKind::JournalGap);
    row.Event.ServerTime = text(3);
    row.Event.Bed = text(4);
    row.Event.Device = text(5);
    row.Event.Parameter = text(6);
    row.Event.Value = text(7);
    row.Event.Severity = text(8);
    row.Event.Description = text(9);
    row.Event.Guid = text(10);
    row.Event.Destination = text(11);
    row.Event.Actor = text(12);
    row.Event.Detail = text(13);
    row.Hash = aQuery.value(aFirstColumn + 14).toByteArray();
    return row;
}

std::optional<TChainHead> ReadChainHead(QSqlDatabase &aDb, QSqlError &aError)
{
    QSqlQuery q(aDb);
    if (!q.exec(QStringLiteral("SELECT id, hash, station_ms FROM events ORDER BY id DESC LIMIT 1"))) {
        aError = q.lastError();
        return std::nullopt;
    }
    if (q.next())
        return TChainHead{q.value(0).toLongLong(), q.value(1).toByteArray(), q.value(2).toLongLong()};
    const auto anchor = ReadMeta(aDb, kAnchorKey, aError);
    const auto headId = ReadMeta(aDb, kHeadIdKey, aError);
    if (!anchor || !headId)
        return std::nullopt;
    // Everything was pruned: ids go on after the last one written.
    return TChainHead{headId->toLongLong(), AnchorOrOrigin(*anchor), 0};
}

bool AppendJournalRows(QSqlDatabase &aDb, TChainHead &aHead, const std::vector<TJournalEvent> &aEvents,
                       QSqlError &aError)
{
    if (!aDb.transaction()) {
        aError = aDb.lastError();
        return false;
    }
    TChainHead head = aHead;
    QSqlQuery q(aDb);
    TJournalSummaryWriter summary(aDb);
    q.prepare(QStringLiteral("INSERT INTO events(id, station_ms, day, kind, server_time, bed, device, parameter, "
                             "value, severity, description, guid, destination, actor, detail, hash) "
                             "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const TJournalEvent &event : aEvents) {
        TJournalRow row{head.LastId + 1, event, {}};
        row.Hash = JournalRowHash(head.LastHash, row);
        const QVariantList values{row.Id, event.StationTime.toMSecsSinceEpoch(), JournalDay(event.StationTime),
                                  JournalKindName(event.Kind), Text(event.ServerTime), Text(event.Bed),
                                  Text(event.Device), Text(event.Parameter), Text(event.Value),
                                  Text(event.Severity), Text(event.Description), Text(event.Guid),
                                  Text(event.Destination), Text(event.Actor), Text(event.Detail), row.Hash};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            return Fail(aDb, q.lastError(), aError);
        if (!summary.Add(row.Id, event, values[2].toLongLong()))
            return Fail(aDb, summary.LastError(), aError);
        head = TChainHead{row.Id, row.Hash, event.StationTime.toMSecsSinceEpoch()};
    }
    QSqlQuery meta(aDb);
    if (!WriteMeta(meta, kHeadIdKey, head.LastId) || !WriteMeta(meta, kHeadHashKey, head.LastHash))
        return Fail(aDb, meta.lastError(), aError);
    if (!aDb.commit())
        return Fail(aDb, aDb.lastError(), aError);
    aHead = head;
    return true;
}

std::optional<qint64> PruneJournalBefore(QSqlDatabase &aDb, qint64 aFirstDayKept, QSqlError &aError)
{
    // Rows before the first row of a kept day go, so the chain stays whole
    // even when the clock once went back across midnight.
    QSqlQuery q(aDb);
    q.prepare(QStringLiteral("SELECT COALESCE((SELECT MIN(id) FROM events WHERE day >= ?),"
                             " (SELECT MAX(id) + 1 FROM events), 0)"));
    q.addBindValue(aFirstDayKept);
    if (!q.exec() || !q.next()) {
        aError = q.lastError();
        return std::nullopt;
    }
    const qint64 firstKept = q.value(0).toLongLong();
    q.prepare(QStringLiteral("SELECT hash, id FROM events WHERE id < ? ORDER BY id DESC LIMIT 1"));
    q.addBindValue(firstKept);
    if (!q.exec()) {
        aError = q.lastError();
        return std::nullopt;
    }
    if (!q.next())
        return qint64(0);
    const QByteArray anchor = q.value(0).toByteArray();
    const qint64 anchorId = q.value(1).toLongLong();
    if (!aDb.transaction()) {
        aError = aDb.lastError();
        return std::nullopt;
    }
    q.prepare(QStringLiteral("DELETE FROM events WHERE id < ?"));
    q.addBindValue(firstKept);
    if (!q.exec()) {
        Fail(aDb, q.lastError(), aError);
        return std::nullopt;
    }
    const qint64 removed = q.numRowsAffected();
    if (!PruneJournalSummary(q, aFirstDayKept)) {
        Fail(aDb, q.lastError(), aError);
        return std::nullopt;
    }
    QSqlQuery meta(aDb);
    if (!WriteMeta(meta, kAnchorKey, anchor) || !WriteMeta(meta, kAnchorIdKey, anchorId) || !aDb.commit()) {
        Fail(aDb, meta.lastError().isValid() ? meta.lastError() : aDb.lastError(), aError);
        return std::nullopt;
    }
    return removed;
}

TJournalVerification VerifyJournal(QSqlDatabase &aDb)
{
    TJournalVerification result;
    QSqlError error;
    const auto anchor = ReadMeta(aDb, kAnchorKey, error);
    const auto anchorId = ReadMeta(aDb, kAnchorIdKey, error);
    const auto headId = ReadMeta(aDb, kHeadIdKey, error);
    const auto headHash = ReadMeta(aDb, kHeadHashKey, error);
    if (!anchor || !anchorId || !headId || !headHash) {
        result.Error = error.text();
        return result;
    }
    TChainVerifier verifier(AnchorOrOrigin(*anchor), anchorId->toLongLong());
    QSqlQuery q(aDb);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM events ORDER BY id").arg(QLatin1String(kJournalRowColumns)))) {
        result.Error = q.lastError().text();
        return result;
    }
    while (q.next() && verifier.Feed(ReadJournalRow(q))) {
    }
    result.Rows = verifier.RowsChecked();
    result.Break = verifier.Finish(headId->isNull() ? std::nullopt : std::optional<qint64>(headId->toLongLong()),
                                   headHash->toByteArray());
    return result;
}
