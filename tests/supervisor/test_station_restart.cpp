// The station's own restart and stop services starting the real skorvex
// installed beside a dummy station: skorvex ends the running station and
// starts it again with the station's first argument exactly as it was.
#include "ConfigTestSupport.h"
#include "DummyProcess.h"
#include "config/SystemServices.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace halvora::test;

namespace {

class StationWithSkorvex : public ConfigFixture {
protected:
    // The station's services as the installed program has them: skorvex in
    // the station's folder and the real detached process start.
    TSystemServices Services(const TDummyProgram &station, const QStringList &arguments)
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(SKORVEX_PROGRAM), SupervisorPath(station)));
        TConfigurationEnvironment env = Environment(arguments);
        env.executableFile = station.Path();
        env.starter = TConfigurationEnvironment::FromApplication().starter;
        TConfiguration configuration(std::move(env));
        return TSystemServices::Build(configuration);
    }

    static QString SupervisorPath(const TDummyProgram &station)
    {
        return station.Folder() + QLatin1String(TConfiguration::SupervisorName);
    }

    // The supervisor started by the station has done its work and ended.
    static bool WaitForSupervisorEnd(const TDummyProgram &station)
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            const std::vector<TProcess> processes = ReadProcessTable();
            if (std::none_of(processes.begin(), processes.end(), [&](const TProcess &p) {
                    return p.ImagePath == SupervisorPath(station);
                }))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

} // namespace

TEST_F(StationWithSkorvex, RestartGivesTheFirstArgumentBackUnchanged)
{
    const struct {
        QStringList arguments;
        QStringList restartedWith;
    } cases[] = {
        {{"dir=/data/my cfg"}, {"dir=/data/my cfg/"}},
        {{"monitor=2"}, {"monitor=2"}},
        {{"layout=Ward 3", "monitor=2"}, {"layout=Ward 3"}},
        {{"/data/\"a b\" it's $(x)/"}, {"/data/\"a b\" it's $(x)/"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        const std::string label = c.arguments.join(u'|').toStdString();
        TDummyProgram station(QStringLiteral("halvora"));
        const quint32 old = station.Start(c.arguments);
        const TSystemServices services = Services(station, c.arguments);

        services.Restart->RestartHalvora(QStringLiteral("Configuration"), false);

        ASSERT_TRUE(station.WaitForStarts(2)) << label;
        const TDummyStart restarted = station.Starts().back();
        EXPECT_EQ(restarted.arguments, c.restartedWith) << label;
        EXPECT_NE(restarted.pid, old) << label;
        EXPECT_TRUE(WaitForSupervisorEnd(station)) << label;
        EXPECT_EQ(station.RunningPids(), std::vector<quint32>{restarted.pid}) << label;
        EXPECT_EQ(station.Starts().size(), 2u) << label;
    }
}

TEST_F(StationWithSkorvex, StopEndsEveryStationProcessAndStartsNone)
{
    const QStringList arguments{QStringLiteral("dir=/data/my cfg")};
    TDummyProgram station(QStringLiteral("halvora"));
    station.Start(arguments);
    station.Start();
    const TSystemServices services = Services(station, arguments);

    services.Restart->RestartHalvora(QStringLiteral("ShutDown"), true);

    EXPECT_TRUE(station.WaitUntilNoneRuns());
    EXPECT_TRUE(WaitForSupervisorEnd(station));
    EXPECT_EQ(station.Starts().size(), 2u);
}
