#include "journal/JournalChain.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {
// Length-prefixed, so moving text from one field to the next changes the hash.
void AddField(QCryptographicHash &aHash, const QByteArray &aBytes)
{
    const quint32 size = qToBigEndian(quint32(aBytes.size()));
    aHash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    aHash.addData(aBytes);
}

void AddField(QCryptographicHash &aHash, const QString &aText) { AddField(aHash, aText.toUtf8()); }

void AddField(QCryptographicHash &aHash, qint64 aNumber) { AddField(aHash, QByteArray::number(aNumber)); }
} // namespace

QByteArray JournalChainOrigin() { return QByteArray(32, '\0'); }

QByteArray JournalRowHash(const QByteArray &aPreviousHash, const TJournalRow &aRow)
{
    const TJournalEvent &e = aRow.Event;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    AddField(hash, aPreviousHash);
    AddField(hash, aRow.Id);
    AddField(hash, e.StationTime.toMSecsSinceEpoch());
    AddField(hash, JournalKindName(e.Kind));
    for (const QString *field : {&e.ServerTime, &e.Bed, &e.Device, &e.Parameter, &e.Value, &e.Severity,
                                 &e.Description, &e.Guid, &e.Destination, &e.Actor, &e.Detail})
        AddField(hash, *field);
    return hash.result();
}

TChainVerifier::TChainVerifier(QByteArray aAnchor, qint64 aAnchorId)
    : FPrevious(std::move(aAnchor)), FLastId(aAnchorId)
{
}

bool TChainVerifier::Feed(const TJournalRow &aRow)
{
    if (FBreak)
        return false;
    ++FRows;
    if (aRow.Hash != JournalRowHash(FPrevious, aRow)) {
        FBreak = TChainBreak{aRow.Id, QStringLiteral("row %1 does not follow row %2 (edited, inserted, or a row "
                                                     "before it removed)")
                                          .arg(aRow.Id)
                                          .arg(FLastId)};
        return false;
    }
    FPrevious = aRow.Hash;
    FLastId = aRow.Id;
    return true;
}

std::optional<TChainBreak> TChainVerifier::Finish(std::optional<qint64> aHeadId, const QByteArray &aHeadHash)
{
    if (FBreak)
        return FBreak;
    if (aHeadId && (*aHeadId != FLastId || aHeadHash != FPrevious))
        return TChainBreak{0, QStringLiteral("the chain ends at row %1 but the last row written was %2 "
                                             "(rows removed from the end)")
                                  .arg(FLastId)
                                  .arg(*aHeadId)};
    return std::nullopt;
}
