#pragma once
// Reading and writing journal rows on an open connection. Each function does
// one statement or one transaction and reports failure with the driver's
// error; none of them keeps state but what the head carries.

#include "journal/JournalChain.h"
#include "journal/JournalCodes.h"
#include "journal/JournalEvent.h"
#include "journal/JournalWitness.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <memory>
#include <optional>
#include <vector>

// The columns of a row in the view `events`, in the order ReadJournalRow expects.
extern const char *const kJournalRowColumns;

TJournalRow ReadJournalRow(const class QSqlQuery &aQuery, int aFirstColumn = 0);

// Where the next row joins the chain.
struct TChainHead {
    qint64 LastId = 0;
    QByteArray LastHash;      // full
    qint64 LastStationMs = 0; // 0: no rows
    std::shared_ptr<TJournalCodes> Codes = std::make_shared<TJournalCodes>();
};

std::optional<TChainHead> ReadChainHead(QSqlDatabase &aDb, QSqlError &aError);

// Gives each event its id and hash after aHead, and writes them and the new
// head in one transaction. On failure nothing is written and aHead is as it
// was. An alarm received under a GUID the journal already holds is written
// as alarm_listed_again: an alarm is one alarm, however often it is listed.
bool AppendJournalRows(QSqlDatabase &aDb, TChainHead &aHead, const std::vector<TJournalEvent> &aEvents,
                       QSqlError &aError);

enum class TPruneOutcome { Nothing, Pruned, ClockAhead, ChainBroken, Failed };

struct TPruneResult {
    TPruneOutcome Outcome = TPruneOutcome::Nothing;
    qint64 Removed = 0;
    QString Text; // what happened, for the error log (empty for Nothing)
    QSqlError Error;
};

// Removes the rows before the first row of the first day kept with aDays
// days at aNow, never the newest day holding rows, and nothing when aNow is
// more than a day past the newest row (a clock set ahead) or the rows to go
// do not verify. A prune writes a journal_pruned row naming what it removed.
TPruneResult PruneJournal(QSqlDatabase &aDb, TChainHead &aHead, const QDateTime &aNow, int aDays);

// The identity a witness line names this file by.
QString JournalId(QSqlDatabase &aDb);

struct TWitnessCheck {
    TJournalWitness Witness;
    enum Kind { Holds, Differs, Missing, Pruned, NotReached, OtherJournal } What = Holds;
    QString Text;
};

struct TJournalVerification {
    qint64 Rows = 0;
    std::optional<TChainBreak> Break;
    QStringList Problems;  // summaries that do not match the rows, rows removed without a prune row
    QStringList Unchecked; // what this file alone cannot prove
    std::vector<TWitnessCheck> Witnesses;
    QString Error; // the file could not be read

    bool Whole() const;
};

TJournalVerification VerifyJournal(QSqlDatabase &aDb, const std::vector<TJournalWitness> &aWitnesses = {});

// The Julian day the row is counted under (the station's local date).
qint64 JournalDay(const QDateTime &aStationTime);
