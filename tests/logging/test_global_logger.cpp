/*
 * Tests the process-wide TGlobalLogger and the LogError and LogDebug helpers, which write to log/
 * below the current folder. The fixture therefore runs each test with the current folder set to a
 * temporary one. Entries logged before Initialize are held and written once the level filter is
 * known. Only the first Initialize takes effect, entries after Finalize are dropped, and the file
 * is named test_logging_ followed by ten digits.
 */
#include "logging/LoggerWriter.h"
#include "logging/uLogger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a test with the current directory in a fresh folder, since the global
// logger writes below the current directory.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An invalid temporary folder would send the log into the real current folder, so the test
        // stops first.
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Reads every file under log/ and splits its text on CR LF, dropping empty pieces.
    QStringList logLines() const
    {
        QStringList lines;
        QDir logDir(dir.filePath(QStringLiteral("log")));
        for (const QString &name : logDir.entryList(QDir::Files)) {
            QFile f(logDir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return lines;
    }

    QTemporaryDir dir;
    QString previous;
};

} // namespace

// A logger that was never initialized throws ELoggerNotInitialized from Instance, yet calling
// Finalize on it is harmless.
TEST(GlobalLogger, InstanceThrowsWithoutInitialisation)
{
    TGlobalLogger logger;
    EXPECT_FALSE(logger.Initialized());
    try {
        logger.Instance();
        FAIL() << "Instance must throw";
    } catch (const ELoggerNotInitialized &e) {
        EXPECT_STREQ(e.what(), "TGlobalLogger not initialized. Call Initialize() first.");
    }
    EXPECT_NO_THROW(logger.Finalize());
}

TEST_F(InTempDir, GlobalLoggerWritesErrorsOnlyWithFilterEAndKeepsFirstSettings)
{
    TGlobalLogger *global = TGlobalLogger::Global();
    ASSERT_NE(global, nullptr);
    // Logged while the station is still being set up: held for the log.
    EXPECT_NO_THROW(LogError(QStringLiteral("before the log started")));
    EXPECT_NO_THROW(LogDebug(QStringLiteral("held debug, not written with filter E")));
    // LogDebugWanted answers true until the filter is known; after Initialize it follows the
    // filter.
    EXPECT_TRUE(LogDebugWanted()) << "held until the log's level is known";
    global->Initialize(QStringLiteral("HLV"), QStringLiteral("E"));
    // Ignored: the HLV prefix and filter E from the first call stay in force.
    global->Initialize(QStringLiteral("OTHER"), QStringLiteral("EDITW"));
    // Callers skip building the lines the level drops.
    EXPECT_FALSE(LogDebugWanted());
    EXPECT_TRUE(global->Wants('E'));
    LogError(QStringLiteral("Connection error (lFrame not assigned)"));
    LogDebug(QStringLiteral("not written with filter E"));
    global->Finalize();
    EXPECT_FALSE(global->Wants('E'));
    // Dropped, because the log has been finalized.
    LogError(QStringLiteral("after finalize"));

    const QStringList lines = logLines();
    // Only the held error and the later error reach the file; both debug lines are removed by
    // filter E.
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] before the log started")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("][ERROR][HLV][CTID:")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] Connection error (lFrame not assigned)")));
    const QStringList files = QDir(dir.filePath(QStringLiteral("log"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^test_logging_\\d{10}\\.log$")).match(files[0]).hasMatch())
        << files[0].toStdString();
}
