/*
 * Drives TSkorvexWork in service mode with a fixed process table and a host whose elevated run
 * only reads the generated script back, so each case can compare the script's lines exactly.
 * TFixedProcesses supplies the processes, capturingHost reports a service pid only for bSvc and
 * records every script it is handed, and RunToEnd runs the work until it ends. Further tests check
 * the start delay chosen for each name, that a refused elevation becomes one ErrorRaised signal
 * and exit code 1, and that the real program without pkexec on PATH reports the failure on
 * standard error and exits with 1.
 */
#include "SkorvexTestKit.h"

#include "DummyProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace halvora::test;

namespace {

// A fixed process table: which system processes happen to run must not
// change what the script says.
class TFixedProcesses final : public IProcessSystem {
public:
    explicit TFixedProcesses(std::vector<TProcess> processes) : fProcesses(std::move(processes)) {}
    // A copy of the same table is returned on every call, so nothing the work does changes what it
    // sees next.
    std::vector<TProcess> Processes() const override { return fProcesses; }
    // Ending and detached starts always report failure and touch nothing, so the cases depend only
    // on the generated script.
    bool End(quint32) override { return false; }
    bool StartDetached(const QStringList &, QString *) override { return false; }

private:
    std::vector<TProcess> fProcesses;
};

// One script passed to RunElevated: its path and its lines, with empty lines dropped.
struct TCapturedRun {
    QString path;
    QStringList lines;
};

// Each script is read back from disk at the moment it is run, before the work can remove it. The
// host keeps a reference to runs, which must outlive any work built with it.
TServiceHost capturingHost(std::vector<TCapturedRun> &runs)
{
    TServiceHost host;
    // Only bSvc reports a pid (777), which the third case expects as kill -9 777; aservice.exe has
    // neither a service pid nor a matching process, hence its '# no running process found' line.
    host.ServicePid = [](const QString &service) { return service == QStringLiteral("bSvc") ? 777u : 0u; };
    host.RunElevated = [&runs](const QString &path) {
        QFile file(path);
        // An unreadable script is reported through the same EElevatedStart exception that a
        // refused elevation uses.
        if (!file.open(QIODevice::ReadOnly))
            throw EElevatedStart("unreadable");
        // SkipEmptyParts drops the empty piece after the final newline and any blank lines, so the
        // expected lists hold no empty entries.
        runs.push_back({path, QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)});
    };
    return host;
}

} // namespace

// The skorvex.off marker in the temp folder makes the script stop-only: a comment follows the
// shebang and no start command is written. Comma-separated names skip empty items and appear
// lower-cased in the echo lines, and apollo-mybroker uses the configured ApolloService command
// with STOP and START in place of kill and systemctl.
TEST(SkorvexService, ScriptForOneAndTwoNamesWithAndWithoutTheMarker)
{
    const struct {
        QStringList arguments;
        bool marker;
        QStringList expected;
    } cases[] = {
        {{"ztxservice.exe"},
         false,
         {"#!/bin/sh", "echo 'Service for ztxservice.exe'", "kill -9 4321", "systemctl start -- 'ztxSvc'"}},
        {{"ztxservice.exe", "now"},
         true,
         {"#!/bin/sh", "# requested only stop", "echo 'Service for ztxservice.exe'", "kill -9 4321"}},
        {{"AService.exe,,BService.exe", "now"},
         false,
         {"#!/bin/sh",
          "echo 'Service for aservice.exe'",
          "# no running process found",
          "systemctl start -- 'aSvc'",
          "echo 'Service for bservice.exe'",
          "kill -9 777",
          "systemctl start -- 'bSvc'"}},
        {{"aservice.exe,bservice.exe", "restart"},
         true,
         {"#!/bin/sh",
          "# requested only stop",
          "echo 'Service for aservice.exe'",
          "# no running process found",
          "echo 'Service for bservice.exe'",
          "kill -9 777"}},
        {{"wardservice", "now"},
         false,
         {"#!/bin/sh", "echo 'Service for wardservice'", "kill -9 4400", "systemctl start -- 'wardservice'"}},
        {{"apollo-mybroker"},
         false,
         {"#!/bin/sh", "echo 'Service for apollo-mybroker'", "/opt/apollo/ctl STOP", "/opt/apollo/ctl START"}},
    };
    for (const auto &c : cases) {
        const std::string label = c.arguments.join(u' ').toStdString() + (c.marker ? " marker" : "");
        // The settings text sets ApolloService, which the last case expects as /opt/apollo/ctl
        // STOP and START.
        TSkorvexFolder folder("ApolloService=/opt/apollo/ctl\n");
        // The temp folder must exist before the marker is written there and before the script is
        // saved there.
        QDir().mkpath(folder.TempFolder());
        if (c.marker) {
            QFile marker(folder.TempFolder() + QStringLiteral("/skorvex.off"));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        // Only a process of the whole image name, in any case, stands for a
        // service: never one whose name merely occurs in it, nor pid 1.
        TFixedProcesses system({{QStringLiteral("ice"), {}, 66},
                                {QStringLiteral("exe"), {}, 67},
                                {QStringLiteral("ztxservice"), {}, 68},
                                {QStringLiteral("service"), {}, 1},
                                {QStringLiteral(""), {}, 55},
                                {QStringLiteral("WardService"), {}, 4400},
                                {QStringLiteral("ztxservice.exe"), {}, 4321}});
        std::vector<TCapturedRun> runs;
        TSkorvexWork work(system, capturingHost(runs), folder.Own(), ShortIntervals());

        EXPECT_EQ(RunToEnd(work, c.arguments), 0) << label;

        // Exactly one script is run per invocation, even when two service names are given.
        ASSERT_EQ(runs.size(), 1u) << label;
        EXPECT_EQ(runs.front().lines, c.expected) << label;
        // The script is named batchkill, then two digits, then .sh, and it sits directly in the
        // configured temp folder.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^batchkill\\d\\d\\.sh$"))
                        .match(QFileInfo(runs.front().path).fileName())
                        .hasMatch());
        EXPECT_EQ(QFileInfo(runs.front().path).absolutePath(), folder.TempFolder()) << label;
    }
}

