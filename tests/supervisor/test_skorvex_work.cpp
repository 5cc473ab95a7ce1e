/*
 * Runs TSkorvexWork against real processes started from TDummyProgram. The tests check that a
 * plain run ends every process of a name and starts nothing, that a restart ends the old process
 * and starts the program from DIR= with PARAM=, and that refused ends are retried before the
 * restart. They also check that under a service unit systemctl is asked instead, that HIDE is
 * passed on, and how list files, a missing list and no arguments are handled. Two IProcessSystem
 * wrappers sit over TSystemProcesses: one refuses a set number of ends and records whether the old
 * name still ran at restart, the other records ends and starts without performing them.
 */
#include "DummyProcess.h"
#include "SkorvexTestKit.h"

#include "supervisor/uKillName.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvora::test;

namespace {

// The real system, except that the first few attempts to end a process are
// refused, as for a process that cannot be opened. It also notes whether a
// process of the name still ran when the restart was started.
class TStubbornProcesses final : public IProcessSystem {
public:
    // fRefusals counts down; once it reaches zero, every End goes to the real system.
    TStubbornProcesses(int refusals, QString name) : fRefusals(refusals), fName(std::move(name)) {}
    std::vector<TProcess> Processes() const override { return fReal.Processes(); }
    // The first fRefusals calls report failure without touching the process, which the work must
    // handle like a process it cannot open.
    bool End(quint32 pid) override
    {
        if (fRefusals > 0) {
            --fRefusals;
            return false;
        }
        return fReal.End(pid);
    }
    // The table is checked just before the start is delegated, so fOldRanAtRestart tells whether
    // the old process was still alive when the restart began.
    bool StartDetached(const QStringList &arguments, QString *error) override
    {
        fOldRanAtRestart = IsNameRunning(fReal, fName);
        return fReal.StartDetached(arguments, error);
    }
    // Starts as true, so a run that never restarts fails the test's EXPECT_FALSE.
    bool fOldRanAtRestart = true;

private:
    TSystemProcesses fReal;
    int fRefusals;
    QString fName;
};

// Looks the pid up in a fresh read of the process table, so a reused pid would also count as
// running.
bool isRunning(quint32 pid)
{
    for (const TProcess &process : ReadProcessTable()) {
        if (process.PID == pid)
            return true;
    }
    return false;
}

} // namespace

// A numeric second argument is a delay, not a restart: all three dummy processes end, no new one
// starts, and a bystander with another name survives.
TEST(SkorvexWork, KillOnlyEndsEveryProcessOfTheNameAndStartsNothing)
{
    TDummyProgram dummy;
    TDummyProgram bystander;
    for (int i = 0; i < 3; ++i)
        dummy.Start();
    bystander.Start();
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());

    EXPECT_EQ(RunToEnd(work, {dummy.Name(), QStringLiteral("4000")}), 0);

    EXPECT_TRUE(dummy.WaitUntilNoneRuns());
    EXPECT_EQ(dummy.Starts().size(), 3u);
    EXPECT_EQ(bystander.RunningPids().size(), 1u);
}

// KillName matches the full image path as well as the bare name in any case and returns how many
// processes it ended: two by path, one by the upper-cased name, and zero for an empty name.
TEST(SkorvexWork, MatchesTheFullImagePathAndNameInAnyCase)
{
    TDummyProgram dummy;
    const quint32 first = dummy.Start();
    const quint32 second = dummy.Start();
    TSystemProcesses system;
    EXPECT_EQ(KillName(system, dummy.Path()), 2);
    EXPECT_TRUE(dummy.WaitUntilNoneRuns());
    EXPECT_FALSE(isRunning(first) || isRunning(second));

    dummy.Start();
    EXPECT_EQ(KillName(system, dummy.Name().toUpper()), 1);
    EXPECT_EQ(KillName(system, QString()), 0);
}

