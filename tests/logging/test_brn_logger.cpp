/*
 * Tests the file logger TBRNLogger against a clock that the fixture sets by hand, so file names
 * and time stamps are known in advance. The logger takes a thread id, a level filter, a date
 * pattern and a base path. The expanded pattern is inserted after the base name, so a new file
 * begins whenever the expansion changes. Lines are written as UTF-8 ending in CR LF and are read
 * back after Flush.
 */
#include "logging/BRNLogger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file logger on a hand-set clock in a fresh folder.
class BRNLoggerTest : public ::testing::Test {
protected:
    // Thread id 123 appears in lines as LTID:000123. The lambda reads now on every entry, so a
    // test moves time by assigning to now.
    std::unique_ptr<TBRNLogger> make(const QString &level, const QString &pattern = "YYYYMMDDHH")
    {
        return std::make_unique<TBRNLogger>(
            123, level, pattern, dir.filePath("log/halvora.log"), QString(), [this] { return TLogTime::From(now); });
    }
    QByteArray read(const QString &name) const
    {
        QFile f(dir.filePath("log/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList files() const { return QDir(dir.filePath("log")).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QDateTime now{QDate(2025, 3, 14), QTime(9, 15, 2, 481)};
};

} // namespace

TEST_F(BRNLoggerTest, WritesLineLayoutAsUtf8WithCrLf)
{
    auto logger = make("E");
    // The message already carries its own bracketed prefix. The logger prepends only LTID, LT and
    // the level name.
    logger->Error(QStringLiteral("[HLV][CTID:5120][CT:2025-03-14 09:15:02.479] Fehler ä €"));
    logger->Flush();
    const QByteArray expected = QStringLiteral("[LTID:000123][LT:2025-03-14 09:15:02.481][ERROR][HLV][CTID:5120]"
                                               "[CT:2025-03-14 09:15:02.479] Fehler ä €\r\n")
                                    .toUtf8();
    EXPECT_EQ(read("halvora_2025031409.log"), expected); // no byte order mark
}

TEST_F(BRNLoggerTest, LevelFilterDecidesWhatReachesTheFile)
{
    // Filter letters ignore case. Write with an unknown letter counts as debug, so it is dropped
    // under "ei" and kept after SetLogLevel("D").
    auto logger = make("ei");
    logger->Info("i");
    logger->Error("e");
    logger->Debug("d");
    logger->Trace("t");
    logger->Warning("w");
    logger->Write('?', "unknown letter is debug");
    logger->Flush();
    // Only the info and error lines pass the "ei" filter.
    EXPECT_EQ(read("halvora_2025031409.log").count("\r\n"), 2);
    EXPECT_TRUE(read("halvora_2025031409.log").contains("[INFO]i\r\n"));

    logger->SetLogLevel("D");
    logger->Write('?', "unknown");
    logger->Flush();
    EXPECT_TRUE(read("halvora_2025031409.log").endsWith("[DEBUG]unknown\r\n"));
}

TEST_F(BRNLoggerTest, HourChangeSwitchesToNewFile)
{
    auto logger = make("E");
    logger->Error("first");
    now = now.addSecs(60);
    logger->Error("same hour");
    // Moving from hour 09 to hour 10 changes the YYYYMMDDHH expansion. The third entry therefore
    // opens halvora_2025031410.log, while the first two stay in the 09 file.
    now = QDateTime(QDate(2025, 3, 14), QTime(10, 0, 0, 1));
    logger->Error("next hour");
    EXPECT_EQ(logger->CurrentFileName(), dir.filePath("log/halvora_2025031410.log"));
    logger->Flush();

    EXPECT_EQ(files(), QStringList({"halvora_2025031409.log", "halvora_2025031410.log"}));
    EXPECT_EQ(read("halvora_2025031409.log").count("\r\n"), 2);
    EXPECT_TRUE(read("halvora_2025031410.log").endsWith("]next hour\r\n"));
}

// With no pattern the base path is used as it stands. A second logger on the same path appends to
// the file instead of truncating it.
TEST_F(BRNLoggerTest, EmptyPatternMeansOneFileAndExistingFileIsAppended)
{
    {
        auto logger = make("E", QString());
        logger->Error("one");
    }
    auto logger = make("E", QString());
    logger->Error("two");
    logger->Flush();
    EXPECT_EQ(files(), QStringList({"halvora.log"}));
    EXPECT_EQ(read("halvora.log").count("\r\n"), 2);
}

TEST_F(BRNLoggerTest, DeletedFileIsRecreatedByNextEntry)
{
    auto logger = make("E");
    logger->Error("before");
    logger->Flush();
    // The next entry recreates the removed file, and the file then holds only that entry.
    ASSERT_TRUE(QFile::remove(dir.filePath("log/halvora_2025031409.log")));
    logger->Error("after");
    logger->Flush();
    const QByteArray content = read("halvora_2025031409.log");
    EXPECT_EQ(content.count("\r\n"), 1);
    EXPECT_TRUE(content.endsWith("]after\r\n"));
}

TEST_F(BRNLoggerTest, UnopenableFileRaises)
{
    // A plain file named log stops the log folder from being created, so the first write throws
    // ELogFile.
    QFile blocker(dir.filePath("log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    auto logger = make("E");
    EXPECT_THROW(logger->Error("x"), ELogFile);
}
