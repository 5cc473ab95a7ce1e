#pragma once
// The rows' hash chain: each row's SHA-256 covers the previous row's hash
// and every field of the row, its id included, so an edited, deleted,
// inserted or reordered row breaks the chain at the first row after it.

#include "journal/JournalEvent.h"

#include <QByteArray>

#include <optional>

// The hash before the first row ever written.
QByteArray JournalChainOrigin();

QByteArray JournalRowHash(const QByteArray &aPreviousHash, const TJournalRow &aRow);

struct TChainBreak {
    qint64 RowId = 0; // the first row whose hash does not follow (0: the end of the chain)
    QString Reason;
};

// Walks the rows in id order. The chain starts at the anchor (the hash of
// the last row retention removed, or the origin) and must end at the head
// recorded with the last write, so rows removed from the end show too.
class TChainVerifier {
public:
    // aAnchorId: the id of the row aAnchor belongs to (0 for the origin).
    TChainVerifier(QByteArray aAnchor, qint64 aAnchorId);

    // False once the chain is broken; later rows are not looked at.
    bool Feed(const TJournalRow &aRow);
    std::optional<TChainBreak> Finish(std::optional<qint64> aHeadId, const QByteArray &aHeadHash);
    qint64 RowsChecked() const { return FRows; }

private:
    QByteArray FPrevious;
    qint64 FLastId = 0;
    qint64 FRows = 0;
    std::optional<TChainBreak> FBreak;
};
