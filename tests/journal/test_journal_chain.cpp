// The hash chain over a real journal file: each way of tampering shows, at
// the row where the chain breaks, in the prune rows, in the statistics'
// tables or against a witness of the head taken before; retention keeps the
// rest verifiable and never follows a clock set ahead.

#include "JournalTestKit.h"
#include "journal/JournalRetention.h"
#include "journal/JournalSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 3, 1), QTime(22, 0));

// A fresh journal file in a folder of its own.
struct TChainFile {
    TChainFile()
    {
        QString error;
        EXPECT_EQ(EnsureJournalSchema(file.Db(), error), TSchemaOutcome::Ready) << error.toStdString();
    }
    void Append(const std::vector<TJournalEvent> &aEvents)
    {
        QSqlError error;
        ASSERT_TRUE(AppendJournalRows(file.Db(), head, aEvents, error)) << error.text().toStdString();
    }
    // A witness of the head as the journal writes it at start, stop and every hour.
    TJournalWitness Witness()
    {
        return ParseJournalWitnesses(JournalWitnessLine(JournalId(file.Db()), head.LastId, head.LastHash, "test"))
            .front();
    }

    QTemporaryDir dir;
    TJournalFile file{dir.filePath("j.sqlite")};
    TChainHead head{0, JournalChainOrigin(), 0};
};

// Two alarms' lives with every text filled: received, taken in charge, closed.
std::vector<TJournalEvent> Lives()
{
    std::vector<TJournalEvent> events;
    for (int i = 0; i < 2; ++i) {
        const QString tag = QString::number(i);
        const QDateTime at = kStart.addSecs(i * 600);
        for (auto [kind, seconds] : {std::pair{TJournalKind::AlarmReceived, 0},
                                     {TJournalKind::TakenInCharge, 40},
                                     {TJournalKind::AlarmClosed, 300}}) {
            TJournalEvent e = SampleEvent(kind, at.addSecs(seconds), tag);
            e.Detail = JournalKindName(kind); // rows of one alarm differ beyond their kind
            events.push_back(e);
        }
    }
    return events;
}

TEST(JournalChain, AnUntouchedJournalVerifiesAndItsHeadsWitnessHolds)
{
    TChainFile j;
    j.Append(Lives());
    const TJournalWitness first = j.Witness();
    j.Append(Lives());
    const TJournalVerification result = VerifyJournal(j.file.Db(), {first, j.Witness()});
    EXPECT_EQ(result.Rows, 12);
    EXPECT_TRUE(result.Whole()) << result.Problems.join("; ").toStdString();
    ASSERT_EQ(result.Witnesses.size(), 2u);
    EXPECT_EQ(result.Witnesses[0].What, TWitnessCheck::Holds);
    EXPECT_EQ(result.Witnesses[1].What, TWitnessCheck::Holds);
    EXPECT_TRUE(VerifyJournal(j.file.Db()).Unchecked.join(' ').contains("without a witness"));
}

// A planted fault in the hash (a field left out, another order) changes this;
// the value was worked out apart from this code (length-prefixed UTF-8 fields).
TEST(JournalChain, TheHashOfAKnownRow)
{
    TJournalRow row{
        7, 2461101, SampleEvent(TJournalKind::TakenInCharge, QDateTime::fromMSecsSinceEpoch(1772398800000), "k"), {}};
    EXPECT_EQ(QString::fromLatin1(JournalRowHash(JournalChainOrigin(), row).toHex()),
              "d6abf01f3200ab0eb35c8a7872c679e0c128e51276c05497af660f2752df534e");
}

