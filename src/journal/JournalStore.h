#pragma once
// Reading and writing journal rows on an open connection. Each function does
// one statement or one transaction and reports failure with the driver's
// error; none of them keeps state.

#include "journal/JournalChain.h"
#include "journal/JournalEvent.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <optional>
#include <vector>

// The columns of a row, in the order ReadJournalRow expects.
extern const char *const kJournalRowColumns;

TJournalRow ReadJournalRow(const class QSqlQuery &aQuery, int aFirstColumn = 0);

// Where the next row joins the chain.
struct TChainHead {
    qint64 LastId = 0;
    QByteArray LastHash;
    qint64 LastStationMs = 0; // 0: no rows
};

std::optional<TChainHead> ReadChainHead(QSqlDatabase &aDb, QSqlError &aError);

// Gives each event its id and hash after aHead, and writes them and the new
// head in one transaction. On failure nothing is written and aHead is as it was.
bool AppendJournalRows(QSqlDatabase &aDb, TChainHead &aHead, const std::vector<TJournalEvent> &aEvents,
                       QSqlError &aError);

// Removes every row before the first row of aFirstDayKept or later, keeping
// the chain's start in the anchor. Returns the rows removed, or nothing on failure.
std::optional<qint64> PruneJournalBefore(QSqlDatabase &aDb, qint64 aFirstDayKept, QSqlError &aError);

struct TJournalVerification {
    qint64 Rows = 0;
    std::optional<TChainBreak> Break;
    QString Error; // the file could not be read
};

TJournalVerification VerifyJournal(QSqlDatabase &aDb);

// The Julian day the row is counted under (the station's local date).
qint64 JournalDay(const QDateTime &aStationTime);
