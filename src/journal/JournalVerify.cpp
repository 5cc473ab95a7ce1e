/*
 * Checks a journal file end to end. VerifyJournal reads the chain start and head, walks every row
 * through a TChainVerifier that remembers the witnesses' row ids, and has it report a break. It
 * then checks that the anchor agrees with the newest prune row. It rebuilds the statistics tables
 * and compares them with the stored ones, and it grades each witness against the remembered
 * hashes. Everything lands in one TJournalVerification: Error for failed queries, Problems for
 * findings, and Unchecked for limits of the check.
 */
#include "journal/JournalChainAccess.h"
#include "journal/JournalLives.h"
#include "journal/JournalSummary.h"

#include <QRegularExpression>

#include <algorithm>

bool TJournalVerification::Whole() const
{
    // Pruned, NotReached and OtherJournal witnesses and any Unchecked notes do not make a journal
    // less than whole. Only Differs or Missing witnesses do.
    return Error.isEmpty() && !Break && Problems.isEmpty() &&
           std::none_of(Witnesses.begin(), Witnesses.end(), [](const TWitnessCheck &aCheck) {
               return aCheck.What == TWitnessCheck::Differs || aCheck.What == TWitnessCheck::Missing;
           });
}

namespace {
// The anchor must be where the newest prune row says retention left it.
void CheckAnchor(QSqlDatabase &aDb, const TChainStart &aStart, const TChainVerifier &aWalk,
                 TJournalVerification &aResult)
{
    // An anchor id of 0 means no rows were removed before the chain, so there is nothing to match.
    if (aStart.AnchorId == 0)
        return;
    // The prune row's detail must read like "rows 1..400, days ..., last hash <64 hex>". Capture 2
    // must equal the anchor id and capture 3 the anchor hash.
    static const QRegularExpression prune(
        QStringLiteral("rows (\\d+)\\.\\.(\\d+), days \\S+, last hash ([0-9a-f]{64})"));
    if (const auto &row = aWalk.LastPrune()) {
        const auto m = prune.match(row->Event.Detail);
        if (m.hasMatch() && m.captured(2).toLongLong() == aStart.AnchorId &&
            QByteArray::fromHex(m.captured(3).toLatin1()) == aStart.Anchor)
            return;
        // When the detail does not parse, "?" stands in for the row it left the start after.
        aResult.Problems << QStringLiteral("the chain starts after row %1, but the newest prune (row %2) left it "
                                           "after row %3 (rows removed and the start moved)")
                                .arg(aStart.AnchorId)
                                .arg(row->Id)
                                .arg(m.hasMatch() ? m.captured(2) : QStringLiteral("?"));
        return;
    }
    // With no prune row, the start is accepted only when the old-anchor meta value equals the
    // anchor id. That acceptance goes to Unchecked, not Problems. A failed meta read leaves
    // oldAnchor empty and counts as a problem.
    QSqlError error;
    const auto oldAnchor = ReadJournalMeta(aDb, kOldAnchorKey, error);
    if (oldAnchor && !oldAnchor->isNull() && oldAnchor->toLongLong() == aStart.AnchorId) {
        aResult.Unchecked
            << QStringLiteral("rows up to %1 were removed by a version that wrote no prune row").arg(aStart.AnchorId);
        return;
    }
    aResult.Problems << QStringLiteral("rows up to %1 are gone and no prune row says so (rows removed and the "
                                       "start moved)")
                            .arg(aStart.AnchorId);
}

// The summaries made again from the rows, once, into temporary tables of
// this connection, and compared both ways.
void CheckSummaries(QSqlDatabase &aDb, qint64 aOldRuleLastId, TJournalVerification &aResult)
{
    const QString alarms = QStringLiteral("rebuilt_alarm_hours"), answers = QStringLiteral("rebuilt_answer_hours");
    const QString lives = QStringLiteral("rebuilt_alarm_lives");
    // Dropping first lets a second verification on the same connection start from empty tables.
    QStringList statements{QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(alarms),
                           QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(answers),
                           QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(lives)};
    // aOldRuleLastId limits the repeat lookups to the rows written under the old rule, as the
    // writer's data was counted.
    const QStringList selects = JournalSummarySelects(QStringLiteral("1"), aOldRuleLastId);
    statements << JournalSummaryTables(alarms, answers, QStringLiteral("TEMP"))
               << QStringLiteral("INSERT INTO %1 ").arg(alarms) + selects[0]
               << QStringLiteral("INSERT INTO %1 ").arg(answers) + selects[1]
               << AlarmLivesTable(lives, QStringLiteral("TEMP"))
               << QStringLiteral("INSERT INTO %1 ").arg(lives) + AlarmLivesSelect(QStringLiteral("1"), aOldRuleLastId);
    QSqlQuery q(aDb);
    // The first failing statement ends the check with Error set. Tables made before it stay in
    // temp.
    for (const QString &statement : statements) {
        if (!q.exec(statement)) {
            aResult.Error = q.lastError().text();
            return;
        }
    }
    for (const auto &[stored, rebuilt] : {std::pair{QStringLiteral("alarm_hours"), alarms},
                                          std::pair{QStringLiteral("answer_hours"), answers},
                                          std::pair{QStringLiteral("alarm_lives"), lives}}) {
        // The EXCEPT is counted both ways, so extra rows and missing rows each count. If a stored
        // hour says 3 alarms and the rebuild says 4, each side has one row the other lacks, giving
        // 2. SELECT * relies on both tables having the same columns in the same order.
        if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT * FROM main.%1 EXCEPT SELECT * FROM temp.%2))"
                                   " + (SELECT COUNT(*) FROM (SELECT * FROM temp.%2 EXCEPT SELECT * FROM main.%1))")
                        .arg(stored, rebuilt)) ||
            !q.next()) {
            aResult.Error = q.lastError().text();
            return;
        }
        if (q.value(0).toLongLong() > 0)
            aResult.Problems << QStringLiteral("the statistics' table %1 does not match the rows (%2 entries differ)")
                                    .arg(stored)
                                    .arg(q.value(0).toLongLong());
    }
}