TEST(JournalChain, AnEditOfEveryStoredColumnBreaksTheChainAtThatRow)
{
    QStringList columns;
    {
        TChainFile j;
        QSqlQuery q(j.file.Db());
        ASSERT_TRUE(q.exec("SELECT name FROM pragma_table_info('entries') WHERE name NOT IN ('id', 'hash')"));
        while (q.next())
            columns << q.value(0).toString();
    }
    ASSERT_GE(columns.size(), 14);
    // The numbered texts, GUIDs and kinds are part of the rows too: an edit
    // shows at the first row using them (every row has this actor, the GUID
    // is the second alarm's, the first take-in-charge is row 2).
    std::vector<std::pair<QString, qint64>> edits{
        {"UPDATE texts SET text = 'changed again' WHERE id = (SELECT actor FROM entries WHERE id = 5)", 1},
        {"UPDATE guids SET guid = 'changed' WHERE id = (SELECT guid FROM entries WHERE id = 5)", 4},
        {"UPDATE kinds SET name = 'other' WHERE code = (SELECT kind FROM entries WHERE id = 5)", 2}};
    for (const QString &column : columns) {
        QString value = "'changed'";
        if (column == "station_ms" || column == "day" || column == "kind")
            value = column + " + 1";
        else if (column == "guid")
            value = "(SELECT id FROM guids WHERE guid = 'guid-0')";
        else if (column != "server_time")
            value = "(SELECT id FROM texts WHERE text = 'changed')";
        edits.emplace_back(QString("UPDATE entries SET %1 = %2 WHERE id = 5").arg(column, value), 5);
    }
    for (const auto &[edit, breaksAt] : edits) {
        SCOPED_TRACE(edit.toStdString());
        TChainFile j;
        j.Append(Lives());
        j.file.Exec("DROP TRIGGER entries_append_only");
        j.file.Exec("DROP TRIGGER texts_kept");
        j.file.Exec("DROP TRIGGER guids_kept");
        j.file.Exec("INSERT INTO texts(text) VALUES('changed')");
        j.file.Exec(edit);
        const TJournalVerification result = VerifyJournal(j.file.Db());
        ASSERT_TRUE(result.Break.has_value());
        EXPECT_EQ(result.Break->RowId, breaksAt) << result.Break->Reason.toStdString();
    }
}

