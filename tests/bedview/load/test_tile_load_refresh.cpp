// The refresher on real journal files: the loads of the last day arrive on
// the main thread, and a journal that cannot be read shows no number and is
// told once, not at every read.
#include "bedview/load/TileLoadRefresh.h"

#include "JournalTestKit.h"

#include "journal/JournalSchema.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Writes one received alarm per (bed, minutes ago) into a new journal at aPath.
void WriteAlarms(const QString &aPath, const std::vector<std::pair<QString, int>> &aAlarms)
{
    // Creates the journal file at aPath, so these tests write into a fresh temporary directory.
    TJournalFile file(aPath);
    QString error;
    ASSERT_EQ(EnsureJournalSchema(file.Db(), error), TSchemaOutcome::Ready) << error.toStdString();
    std::vector<TJournalEvent> events;
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[bed, minutesAgo] : aAlarms) {
        // Each alarm's time is counted back from the wall clock, so "25 * 60" minutes is 25 hours
        // before the refresher reads it.
        TJournalEvent e = JournalEvent(TJournalKind::AlarmReceived, now.addSecs(-60 * qint64(minutesAgo)));
        // The guid joins bed and minutes, so it stays distinct as long as no bed repeats a minute
        // value.
        e.Bed = bed, e.Guid = QStringLiteral("%1-%2").arg(bed).arg(minutesAgo), e.Severity = QStringLiteral("high");
        events.push_back(e);
    }
    // Rows are appended from the start of a new chain.
    TChainHead head{0, JournalChainOrigin(), 0};
    QSqlError sqlError;
    ASSERT_TRUE(AppendJournalRows(file.Db(), head, events, sqlError)) << sqlError.text().toStdString();
}

// Records every answer and fault the refresher hands back. The beds callback always offers BED01
// to BED03.
struct TRecorder {
    std::vector<TTileLoadAnswer> Answers;
    QStringList Faults;
    bool OffMainThread = false;
    std::unique_ptr<TTileLoadRefresh> Refresh(const QString &aPath)
    {
        return std::make_unique<TTileLoadRefresh>(
            aPath,
            [] {
                return QStringList{"BED01", "BED02", "BED03"};
            },
            [this](const TTileLoadAnswer &aAnswer) {
                // Latched with |=, so a single answer delivered off the main thread is enough to
                // fail the test.
                OffMainThread |= QThread::currentThread() != qApp->thread();
                Answers.push_back(aAnswer);
            },
            [this](const QString &aError) { Faults << aError; },
            TTileLoadTiming{0, 30});
    }
};

} // namespace

TEST(TileLoadRefresh, TheLastDaysAlarmsOfEachBedReachTheMainThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.sqlite");
    // BED01 has alarms 25 h, 2 h and 1 min ago, so two count. BED02 has alarms 30 min and 24 h 5
    // min ago, so one counts. BED01 is the only noisiest bed: one tenth of the two beds with
    // alarms is rounded up to one bed.
    WriteAlarms(path, {{"BED01", 25 * 60}, {"BED01", 120}, {"BED01", 1}, {"BED02", 30}, {"BED02", 24 * 60 + 5}});
    TRecorder recorder;
    const auto refresh = recorder.Refresh(path);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.Answers.empty(); }));
    const TTileLoadAnswer &answer = recorder.Answers.front();
    EXPECT_TRUE(answer.Error.isEmpty()) << answer.Error.toStdString();
    EXPECT_EQ(answer.Loads.at("BED01"), (TTileLoad{2, true})) << "the alarm of 25 h ago is not counted";
    EXPECT_EQ(answer.Loads.at("BED02"), (TTileLoad{1, false}));
    EXPECT_EQ(answer.Loads.at("BED03"), (TTileLoad{0, false}));
    EXPECT_FALSE(recorder.OffMainThread);
    EXPECT_TRUE(recorder.Faults.isEmpty());
}

TEST(TileLoadRefresh, AJournalThatCannotBeReadShowsNoNumberAndIsToldOnceAStretch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.sqlite");
    TRecorder recorder;
    // No file exists at path yet, so every read fails.
    const auto refresh = recorder.Refresh(path);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Answers.size() >= 4; }));
    for (const TTileLoadAnswer &answer : recorder.Answers) {
        EXPECT_FALSE(answer.Error.isEmpty());
        EXPECT_TRUE(answer.Loads.empty()) << "no number on any tile";
    }
    // Four or more failed reads, yet the fault callback has run exactly once for the whole
    // stretch.
    EXPECT_EQ(recorder.Faults.size(), 1) << recorder.Faults.join(u'\n').toStdString();

    // Made aside and moved in whole, so no read sees half a file.
    WriteAlarms(dir.filePath("aside.sqlite"), {{"BED03", 5}});
    ASSERT_TRUE(QFile::rename(dir.filePath("aside.sqlite"), path));
    // Waits for the first read of the renamed-in journal. BED03 is then the only bed with alarms,
    // and so the noisiest.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Answers.back().Error.isEmpty(); }));
    EXPECT_EQ(recorder.Answers.back().Loads.at("BED03"), (TTileLoad{1, true}));

    // A file that is no database: a second stretch, told once again.
    QFile::remove(path);
    // Overwrites the journal with bytes that form no database. Unlike the missing file, the file
    // now exists but cannot be read.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, '\x13'));
    damaged.close();
    const std::size_t before = recorder.Answers.size();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Answers.size() >= before + 4; }));
    EXPECT_TRUE(recorder.Answers.back().Loads.empty());
    // The earlier successful read ended the first stretch, so this new stretch of failures is
    // reported once more, making two in all.
    EXPECT_EQ(recorder.Faults.size(), 2) << recorder.Faults.join(u'\n').toStdString();
}
