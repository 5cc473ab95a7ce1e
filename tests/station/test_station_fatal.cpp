// The unhandled-error paths in a child station process: an exception that
// reaches the event loop and fatal signals each write one fatal-error log
// line and start the (stand-in) supervisor in restart mode with the exact
// arguments, the station's first argument kept whole in PARAM=.
#include "station/StationHarness.h"

#include "config/uConfiguration.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

using namespace station_harness;

namespace {

QString WaitForSupervisor(const TStationFolder &aFolder, int aMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < aMs) {
        const QString arguments = aFolder.SupervisorArguments();
        if (!arguments.isEmpty())
            return arguments;
        QThread::msleep(50);
    }
    return {};
}

} // namespace

TEST(StationFatal, ErrorsRestartThroughTheSupervisor)
{
    struct Case {
        const char *mode;
        QString firstArgument;
        const char *logPattern;
        int signal; // 0: the process keeps running until the supervisor ends it
    };
    const std::vector<Case> cases{
        {"exception", {}, "^\\d\\d\\.\\d\\d\\.\\d\\d: AV:boom in a slot\\r$", 0},
        {"exception", QStringLiteral("dir=/data/my ward; rm -rf x"), "AV:boom in a slot\\r$", 0},
        {"segv", {}, "^\\d\\d\\.\\d\\d\\.\\d\\d: AV:Fatal signal 11 \\(SIGSEGV\\)\\r$", SIGSEGV},
        {"segv", QStringLiteral("layout=2 \"quoted\""), "AV:Fatal signal 11 \\(SIGSEGV\\)\\r$", SIGSEGV},
        {"abort", {}, "AV:Fatal signal 6 \\(SIGABRT\\)\\r$", SIGABRT},
    };
    for (const Case &c : cases) {
        const TStationFolder folder(TStationOptions{});
        QProcess station;
        QStringList arguments{folder.Path(), QString::fromLatin1(c.mode)};
        if (!c.firstArgument.isEmpty())
            arguments << c.firstArgument;
        station.start(QStringLiteral(CRASH_PROBE_BINARY), arguments);
        ASSERT_TRUE(station.waitForStarted(5000));

        // The exception path counts down six seconds in its status window.
        const QString supervisor = WaitForSupervisor(folder, 15000);
        QStringList expected{QStringLiteral("halvora"), QStringLiteral("restart"),
                             QStringLiteral("DIR=") + folder.Path()};
        QStringList got = supervisor.split(u'\n', Qt::SkipEmptyParts);
        if (!c.firstArgument.isEmpty()) {
            ASSERT_EQ(got.size(), 4) << c.mode << ": " << supervisor.toStdString();
            EXPECT_TRUE(got[3].startsWith(QStringLiteral("PARAM=") + c.firstArgument)) << got[3].toStdString();
            got.removeLast();
        }
        EXPECT_EQ(got, expected) << c.mode << ": " << supervisor.toStdString();

        const QStringList lines = folder.FatalLog().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << c.mode << ": " << folder.FatalLog().toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.logPattern)).match(lines[0]).hasMatch())
            << lines[0].toStdString();

        if (c.signal) {
            ASSERT_TRUE(station.waitForFinished(5000));
            EXPECT_EQ(station.exitStatus(), QProcess::CrashExit) << c.mode;
        } else {
            EXPECT_EQ(station.state(), QProcess::Running) << "the station runs until the supervisor ends it";
            station.kill();
            station.waitForFinished(5000);
        }
    }
}