TEST(JournalChain, TamperingShowsInTheChainTheJournalsOwnRowsOrAgainstAWitness)
{
    struct Case {
        const char *what;
        std::function<void(TChainFile &)> tamper;
        qint64 breaksAt;             // -1: the chain itself stays whole
        const char *problem;         // in the problems (the statistics' tables may differ too)
        TWitnessCheck::Kind witness; // what the head's witness taken before says
    };
    using W = TWitnessCheck;
    auto sql = [](std::initializer_list<const char *> aStatements) {
        return [aStatements = std::vector<const char *>(aStatements)](TChainFile &j) {
            for (const char *statement : aStatements)
                j.file.Exec(statement);
        };
    };
    const Case cases[] = {
        {"a text edited",
         sql({"UPDATE entries SET bed = (SELECT severity FROM entries WHERE id = 4) WHERE id = 4"}),
         4,
         "",
         W::Holds},
        {"texts swapped between two fields",
         sql({"UPDATE entries SET device = value, value = device WHERE id = 3"}),
         3,
         "",
         W::Holds},
        {"a row deleted", sql({"DELETE FROM entries WHERE id = 3"}), 4, "", W::Holds},
        {"the first row deleted", sql({"DELETE FROM entries WHERE id = 1"}), 2, "", W::Holds},
        {"the last row deleted", sql({"DELETE FROM entries WHERE id = 6"}), 0, "", W::Missing},
        {"a row inserted",
         sql({"INSERT INTO entries SELECT 35, station_ms, day, kind, guid, bed, severity, device,"
              " parameter, value, description, destination, actor, detail, server_time, hash"
              " FROM entries WHERE id = 3"}),
         35,
         "",
         W::Holds},
        {"a row renumbered", sql({"UPDATE entries SET id = 7 WHERE id = 6"}), 7, "", W::NotReached},
        {"rows deleted and the chain's start moved after them",
         [](TChainFile &j) {
             const QByteArray anchor = FullHashAt(j.file, 2);
             j.file.Exec("DELETE FROM entries WHERE id <= 2");
             QSqlQuery q(j.file.Db());
             q.prepare("INSERT OR REPLACE INTO meta VALUES('anchor_hash', ?), ('anchor_id', 2)");
             q.addBindValue(anchor);
             ASSERT_TRUE(q.exec());
         },
         -1,
         "no prune row",
         W::Holds},
        {"a row rewritten and the rest hashed again",
         [](TChainFile &j) {
             j.file.Exec("UPDATE entries SET actor = (SELECT detail FROM entries WHERE id = 1) WHERE id = 2");
             RehashChainFrom(j.file, 2);
         },
         -1,
         "",
         W::Differs},
        {"a take-in-charge row deleted, the rest renumbered and hashed again",
         [](TChainFile &j) {
             j.file.Exec("DELETE FROM entries WHERE id = 2");
             j.file.Exec("UPDATE entries SET id = id - 1 WHERE id > 2");
             RehashChainFrom(j.file, 2);
         },
         -1,
         "answer_hours",
         W::Missing},
        {"old days set on rows, hashed again, and retention let loose on them",
         [](TChainFile &j) {
             j.file.Exec("UPDATE entries SET day = day - 600 WHERE id <= 3");
             RehashChainFrom(j.file, 1);
             QSqlError error;
             auto head = ReadChainHead(j.file.Db(), error);
             ASSERT_TRUE(head.has_value());
             const TPruneResult pruned = PruneJournal(j.file.Db(), *head, kStart.addSecs(3600), 400);
             ASSERT_EQ(pruned.Outcome, TPruneOutcome::Pruned) << pruned.Text.toStdString();
         },
         -1,
         "",
         W::Differs},
        {"old days set on rows and retention let loose on them",
         [](TChainFile &j) {
             j.file.Exec("UPDATE entries SET day = day - 600 WHERE id <= 3");
             QSqlError error;
             auto head = ReadChainHead(j.file.Db(), error);
             ASSERT_TRUE(head.has_value());
             EXPECT_EQ(PruneJournal(j.file.Db(), *head, kStart.addSecs(3600), 400).Outcome, TPruneOutcome::ChainBroken);
         },
         1,
         "",
         W::Holds},
        {"the statistics' counts edited",
         sql({"UPDATE alarm_hours SET alarms = alarms + 3"}),
         -1,
         "alarm_hours",
         W::Holds},
        {"a statistics' answer time edited",
         sql({"UPDATE answer_hours SET seconds = 1"}),
         -1,
         "answer_hours",
         W::Holds},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TChainFile j;
        j.Append(Lives());
        const TJournalWitness witness = j.Witness();
        // Whoever edits the file can drop the guard against updates too.
        j.file.Exec("DROP TRIGGER entries_append_only");
        c.tamper(j);
        const TJournalVerification result = VerifyJournal(j.file.Db(), {witness});
        EXPECT_FALSE(result.Whole());
        if (c.breaksAt < 0) {
            EXPECT_FALSE(result.Break.has_value()) << result.Break->Reason.toStdString();
        } else {
            ASSERT_TRUE(result.Break.has_value());
            EXPECT_EQ(result.Break->RowId, c.breaksAt) << result.Break->Reason.toStdString();
        }
        EXPECT_TRUE(result.Problems.join("; ").contains(c.problem)) << result.Problems.join("; ").toStdString();
        ASSERT_EQ(result.Witnesses.size(), 1u);
        if (c.witness != W::Holds || result.Witnesses[0].What != W::NotReached) {
            EXPECT_EQ(result.Witnesses[0].What, c.witness) << result.Witnesses[0].Text.toStdString();
        }
    }
}

TEST(JournalChain, RowsCannotBeUpdatedThroughSql)
{
    TChainFile j;
    j.Append(Lives());
    QSqlQuery q(j.file.Db());
    EXPECT_FALSE(q.exec("UPDATE entries SET bed = NULL WHERE id = 1"));
    EXPECT_TRUE(q.lastError().text().contains("never changed"));
    EXPECT_FALSE(q.exec("UPDATE texts SET text = 'x' WHERE id = 1"));
}

