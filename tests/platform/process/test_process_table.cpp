/*
 * Tests the process table reader and process ending against real processes: dummy-helper copies, a
 * forked child left unreaped, and the test process itself. A running copy must be listed by its
 * file name and full path. EndProcessById must refuse dangerous pids, and a zombie must not be
 * listed. TSystemProcesses::StartDetached must pass arguments unchanged and not through a shell.
 */
#include "DummyProcess.h"

#include "platform/process/ProcessSystem.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using halvora::test::TDummyProgram;

namespace {

// Linear search by pid; the returned pointer points into the table and is valid only while that
// vector lives.
const TProcess *findPid(const std::vector<TProcess> &table, quint32 pid)
{
    for (const TProcess &process : table) {
        if (process.PID == pid)
            return &process;
    }
    return nullptr;
}

} // namespace

TEST(ProcessTable, ListsARunningProgramByItsFileNameAndEndsIt)
{
    TDummyProgram dummy;
    const quint32 pid = dummy.Start();

    const std::vector<TProcess> table = ReadProcessTable();
    const TProcess *listed = findPid(table, pid);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->Process, dummy.Name());
    EXPECT_EQ(listed->ImagePath, dummy.Path());

    // Success is reported by EndProcessById and then confirmed by the name vanishing from the
    // table.
    EXPECT_TRUE(EndProcessById(pid));
    EXPECT_TRUE(dummy.WaitUntilNoneRuns());
}

TEST(ProcessTable, NeverEndsPidZeroOneOrItself)
{
    // kill(0) would hit our own process group and kill(-1) everything we own:
    // if the guard failed this test would not survive to report.
    for (quint32 pid : {0u, 1u, static_cast<quint32>(::getpid()), 0xFFFFFFFFu})
        EXPECT_FALSE(EndProcessById(pid)) << pid;
    EXPECT_TRUE(IsProtectedPid(static_cast<quint32>(::getpid())));
}

TEST(ProcessTable, LeavesOutAProcessThatHasEndedButIsNotReaped)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves at once through _exit, which skips the parent's atexit handlers and stdio
    // buffers it inherited.
    if (child == 0)
        ::_exit(0);
    // Give the child time to end; it stays a zombie until we reap it.
    siginfo_t info{};
    // WNOWAIT waits for the exit without reaping it, so the child is a zombie while the table is
    // read.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(findPid(ReadProcessTable(), static_cast<quint32>(child)), nullptr);
    ::waitpid(child, nullptr, 0);
}

TEST(ProcessSystem, StartsDetachedWithArgumentsVerbatimAndNoShell)
{
    TDummyProgram dummy;
    TSystemProcesses system;
    // The first entry is the program and the rest are its arguments; "$(touch pwned);x" would
    // create a file only if a shell interpreted it.
    const QStringList arguments{
        dummy.Path(), QStringLiteral("two words"), QStringLiteral("$(touch pwned);x"), QStringLiteral("HIDE")};
    QString error;
    ASSERT_TRUE(system.StartDetached(arguments, &error)) << error.toStdString();
    ASSERT_TRUE(dummy.WaitForStarts(1));
    // The recorded arguments must match exactly, including the space kept inside one argument.
    EXPECT_EQ(dummy.Starts().front().arguments, arguments.mid(1));
    // The relative path is checked in the current folder, where a shell would have run touch.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST(ProcessSystem, ReportsAProgramThatCannotStart)
{
    TSystemProcesses system;
    // Both an empty list and a path that does not exist must fail and fill in an error text.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("/nonexistent/skvx-none")}}) {
        QString error;
        EXPECT_FALSE(system.StartDetached(arguments, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}