// DIR= without its trailing separator still resolves to the dummy's folder, and PARAM= becomes the
// restarted program's single argument. RestartCommandLine joins the path and the parameter with
// one space.
TEST(SkorvexWork, RestartEndsTheOldProcessAndStartsFromDirWithParam)
{
    TDummyProgram dummy;
    const quint32 old = dummy.Start({QStringLiteral("dir=/data/cfg")});
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    QString folderWithoutSeparator = dummy.Folder();
    // chop(1) removes the separator that Folder() ends with.
    folderWithoutSeparator.chop(1);

    EXPECT_EQ(RunToEnd(work,
                       {dummy.Name(),
                        QStringLiteral("restart"),
                        QStringLiteral("DIR=") + folderWithoutSeparator,
                        QStringLiteral("PARAM=dir=/data/cfg/")}),
              0);

    ASSERT_TRUE(dummy.WaitForStarts(2));
    const TDummyStart restarted = dummy.Starts().back();
    EXPECT_EQ(restarted.arguments, QStringList{QStringLiteral("dir=/data/cfg/")});
    EXPECT_FALSE(isRunning(old));
    EXPECT_EQ(dummy.RunningPids(), std::vector<quint32>{restarted.pid});
    EXPECT_EQ(work.RestartCommandLine(), dummy.Path() + QStringLiteral(" dir=/data/cfg/"));
}

// Three refused ends are retried until the fourth succeeds, and only then is the program started
// again; fOldRanAtRestart being false confirms that the old process was gone by then.
TEST(SkorvexWork, WaitsWhileTheOldProcessSurvivesThenRestarts)
{
    TDummyProgram dummy;
    const quint32 old = dummy.Start();
    TSkorvexFolder folder;
    TStubbornProcesses system(3, dummy.Name());
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    QStringList progress;
    QObject::connect(&work, &TSkorvexWork::ProgressChanged, [&](const QString &line) { progress << line; });

    EXPECT_EQ(RunToEnd(work, {dummy.Name(), QStringLiteral("RESTART"), QStringLiteral("DIR=") + dummy.Folder()}), 0);

    EXPECT_FALSE(system.fOldRanAtRestart);
    EXPECT_FALSE(isRunning(old));
    ASSERT_TRUE(dummy.WaitForStarts(2));
    // Each progress line but the last must have the form <three two-digit fields separated by
    // dots> process <name> open, with a trailing space.
    const QRegularExpression open(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d process ") + dummy.Name() + " open $");
    ASSERT_GE(progress.size(), 4); // three refusals, then the end, then the run
    for (qsizetype i = 0; i + 1 < progress.size(); ++i)
        EXPECT_TRUE(open.match(progress[i]).hasMatch()) << progress[i].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d run ") + dummy.Name() + "$")
                    .match(progress.back())
                    .hasMatch())
        << progress.back().toStdString();
}

namespace {

// The real process table; starts are only noted, ends are counted.
class TRecordingProcesses final : public IProcessSystem {
public:
    std::vector<TProcess> Processes() const override { return fReal.Processes(); }
    // Each end is counted and reported as done without ending anything, so fEnds shows any
    // attempt.
    bool End(quint32) override
    {
        ++fEnds;
        return true;
    }
    // Starts are recorded as argument lists and never performed.
    bool StartDetached(const QStringList &arguments, QString *) override
    {
        fStarts.push_back(arguments);
        return true;
    }
    int fEnds = 0;
    std::vector<QStringList> fStarts;

private:
    TSystemProcesses fReal;
};

} // namespace

// Under its systemd user unit the station's restart and stop go to the
// service manager; ending the main process here would make it start a
// second station.
TEST(SkorvexWork, UnderAServiceUnitAsksTheServiceManagerAndEndsNothing)
{
    TDummyProgram dummy;
    dummy.Start();
    const struct {
        QStringList arguments;
        QString verb;
    } cases[] = {
        {{dummy.Name(), QStringLiteral("restart"), QStringLiteral("DIR=") + dummy.Folder()}, QStringLiteral("restart")},
        {{dummy.Name(), QStringLiteral("DIR=") + dummy.Folder()}, QStringLiteral("stop")},
    };
    for (const auto &c : cases) {
        TSkorvexFolder folder;
        TRecordingProcesses system;
        TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
        // After HandOverTo, a restart sends systemctl --user --no-block restart and a plain run
        // sends stop, exactly once each, with the given unit name, and no End is attempted.
        work.HandOverTo(QStringLiteral("halvora.service"));

        EXPECT_EQ(RunToEnd(work, c.arguments), 0);

        EXPECT_EQ(system.fEnds, 0);
        ASSERT_EQ(system.fStarts.size(), 1u);
        EXPECT_EQ(system.fStarts.front(),
                  (QStringList{QStringLiteral("systemctl"),
                               QStringLiteral("--user"),
                               QStringLiteral("--no-block"),
                               c.verb,
                               QStringLiteral("halvora.service")}));
    }
    // Nothing real was ended or started, so the one dummy started before the cases still runs.
    EXPECT_EQ(dummy.RunningPids().size(), 1u);
}