// Rows other than retention's own.
std::vector<TJournalRow> AlarmRows(TJournalFile &aFile)
{
    std::vector<TJournalRow> rows;
    for (const TJournalRow &row : aFile.Rows())
        if (row.Event.Kind != TJournalKind::JournalPruned)
            rows.push_back(row);
    return rows;
}

TEST(JournalChain, RetentionRemovesWholeOldDaysWritesWhatItRemovedAndTheRestStillVerifies)
{
    // One row every 6 hours from 1 March 22:00: the 1st has one row, the 2nd
    // and the 3rd four each, the 4th one (04:00).
    TChainFile j;
    std::vector<TJournalEvent> events;
    for (int i = 0; i < 10; ++i)
        events.push_back(SampleEvent(TJournalKind::AlarmReceived, kStart.addSecs(i * 6 * 3600), QString::number(i)));
    j.Append(events);
    const TJournalWitness early =
        ParseJournalWitnesses(JournalWitnessLine(JournalId(j.file.Db()), 2, FullHashAt(j.file, 2), "test")).front();
    const QByteArray lastOfThe3rd = FullHashAt(j.file, 9);
    const TJournalWitness lastRemoved =
        ParseJournalWitnesses(JournalWitnessLine(JournalId(j.file.Db()), 9, lastOfThe3rd, "test")).front();
    const QDateTime noon(QDate(2026, 3, 4), QTime(12, 0));
    struct Case {
        QDateTime now;
        int days;
        int rowsLeft;
    };
    const Case cases[] = {
        {noon, 0, 10},
        {noon, 400, 10},
        {noon.addDays(401), 1, 10}, // the clock far ahead of the newest row: nothing goes
        {noon, 3, 9},
        {noon, 2, 5},
        {QDateTime(QDate(2026, 3, 5), QTime(2, 0)), 1, 1}, // the 5th has no rows: the newest day, the 4th, stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        const TPruneResult result = PruneJournal(j.file.Db(), j.head, c.now, c.days);
        ASSERT_NE(result.Outcome, TPruneOutcome::Failed) << result.Error.text().toStdString();
        if (c.now > noon.addDays(1)) {
            EXPECT_EQ(result.Outcome, TPruneOutcome::ClockAhead);
            EXPECT_TRUE(result.Text.contains("401 days past the newest row")) << result.Text.toStdString();
        }
        EXPECT_EQ(int(AlarmRows(j.file).size()), c.rowsLeft);
        const auto verified = VerifyJournal(j.file.Db());
        EXPECT_TRUE(verified.Whole()) << verified.Problems.join("; ").toStdString();
    }
    // Each prune is a row of the chain naming the rows it removed and the last one's hash.
    std::vector<TJournalRow> prunes;
    for (const TJournalRow &row : j.file.Rows())
        if (row.Event.Kind == TJournalKind::JournalPruned)
            prunes.push_back(row);
    ASSERT_EQ(prunes.size(), 3u);
    EXPECT_EQ(prunes.back().Event.Detail,
              "rows 6..9, days 2026-03-03..2026-03-03, last hash " + QString::fromLatin1(lastOfThe3rd.toHex()));
    const auto witnessed = VerifyJournal(j.file.Db(), {early, lastRemoved});
    ASSERT_EQ(witnessed.Witnesses.size(), 2u);
    EXPECT_EQ(witnessed.Witnesses[0].What, TWitnessCheck::Pruned);
    EXPECT_EQ(witnessed.Witnesses[1].What, TWitnessCheck::Holds);
    // New rows go on from the chain's end.
    j.Append({SampleEvent(TJournalKind::AlarmPainted, noon.addDays(1), "after")});
    EXPECT_EQ(j.file.Rows().back().Id, 14);
    EXPECT_TRUE(VerifyJournal(j.file.Db()).Whole());
}

} // namespace
