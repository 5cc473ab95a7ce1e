// The trace entry through the process-wide logger (its own test program, as
// it initialises that logger).
#include "ConfigTestSupport.h"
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

class TraceTest : public ConfigFixture
{
};

TEST_F(TraceTest, TracesOnlyAtFullDebugAndNeverForTheDashSource)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    TGlobalLogger::Global()->Initialize("HLV", "DEITW");

    WriteIni("[SETTING]\nDEBUG=3\n");
    auto conf = Make();
    conf->LogSw("Main", "traced at level three");
    conf->LogSw("-", "never traced");
    conf->fDebug = 2;
    conf->LogSw("Bed", "not traced at level two");

    TGlobalLogger::Global()->Finalize();
    QDir::setCurrent(saved);
    const QString logged = EverythingLogged(cwd + "log");
    EXPECT_TRUE(logged.contains("[SW:Main] traced at level three")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("never traced"));
    EXPECT_FALSE(logged.contains("not traced at level two"));
}
