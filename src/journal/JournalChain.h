#pragma once
// The rows' hash chain: each row's SHA-256 covers the previous row's full
// hash and every column of the row (its id and day included), so an edited,
// deleted, inserted or reordered row breaks the chain at the first row after
// it. A row stores the first kRowCheckBytes of its hash, enough to find the
// row that was changed; the chain itself runs on the full hashes, and the
// head's full hash is what the file and its witnesses keep.

#include "journal/JournalEvent.h"

#include <QByteArray>

#include <map>
#include <optional>

inline constexpr int kFullHashBytes = 32;
// 128 bits: an edit shows at its row but by chance once in 2^128; whoever
// means to hide one must hash the rest again, which the witnessed head shows.
inline constexpr int kRowCheckBytes = 16;

// The hash before the first row ever written.
QByteArray JournalChainOrigin();

// How a row is hashed. Rows written before the day joined the hash (files of
// schema 2 and older) keep their rule; their day is checked against their time.
enum class TChainRule { WithoutDay, Full };

QByteArray JournalRowHash(const QByteArray &aPreviousHash, const TJournalRow &aRow,
                          TChainRule aRule = TChainRule::Full);

// What a row stores of its full hash.
QByteArray JournalRowCheck(const QByteArray &aFullHash, TChainRule aRule);

struct TChainBreak {
    qint64 RowId = 0; // the first row whose hash does not follow (0: the end of the chain or its start)
    QString Reason;
};

// Walks the rows in id order. The chain starts at the anchor (the hash of
// the last row retention removed, or the origin) and must end at the head
// recorded with the last write, so rows removed from the end show too.
class TChainVerifier {
public:
    // aAnchorId: the id of the row aAnchor belongs to (0 for the origin).
    // Rows up to aOldRuleLastId were written under TChainRule::WithoutDay.
    TChainVerifier(QByteArray aAnchor, qint64 aAnchorId, qint64 aOldRuleLastId = 0);

    // The full hash after these rows is remembered, for the witnesses.
    void Remember(qint64 aRowId) { FWanted[aRowId]; }
    // False once the chain is broken; later rows are not looked at.
    bool Feed(const TJournalRow &aRow);
    std::optional<TChainBreak> Finish(std::optional<qint64> aHeadId, const QByteArray &aHeadHash);
    qint64 RowsChecked() const { return FRows; }
    qint64 LastId() const { return FLastId; }
    const QByteArray &LastHash() const { return FPrevious; }
    // The full hashes of the remembered rows the walk reached.
    const std::map<qint64, QByteArray> &Remembered() const { return FWanted; }
    // The newest journal_pruned row seen.
    const std::optional<TJournalRow> &LastPrune() const { return FLastPrune; }

private:
    bool Broken(qint64 aRowId, const QString &aReason);

    QByteArray FPrevious;
    qint64 FLastId = 0;
    qint64 FOldRuleLastId = 0;
    qint64 FRows = 0;
    std::map<qint64, QByteArray> FWanted;
    std::optional<TJournalRow> FLastPrune;
    std::optional<TChainBreak> FBreak;
};