// Names that wait get two start seconds on timer0; now, ztxagent and halvora get the short timer0
// interval. A 4000 argument after apollo-mybroker does not replace that wait.
TEST(SkorvexService, WaitsStartSecondsUnlessNow)
{
    const struct {
        QStringList arguments;
        int timer0;
    } cases[] = {
        {{"myservice.exe"}, 2 * ShortIntervals().startSecondMs},
        {{"apollo-mybroker", "4000"}, 2 * ShortIntervals().startSecondMs},
        {{"myservice.exe", "now"}, ShortIntervals().timer0Ms},
        {{"ztxagent"}, ShortIntervals().timer0Ms},
        {{"halvora"}, ShortIntervals().timer0Ms},
    };
    for (const auto &c : cases) {
        TSkorvexFolder folder;
        TFixedProcesses system({});
        TServiceHost host;
        host.ServicePid = [](const QString &) { return 0u; };
        host.RunElevated = [](const QString &) {};
        TSkorvexWork work(system, host, folder.Own(), ShortIntervals());
        // Only Start is called and no event loop runs, so the interval read is the one Start set.
        work.Start(c.arguments);
        EXPECT_EQ(work.Timer0().interval(), c.timer0) << c.arguments.join(u' ').toStdString();
    }
}

// An exception from RunElevated becomes exactly one ErrorRaised carrying its text, and the run
// ends with 1.
TEST(SkorvexService, RefusedElevationIsReportedAndEnds)
{
    TSkorvexFolder folder;
    TFixedProcesses system({});
    TServiceHost host;
    host.ServicePid = [](const QString &) { return 0u; };
    host.RunElevated = [](const QString &) { throw EElevatedStart("elevation was refused"); };
    TSkorvexWork work(system, host, folder.Own(), ShortIntervals());
    QSignalSpy errors(&work, &TSkorvexWork::ErrorRaised);

    EXPECT_EQ(RunToEnd(work, {QStringLiteral("xservice.exe"), QStringLiteral("now")}), 1);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("elevation was refused"));
}

// Runs the built program as a separate process with PATH set to an empty folder, so pkexec cannot
// be found; with HIDE among the arguments the failure is expected on standard error.
TEST(SkorvexService, WithoutPkexecAHiddenRunLogsTheErrorAndEndsWithOne)
{
    TSkorvexFolder folder;
    const QString skorvex = folder.Own() + QStringLiteral("skorvex");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SKORVEX_PROGRAM), skorvex));
    QTemporaryDir emptyPath; // no pkexec (nor anything else) to be found
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), emptyPath.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(skorvex, {UniqueName(QStringLiteral("wardservice")), QStringLiteral("now"), QStringLiteral("HIDE")});

    // After fifteen seconds a hung program is killed and reaped before the test fails, so no child
    // outlives the test.
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "skorvex did not end";
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString log = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(log.contains(QStringLiteral("skorvex: cannot start pkexec"))) << log.toStdString();
}