TEST(SkorvexWork, HideIsPassedToTheRestartedProgram)
{
    TDummyProgram dummy;
    dummy.Start();
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    // HIDE reaches the restarted program as the last argument after the parameter; the work emits
    // HideRequested once and never emits MinimiseRequested.
    QSignalSpy hidden(&work, &TSkorvexWork::HideRequested);
    QSignalSpy minimised(&work, &TSkorvexWork::MinimiseRequested);

    EXPECT_EQ(RunToEnd(work,
                       {dummy.Name(),
                        QStringLiteral("hide"),
                        QStringLiteral("restart"),
                        QStringLiteral("DIR=") + dummy.Folder(),
                        QStringLiteral("PARAM=layout=2")}),
              0);

    ASSERT_TRUE(dummy.WaitForStarts(2));
    EXPECT_EQ(dummy.Starts().back().arguments, (QStringList{QStringLiteral("layout=2"), QStringLiteral("HIDE")}));
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_EQ(minimised.size(), 0);
}

TEST(SkorvexWork, ListFileEndsEveryListedName)
{
    TDummyProgram first;
    TDummyProgram second;
    TDummyProgram unlisted;
    first.Start();
    first.Start();
    second.Start();
    unlisted.Start();
    QTemporaryDir lists;
    // The .kill ending selects list-file mode.
    const QString listPath = lists.filePath(QStringLiteral("ward.kill"));
    QFile list(listPath);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The list mixes CRLF and LF endings with a blank line; each listed name is ended, the blank
    // line names nothing, and the unlisted program survives.
    list.write(first.Name().toUtf8() + "\r\n\r\n" + second.Name().toUtf8() + "\n");
    list.close();
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());

    EXPECT_EQ(RunToEnd(work, {listPath}), 0);

    EXPECT_TRUE(first.WaitUntilNoneRuns());
    EXPECT_TRUE(second.WaitUntilNoneRuns());
    EXPECT_EQ(unlisted.RunningPids().size(), 1u);
}

TEST(SkorvexWork, MissingListFileEndsNothing)
{
    TDummyProgram dummy;
    dummy.Start();
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    // A list file that does not exist still ends with 0 and leaves running processes alone.
    EXPECT_EQ(RunToEnd(work, {folder.Own() + QStringLiteral("absent.kill")}), 0);
    EXPECT_EQ(dummy.RunningPids().size(), 1u);
}

TEST(SkorvexWork, NoArgumentsAsksForTheUsageAndEnds)
{
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    QSignalSpy usage(&work, &TSkorvexWork::UsageRequested);
    // With no arguments, the work emits UsageRequested once with the usage text and still ends
    // with 0.
    EXPECT_EQ(RunToEnd(work, {}), 0);
    ASSERT_EQ(usage.size(), 1);
    EXPECT_TRUE(usage.first().first().toString().startsWith(QStringLiteral("Skorvex vers 1.3: ")));
}

TEST(SkorvexWork, TimersUseTheRealIntervalsByDefault)
{
    // Without ShortIntervals the defaults are 10 ms for timer0 and timer1, 1000 ms for timer2 and
    // for each start second, and 30000 ms for errorShownMs.
    TSkorvexIntervals defaults;
    EXPECT_EQ(defaults.timer0Ms, 10);
    EXPECT_EQ(defaults.timer1Ms, 10);
    EXPECT_EQ(defaults.timer2Ms, 1000);
    EXPECT_EQ(defaults.startSecondMs, 1000);
    EXPECT_EQ(defaults.errorShownMs, 30000);
}