void CheckWitnesses(const QString &aJournalId, const TChainStart &aStart, const TChainVerifier &aWalk,
                    const std::vector<TJournalWitness> &aWitnesses, TJournalVerification &aResult)
{
    for (const TJournalWitness &witness : aWitnesses) {
        // The branches are tried in order, so a witness from another journal is never compared,
        // even when its row id matches.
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
            check.Text =
                row + (same ? QStringLiteral(": holds") : QStringLiteral(": DIFFERS, the rows up to it were changed"));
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
    // All three reads share one error. When any of them fails, only the error text left at the end
    // is reported.
    const auto start = ReadChainStart(aDb, error);
    const auto headId = ReadJournalMeta(aDb, kHeadIdKey, error);
    const auto headHash = ReadJournalMeta(aDb, kHeadHashKey, error);
    if (!start || !headId || !headHash) {
        result.Error = error.text();
        return result;
    }
    // Witness rows are registered before the walk, so the walk can keep the chain hash it reaches
    // at each of them.
    TChainVerifier walk(start->Anchor, start->AnchorId, start->OldRuleLastId);
    for (const TJournalWitness &witness : aWitnesses)
        walk.Remember(witness.RowId);
    if (!WalkJournalRows(aDb, walk, 0, error)) {
        result.Error = error.text();
        return result;
    }
    result.Rows = walk.RowsChecked();
    // A NULL head id in the meta table becomes nullopt for Finish.
    result.Break = walk.Finish(headId->isNull() ? std::nullopt : std::optional<qint64>(headId->toLongLong()),
                               headHash->toByteArray());
    CheckAnchor(aDb, *start, walk, result);
    // This runs even when the chain broke, so the summaries are compared and can add their own
    // problems.
    CheckSummaries(aDb, start->OldRuleLastId, result);
    CheckWitnesses(JournalId(aDb), *start, walk, aWitnesses, result);
    // A positive OldRuleLastId means some rows predate the day being hashed, which is always
    // reported as a limit.
    if (start->OldRuleLastId > 0)
        result.Unchecked << QStringLiteral("rows up to %1 were written before the day joined the hash: their day "
                                           "is only checked against their time")
                                .arg(start->OldRuleLastId);
    if (aWitnesses.empty())
        result.Unchecked << QStringLiteral("without a witness, a journal rewritten and hashed again from its start "
                                           "cannot be told from the original");
    return result;
}
