/*
 * Hashes journal rows into a chain and walks stored rows to find the first one that does not
 * follow. Each field enters SHA-256 behind its length. JournalRowHash links a row to the previous
 * full hash, and JournalRowCheck cuts that hash to what the row stores. TChainVerifier keeps the
 * last full hash and id; each Feed recomputes the row's hash from them, compares it with the
 * stored check and moves on, so rows must come in id order. Finish compares where the walk stopped
 * with the recorded head. After the first break the verifier ignores further rows, and Finish
 * returns that break.
 */
#include "journal/JournalChain.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {
// Length-prefixed, so moving text from one field to the next changes the hash.
void AddField(QCryptographicHash &aHash, const QByteArray &aBytes)
{
    // The size goes in as four big-endian bytes, so the hash is the same whatever the machine's
    // byte order.
    const quint32 size = qToBigEndian(quint32(aBytes.size()));
    aHash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    aHash.addData(aBytes);
}

void AddField(QCryptographicHash &aHash, const QString &aText)
{
    AddField(aHash, aText.toUtf8());
}

void AddField(QCryptographicHash &aHash, qint64 aNumber)
{
    AddField(aHash, QByteArray::number(aNumber));
}

constexpr qint64 kDayMs = 86400000;
constexpr qint64 kJulianDayOfEpoch = 2440588;

// A row of the old rule has its day outside the hash: it must at least be
// the day of its time in some time zone.
bool PlausibleDay(const TJournalRow &aRow)
{
    // Example: a time 20000 days after the epoch gives Julian day 2440588 + 20000 = 2460588, and
    // the row's day may then be 2460587 to 2460589, one day either side for zones west or east of
    // UTC.
    const qint64 utcDay = aRow.Event.StationTime.toMSecsSinceEpoch() / kDayMs + kJulianDayOfEpoch;
    return aRow.Day >= utcDay - 1 && aRow.Day <= utcDay + 1;
}
} // namespace

QByteArray JournalChainOrigin()
{
    // Thirty-two zero bytes, the size of a full hash, so the first row is hashed like any other.
    return QByteArray(kFullHashBytes, '\0');
}

QByteArray JournalRowHash(const QByteArray &aPreviousHash, const TJournalRow &aRow, TChainRule aRule)
{
    const TJournalEvent &e = aRow.Event;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    AddField(hash, aPreviousHash);
    AddField(hash, aRow.Id);
    AddField(hash, e.StationTime.toMSecsSinceEpoch());
    // Only the full rule covers the day; a WithoutDay row's day can change without changing its
    // hash, which Feed makes up for with PlausibleDay.
    if (aRule == TChainRule::Full)
        AddField(hash, aRow.Day);
    AddField(hash, JournalKindName(e.Kind));
    for (const QString *field : {&e.ServerTime,
                                 &e.Bed,
                                 &e.Device,
                                 &e.Parameter,
                                 &e.Value,
                                 &e.Severity,
                                 &e.Description,
                                 &e.Guid,
                                 &e.Destination,
                                 &e.Actor,
                                 &e.Detail})
        AddField(hash, *field);
    return hash.result();
}

QByteArray JournalRowCheck(const QByteArray &aFullHash, TChainRule aRule)
{
    // Full rows keep the first 16 bytes; rows of the old rule stored the whole 32-byte hash and
    // are compared whole.
    return aRule == TChainRule::Full ? aFullHash.left(kRowCheckBytes) : aFullHash;
}

TChainVerifier::TChainVerifier(QByteArray aAnchor, qint64 aAnchorId, qint64 aOldRuleLastId)
    : FPrevious(std::move(aAnchor)), FLastId(aAnchorId), FOldRuleLastId(aOldRuleLastId)
{
}

bool TChainVerifier::Broken(qint64 aRowId, const QString &aReason)
{
    FBreak = TChainBreak{aRowId, aReason};
    return false;
}

bool TChainVerifier::Feed(const TJournalRow &aRow)
{
    if (FBreak)
        return false;
    // Counted before any check, so a row that breaks the chain is included in RowsChecked.
    ++FRows;
    // Ids are given one after the other: a gap is a row removed, even with the rest hashed again.
    if (aRow.Id != FLastId + 1)
        return Broken(
            aRow.Id,
            QStringLiteral("row %1 does not follow row %2 (the rows between were removed)").arg(aRow.Id).arg(FLastId));
    // A row's rule follows from its id alone: ids up to FOldRuleLastId (0 when there is none) are
    // hashed without the day.
    const TChainRule rule = aRow.Id <= FOldRuleLastId ? TChainRule::WithoutDay : TChainRule::Full;
    const QByteArray full = JournalRowHash(FPrevious, aRow, rule);
    if (aRow.Hash != JournalRowCheck(full, rule))
        return Broken(aRow.Id,
                      QStringLiteral("row %1 does not follow row %2 (edited, inserted, or a row "
                                     "before it removed)")
                          .arg(aRow.Id)
                          .arg(FLastId));
    if (rule == TChainRule::WithoutDay && !PlausibleDay(aRow))
        return Broken(aRow.Id, QStringLiteral("row %1 has a day that is not the day of its time").arg(aRow.Id));
    if (aRow.Event.Kind == TJournalKind::JournalPruned)
        FLastPrune = aRow;
    // The full hash, not the stored check, carries the chain on to the next row.
    FPrevious = full;
    FLastId = aRow.Id;
    // Only ids asked for with Remember are filled; other ids are not added to the map.
    if (const auto wanted = FWanted.find(aRow.Id); wanted != FWanted.end())
        wanted->second = full;
    return true;
}

std::optional<TChainBreak> TChainVerifier::Finish(std::optional<qint64> aHeadId, const QByteArray &aHeadHash)
{
    if (FBreak)
        return FBreak;
    // With no recorded head the end is not checked; otherwise both the last id and its full hash
    // must match.
    if (aHeadId && (*aHeadId != FLastId || aHeadHash != FPrevious))
        return TChainBreak{0,
                           QStringLiteral("the chain ends at row %1 but the last row written was %2 "
                                          "(rows removed from the end)")
                               .arg(FLastId)
                               .arg(*aHeadId)};
    return std::nullopt;
}
