// The hash chain over a real journal file: each way of tampering shows at
// the row where the chain breaks; retention keeps the rest verifiable.

#include "JournalTestKit.h"
#include "journal/JournalRetention.h"
#include "journal/JournalSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 3, 1), QTime(22, 0));

class JournalChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_EQ(EnsureJournalSchema(file.Db(), error), TSchemaOutcome::Ready) << error.toStdString();
    }
    // aCount rows, one every aStepMinutes from kStart.
    void Append(int aCount, int aStepMinutes = 1)
    {
        std::vector<TJournalEvent> events;
        for (int i = 0; i < aCount; ++i)
            events.push_back(SampleEvent(TJournalKind::AlarmReceived,
                                         kStart.addSecs(qint64(head.LastId + i) * aStepMinutes * 60),
                                         QString::number(head.LastId + i + 1)));
        QSqlError error;
        ASSERT_TRUE(AppendJournalRows(file.Db(), head, events, error)) << error.text().toStdString();
    }

    QTemporaryDir dir;
    TJournalFile file{dir.filePath("j.sqlite")};
    TChainHead head{0, JournalChainOrigin(), 0};
};

TEST_F(JournalChainTest, AnUntouchedJournalVerifies)
{
    Append(5);
    Append(3);
    const TJournalVerification result = VerifyJournal(file.Db());
    EXPECT_EQ(result.Rows, 8);
    EXPECT_FALSE(result.Break.has_value()) << result.Break->Reason.toStdString();
    EXPECT_TRUE(result.Error.isEmpty());
}

TEST_F(JournalChainTest, TamperingBreaksTheChainWhereItHappened)
{
    struct Case {
        const char *what;
        const char *sql;
        qint64 breaksAt; // 0: at the end of the chain
    };
    const Case cases[] = {
        {"a text edited", "UPDATE events SET bed = 'BED-X' WHERE id = 4", 4},
        {"a time edited", "UPDATE events SET station_ms = station_ms + 1000 WHERE id = 2", 2},
        {"a field's text moved to the next field",
         "UPDATE events SET device = device || value, value = '' WHERE id = 3", 3},
        {"a row deleted", "DELETE FROM events WHERE id = 3", 4},
        {"the first row deleted", "DELETE FROM events WHERE id = 1", 2},
        {"the last row deleted", "DELETE FROM events WHERE id = 6", 0},
        {"a row inserted", "INSERT INTO events SELECT 35, station_ms, day, kind, server_time, bed, device, "
                           "parameter, value, severity, description, guid, destination, actor, detail, hash "
                           "FROM events WHERE id = 3", 35},
        {"a row renumbered", "UPDATE events SET id = 7 WHERE id = 6", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir caseDir;
        TJournalFile caseFile(caseDir.filePath("j.sqlite"));
        QString error;
        ASSERT_EQ(EnsureJournalSchema(caseFile.Db(), error), TSchemaOutcome::Ready);
        TChainHead caseHead{0, JournalChainOrigin(), 0};
        std::vector<TJournalEvent> events;
        for (int i = 0; i < 6; ++i)
            events.push_back(SampleEvent(TJournalKind::TakenInCharge, kStart.addSecs(i * 60), QString::number(i)));
        QSqlError sqlError;
        ASSERT_TRUE(AppendJournalRows(caseFile.Db(), caseHead, events, sqlError));

        // Whoever edits the file can drop the guard against updates too.
        caseFile.Exec("DROP TRIGGER events_append_only");
        caseFile.Exec(c.sql);
        const TJournalVerification result = VerifyJournal(caseFile.Db());
        ASSERT_TRUE(result.Break.has_value());
        EXPECT_EQ(result.Break->RowId, c.breaksAt) << result.Break->Reason.toStdString();
    }
}

TEST_F(JournalChainTest, RowsCannotBeUpdatedThroughSql)
{
    Append(2);
    QSqlQuery q(file.Db());
    EXPECT_FALSE(q.exec("UPDATE events SET bed = 'x' WHERE id = 1"));
    EXPECT_TRUE(q.lastError().text().contains("never changed"));
}

TEST_F(JournalChainTest, RetentionRemovesWholeOldDaysAndTheRestStillVerifies)
{
    // 3 days of rows, one every 6 hours from 1 March 22:00: the 1st has one
    // row, the 2nd and the 3rd four each, the 4th one.
    Append(10, 6 * 60);
    const QDate today(2026, 3, 4);
    struct Case {
        int days;
        int rowsLeft;
    };
    for (const Case c : {Case{0, 10}, Case{400, 10}, Case{3, 9}, Case{2, 5}, Case{1, 1}}) {
        SCOPED_TRACE(c.days);
        const auto firstDay = FirstJournalDayKept(today, c.days);
        if (firstDay) {
            QSqlError error;
            ASSERT_TRUE(PruneJournalBefore(file.Db(), *firstDay, error).has_value()) << error.text().toStdString();
        }
        const auto rows = file.Rows();
        ASSERT_EQ(int(rows.size()), c.rowsLeft);
        if (firstDay) {
            EXPECT_GE(rows.front().Event.StationTime.date().toJulianDay(), *firstDay);
        }
        EXPECT_FALSE(VerifyJournal(file.Db()).Break.has_value());
    }
    // New rows go on from the chain's end; a pruned-away head still verifies.
    Append(2);
    EXPECT_EQ(file.Rows().back().Id, 12);
    const auto afterPrune = VerifyJournal(file.Db());
    EXPECT_FALSE(afterPrune.Break.has_value()) << afterPrune.Break->Reason.toStdString();
    QSqlError error;
    ASSERT_TRUE(PruneJournalBefore(file.Db(), today.toJulianDay() + 10, error).has_value());
    EXPECT_TRUE(file.Rows().empty());
    EXPECT_FALSE(VerifyJournal(file.Db()).Break.has_value());
    QSqlError headError;
    const auto restarted = ReadChainHead(file.Db(), headError);
    ASSERT_TRUE(restarted.has_value());
    EXPECT_EQ(restarted->LastId, 12);
}

} // namespace
