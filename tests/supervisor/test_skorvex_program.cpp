// The skorvex program itself, fed the command lines the station builds for
// a restart and for a stop. The command lines are put together here from
// their pieces (supervisor, station name, verb, DIR= with the quoted station
// folder, PARAM= with the station's first argument and a trailing folder
// separator), the way the station's restart service builds them.
#include "DummyProcess.h"

#include "platform/process/CommandLine.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace halvora::test;

namespace {

QString stationCommandLine(const TDummyProgram &station, const QString &verb, const QString &firstArgument)
{
    QString line = QStringLiteral(SKORVEX_PROGRAM) + QLatin1Char(' ') + station.Name() + verb + QStringLiteral(" DIR=\"")
                   + station.Folder() + QLatin1Char('"');
    if (!firstArgument.isEmpty())
        line += QStringLiteral(" PARAM=") + firstArgument + (firstArgument.endsWith(u'/') ? "" : "/");
    return line;
}

int runSkorvex(const QString &commandLine)
{
    const QStringList arguments = SplitCommandLine(commandLine);
    QProcess skorvex;
    skorvex.setProcessChannelMode(QProcess::ForwardedChannels);
    skorvex.start(arguments.first(), arguments.mid(1));
    if (!skorvex.waitForFinished(30000)) {
        skorvex.kill();
        skorvex.waitForFinished();
        return -1;
    }
    return skorvex.exitStatus() == QProcess::NormalExit ? skorvex.exitCode() : -1;
}

} // namespace

TEST(SkorvexProgram, StationRestartCommandLineRestartsTheStation)
{
    const struct {
        const char *firstArgument;
        QStringList restartedWith;
    } cases[] = {
        {"dir=/data/cfg", {"dir=/data/cfg/"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        TDummyProgram station(QStringLiteral("halvora"));
        const QString first = QString::fromUtf8(c.firstArgument);
        const quint32 old = station.Start(first.isEmpty() ? QStringList{} : QStringList{first});
        const QString line = stationCommandLine(station, QStringLiteral(" restart"), first);

        EXPECT_EQ(runSkorvex(line), 0) << line.toStdString();

        ASSERT_TRUE(station.WaitForStarts(2)) << line.toStdString();
        const TDummyStart restarted = station.Starts().back();
        EXPECT_EQ(restarted.arguments, c.restartedWith) << line.toStdString();
        EXPECT_EQ(station.RunningPids(), std::vector<quint32>{restarted.pid});
        EXPECT_NE(restarted.pid, old);
    }
}

TEST(SkorvexProgram, StationStopCommandLineEndsTheStation)
{
    TDummyProgram station(QStringLiteral("halvora"));
    station.Start({QStringLiteral("dir=/data/cfg")});
    station.Start();
    EXPECT_EQ(runSkorvex(stationCommandLine(station, QString(), QStringLiteral("dir=/data/cfg"))), 0);
    EXPECT_TRUE(station.WaitUntilNoneRuns());
    EXPECT_EQ(station.Starts().size(), 2u);
}
