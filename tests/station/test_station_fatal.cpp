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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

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
        // Two threads at once are still one crash: one line, one start.
        {"segv-threads", {}, "AV:Fatal signal 11 \\(SIGSEGV\\)\\r$", SIGSEGV},
        {"abort", {}, "AV:Fatal signal 6 \\(SIGABRT\\)\\r$", SIGABRT},
        // The allocator aborts while holding its lock; the restart must not need it.
        {"heap", {}, "AV:Fatal signal 6 \\(SIGABRT\\)\\r$", SIGABRT},
    };
    for (const Case &c : cases) {
        if (kSanitized && c.mode == std::string("heap"))
            continue; // the sanitizer reports the double free itself and exits without a signal
        const TStationFolder folder(TStationOptions{});
        QProcess station;
        QStringList arguments{folder.Path(), QString::fromLatin1(c.mode)};
        if (!c.firstArgument.isEmpty())
            arguments << c.firstArgument;
        station.start(QStringLiteral(CRASH_PROBE_BINARY), arguments);
        ASSERT_TRUE(station.waitForStarted(5000));

        // The exception path counts down six seconds in its status window.
        const QString supervisor = WaitForSupervisor(folder, 15000);
        QStringList expected{
            QStringLiteral("halvora"), QStringLiteral("restart"), QStringLiteral("DIR=") + folder.Path()};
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
            QThread::msleep(300); // a second start would have come by now
            EXPECT_EQ(folder.SupervisorStarts(), 1) << c.mode;
        } else {
            EXPECT_EQ(station.state(), QProcess::Running) << "the station runs until the supervisor ends it";
            station.kill();
            station.waitForFinished(5000);
        }
    }
}

namespace {

// An X server of the test's own; Xvfb picks a free display and names it.
class TOwnDisplay {
public:
    static constexpr const char *kScreen = "1280x1024";

    TOwnDisplay()
    {
        FServer.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"),
                       QStringLiteral("1"),
                       QStringLiteral("-screen"),
                       QStringLiteral("0"),
                       QString::fromLatin1(kScreen) + QStringLiteral("x24"),
                       QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        if (FServer.waitForStarted(5000) && FServer.waitForReadyRead(15000))
            FName = u':' + QString::fromLatin1(FServer.readAllStandardOutput()).trimmed();
    }
    ~TOwnDisplay() { Kill(); }
    const QString &Name() const { return FName; }
    void Kill()
    {
        FServer.kill();
        FServer.waitForFinished(5000);
    }
    // Whether a window of this program class covers the whole screen (the
    // station's main window, maximised), not only Qt's helper windows.
    bool ShowsFullScreenWindowOf(const QString &aClass)
    {
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"),
                       {QStringLiteral("-display"), FName, QStringLiteral("-root"), QStringLiteral("-tree")});
        if (!xwininfo.waitForFinished(5000))
            return false;
        const QString windowClass = QStringLiteral("(\"%1\"").arg(aClass);
        for (const QString &line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(u'\n'))
            if (line.contains(windowClass) && line.contains(QStringLiteral(" %1+0+0").arg(kScreen)))
                return true;
        return false;
    }

private:
    QProcess FServer;
    QString FName;
};

} // namespace

// Qt's display plugin calls exit(1) when the X server goes away, while the
// window and the station's threads still run; exit handlers freeing Qt's
// globals under them corrupted the heap and the crash path hung. The station
// ends at once instead, with a fatal-error line, and starts no supervisor:
// without a display a restarted station could not show itself.
TEST(StationFatal, ALostDisplayEndsTheStationAtOnceWithALogLine)
{
    TOwnDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    const TStationFolder folder(TStationOptions{});
    ASSERT_TRUE(QFile::copy(QStringLiteral(STATION_BINARY), folder.Executable()));
    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    station.setProcessEnvironment(environment);
    station.setWorkingDirectory(folder.Path());
    station.start(folder.Executable(), {});
    ASSERT_TRUE(station.waitForStarted(5000));
    QElapsedTimer shown;
    shown.start();
    while (!display.ShowsFullScreenWindowOf(QStringLiteral("halvora")) && shown.elapsed() < 30000)
        QThread::msleep(100);
    ASSERT_TRUE(display.ShowsFullScreenWindowOf(QStringLiteral("halvora"))) << "the station's window never showed";
    QThread::msleep(1000); // its timers and threads at work

    display.Kill();
    ASSERT_TRUE(station.waitForFinished(15000)) << "the station hangs after losing its display";
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << station.exitCode();
    EXPECT_EQ(station.exitCode(), 1);
    const QStringList lines = folder.FatalLog().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << folder.FatalLog().toStdString();
    EXPECT_TRUE(
        QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d: AV:Unexpected exit while running").match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(folder.SupervisorArguments().isEmpty());
}
