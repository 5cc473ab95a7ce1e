// The configuration's entries in the process-wide log: problems met while it
// is made, before the log starts, and the trace (its own test program, as it
// initialises that logger).
#include "ConfigTestSupport.h"
#include "config/TraceService.h"
#include "logging/uLogger.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace halvora::test;

namespace {

QString EverythingLogged(const QString &folder)
{
    QString all;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += QString::fromUtf8(ReadText(it.next()));
    return all;
}

} // namespace

class TraceTest : public ConfigFixture {};

// First in this program: the log must not have started yet.
TEST_F(TraceTest, ProblemsMetBeforeTheLogStartsReachTheLog)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    ASSERT_FALSE(TGlobalLogger::Global()->Initialized());
    WriteText(exeDir + "halvora.key", "[SECRETS]\nCIPHER_KEY=tooshort\n");
    QFile::setPermissions(exeDir + "halvora.key", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    WriteIni("[SETTING]\nPSW=F56408C6D0E2EBB7ED0DEF66AA2DD6CB\nPSWNURSE=1234\n");
    auto conf = Make(); // as the station does: configuration first, log afterwards
    ASSERT_EQ(ui->messages.size(), 1);
    const QString cipherError = ui->messages[0];

    TGlobalLogger::Global()->Initialize("HLV", "E");
    TGlobalLogger::Global()->Finalize();
    QDir::setCurrent(saved);
    const QString logged = EverythingLogged(cwd + "log");
    for (const QString &line : {QString("halvora.key can be read or written by other users"),
                                QString("CIPHER_KEY must be 32 bytes long"),
                                cipherError})
        EXPECT_TRUE(logged.contains(line)) << line.toStdString() << "\n" << logged.toStdString();
}

TEST_F(TraceTest, TracesOnlyAtFullDebugAndNeverForTheDashSource)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    TGlobalLogger::Global()->Initialize("HLV", "DEITW");

    WriteIni("[SETTING]\nDEBUG=3\n");
    TLevelTrace(Make()->Setting().fDebug).LogSw("Main", "traced at level three");
    TLevelTrace(3).LogSw("-", "never traced");
    TLevelTrace(2).LogSw("Bed", "not traced at level two");

    TGlobalLogger::Global()->Finalize();
    QDir::setCurrent(saved);
    const QString logged = EverythingLogged(cwd + "log");
    EXPECT_TRUE(logged.contains("[SW:Main] traced at level three")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("never traced"));
    EXPECT_FALSE(logged.contains("not traced at level two"));
}
