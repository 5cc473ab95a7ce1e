/*
 * Tests TServiceScript, which builds shell scripts that stop processes and start services, plus
 * the helpers that name the script and the stop marker. Lines are collected in memory and WriteTo
 * writes them to a file, which the tests run with /bin/sh. Names from outside are expected to stay
 * single shell words. The file must not be writable by group or others, an existing link at the
 * path must be replaced, and a failed write must throw.
 */
#include "DummyProcess.h"

#include "platform/process/ServiceScript.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using halvora::test::TDummyProgram;

namespace {

// Runs the script as an argument to /bin/sh, so it needs no execute bit; waits up to 10 s and
// returns the exit code.
int runWithShell(const QString &path)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {path});
    shell.waitForFinished(10000);
    return shell.exitCode();
}

} // namespace

TEST(ServiceScript, NamesAndMarkerLiveInTheTempFolder)
{
    EXPECT_EQ(DefaultServiceTempFolder(), QStringLiteral("/quenby/temp"));
    EXPECT_EQ(ServiceStopMarkerPath(QStringLiteral("/t")), QStringLiteral("/t/skorvex.off"));
    // The index is zero-padded to two digits: 7 gives "07", while 59 stays "59".
    EXPECT_EQ(ServiceScriptPath(QStringLiteral("/t"), 7), QStringLiteral("/t/batchkill07.sh"));
    EXPECT_EQ(ServiceScriptPath(QStringLiteral("/t"), 59), QStringLiteral("/t/batchkill59.sh"));
}

TEST(ServiceScript, WritesNoKillLineWithoutAProcessId)
{
    TServiceScript script;
    // Pid 0 gives a comment line instead of a kill line, so no "kill -9 0" can reach the whole
    // process group.
    script.StopProcess(0);
    script.StopProcess(4242);
    script.StartService(QStringLiteral("ztxSvc"));
    // The service name is expected in single quotes after "--", so it cannot be read as an option.
    EXPECT_EQ(script.Lines(),
              (QStringList{"#!/bin/sh", "# no running process found", "kill -9 4242", "systemctl start -- 'ztxSvc'"}));
}

TEST(ServiceScript, OutsideNamesStayOneShellWord)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("pwned"));
    TServiceScript script;
    // Three ways of leaving a word: closing the single quotes, command substitution and backticks.
    // Each would create the marker file if the shell ran it.
    for (const QString &name : {QStringLiteral("x'; touch ") + marker + QStringLiteral("; echo '"),
                                QStringLiteral("$(touch ") + marker + QStringLiteral(")"),
                                QStringLiteral("`touch ") + marker + QStringLiteral("`")})
        script.EchoServiceFor(name);
    const QString path = dir.filePath(QStringLiteral("batchkill00.sh"));
    script.WriteTo(path);
    // Exit code 0 shows the echo lines ran as plain text.
    EXPECT_EQ(runWithShell(path), 0);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ServiceScript, StopLineEndsTheProcessWhenRun)
{
    TDummyProgram dummy;
    const quint32 pid = dummy.Start();
    QTemporaryDir dir;
    TServiceScript script;
    script.EchoServiceFor(dummy.Name());
    script.StopProcess(pid);
    const QString path = ServiceScriptPath(dir.path(), 12);
    script.WriteTo(path);
    // Group write, others write and others read must all be clear.
    EXPECT_EQ(QFile::permissions(path) & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther),
              QFile::Permissions());
    EXPECT_EQ(runWithShell(path), 0);
    // Running the script's kill line must end the dummy copy.
    EXPECT_TRUE(dummy.WaitUntilNoneRuns());
}

TEST(ServiceScript, ReplacesALinkInsteadOfWritingThroughIt)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    const QString path = ServiceScriptPath(dir.path(), 3);
    // The script path is made a symlink to a file holding "keep".
    ASSERT_TRUE(QFile::link(victim, path));

    TServiceScript().WriteTo(path);

    EXPECT_FALSE(QFileInfo(path).isSymLink());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The target still holds "keep", so the writer did not write through the link.
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

TEST(ServiceScript, FailsLoudlyWhenTheFolderCannotBeWritten)
{
    // The file cannot be created under /proc, and WriteTo must throw runtime_error there rather
    // than carry on silently.
    EXPECT_THROW(TServiceScript().WriteTo(QStringLiteral("/proc/skvx/batchkill00.sh")), std::runtime_error);
}
