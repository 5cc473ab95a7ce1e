/*
 * Tests TLoggerWriter, which queues each entry and writes it to a dated file on its own writer
 * thread, along with the bounded TLogQueue it uses. A line starts with the writer thread's LTID
 * and time, then the level and prefix, then a source tag. The tag is ETID/ET when the caller
 * passes an event thread id, otherwise BTID/BT when the information object gives a nonzero id,
 * otherwise CTID/CT for the calling thread. TerminateThread writes what is queued before stopping,
 * and a failed write is counted without ending the process.
 */
#include "logging/LogFormat.h"
#include "logging/LogQueue.h"
#include "logging/LoggerWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// An information object whose thread id a test can change between entries.
struct FixedInformation : ILoggerInformation {
    explicit FixedInformation(TThreadId id) : id(id) {}
    TThreadId GetThreadId() const override { return id; }
    TThreadId id;
};

class LoggerWriterTest : public ::testing::Test {
protected:
    // The clock always returns 09:00, so every line lands in station_2025031409.log.
    std::unique_ptr<TLoggerWriter> make(const QString &level, std::shared_ptr<ILoggerInformation> info = nullptr)
    {
        return std::make_unique<TLoggerWriter>(dir.filePath("log/station.log"),
                                               std::move(info),
                                               "HLV",
                                               TLoggerTypes{TLoggerType::ltTMSText},
                                               level,
                                               "YYYYMMDDHH",
                                               CurrentOsThreadId(),
                                               [] {
                                                   return TLogTime{2025, 3, 14, 9, 0, 0, 0};
                                               });
    }
    QStringList lines() const
    {
        QFile f(dir.filePath("log/station_2025031409.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(LoggerWriterTest, PrefixNamesTheThreadThatLogged)
{
    auto writer = make("EITWD");
    writer->Error("from caller");
    writer->Info("from event", 777);
    // Logged from a new thread, so its CTID is that thread's id rather than the test's.
    std::thread([&] { writer->Warning("from other thread"); }).join();
    // Writes out the queue and stops the writer thread, so the file is complete before it is read.
    writer->TerminateThread();

    const QStringList got = lines();
    ASSERT_EQ(got.size(), 3);
    const QString ltid = FormatLoggerThreadId(writer->WriterThreadId());
    EXPECT_EQ(got[0],
              "[LTID:" + ltid + "][LT:2025-03-14 09:00:00.000][ERROR][HLV][CTID:" +
                  QString::number(CurrentOsThreadId()) + "][CT:2025-03-14 09:00:00.000] from caller");
    // Passing 777 as the event thread id replaces CTID/CT with ETID/ET.
    EXPECT_TRUE(got[1].contains("][INFO][HLV][ETID:777][ET:2025-03-14 09:00:00.000] from event"));
    EXPECT_TRUE(got[2].contains("][WARN][HLV][CTID:"));
    EXPECT_FALSE(got[2].contains("[CTID:" + QString::number(CurrentOsThreadId()) + "]"));
    EXPECT_NE(writer->WriterThreadId(), CurrentOsThreadId());
}

TEST_F(LoggerWriterTest, InformationObjectGivesBtidUnlessItAnswersZero)
{
    auto info = std::make_shared<FixedInformation>(4242);
    auto writer = make("E", info);
    writer->Error("with info");
    // With the id now zero, the next line falls back to the calling thread's CTID.
    info->id = 0;
    writer->Error("info answers zero");
    // An explicit event id takes precedence over the information object.
    writer->Error("event wins", 9);
    writer->TerminateThread();

    const QStringList got = lines();
    ASSERT_EQ(got.size(), 3);
    EXPECT_TRUE(got[0].contains("[HLV][BTID:4242][BT:"));
    EXPECT_TRUE(got[1].contains("[HLV][CTID:"));
    EXPECT_TRUE(got[2].contains("[HLV][ETID:9][ET:"));
}

TEST_F(LoggerWriterTest, TerminateWritesEverythingStillQueued)
{
    auto writer = make("E");
    constexpr int kLines = 30000; // more than two writer batches
    for (int i = 0; i < kLines; ++i)
        writer->Error(QString::number(i));
    writer->TerminateThread();

    const QStringList got = lines();
    ASSERT_EQ(got.size(), kLines);
    EXPECT_TRUE(got.front().endsWith("] 0"));
    EXPECT_TRUE(got.back().endsWith("] " + QString::number(kLines - 1)));
    EXPECT_EQ(writer->QueuedCount(), 0u);

    // After TerminateThread, new entries are discarded and a second call has no effect.
    writer->Error("after terminate is dropped");
    writer->TerminateThread(); // second call is harmless
    EXPECT_EQ(lines().size(), kLines);
}

TEST_F(LoggerWriterTest, UnwritableFileCostsLinesNotTheProcess)
{
    {
        // A file named log blocks the folder, so the writer thread's first attempt fails.
        QFile blocker(dir.filePath("log"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto writer = make("E");
    writer->Error("lost");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The test polls for up to 10 seconds because the failure happens on the writer thread, not in
    // Error.
    while (writer->ProcessedCount() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(writer->ProcessedCount(), 1u) << "the writer thread never took the line";
    EXPECT_EQ(writer->FailedCount(), 1u);

    // Once the blocker is removed, the next write can create the folder. The lost line is not
    // retried.
    ASSERT_TRUE(QFile::remove(dir.filePath("log")));
    writer->Error("written once the folder can be made");
    writer->TerminateThread();
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].endsWith("] written once the folder can be made"));
}

// A queue with room for two: a third Push blocks until PopBatch frees a slot and then succeeds. A
// Push still blocked when Close is called returns false, and its entry is dropped. Entries already
// queued can still be popped after Close.
TEST(LogQueue, FullQueueBlocksPushUntilSpaceOrClose)
{
    TLogQueue queue(2);
    ASSERT_TRUE(queue.Push({'E', "a"}));
    ASSERT_TRUE(queue.Push({'E', "b"}));

    auto blocked = std::async(std::launch::async, [&] { return queue.Push({'E', "c"}); });
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    std::vector<TLogEntry> out;
    // PopBatch appends at most the given count to out and returns how many entries it took.
    EXPECT_EQ(queue.PopBatch(out, 1), 1u);
    EXPECT_TRUE(blocked.get());
    EXPECT_EQ(queue.Size(), 2u);

    auto dropped = std::async(std::launch::async, [&] { return queue.Push({'E', "d"}); });
    EXPECT_EQ(dropped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    queue.Close();
    EXPECT_FALSE(dropped.get());
    // After Close, the queued b and c are still handed out, so out holds a, b and c.
    EXPECT_EQ(queue.PopBatch(out, 10), 2u);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Text, "a");
    EXPECT_EQ(out[2].Text, "c");
}
