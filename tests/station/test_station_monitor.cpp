// The main window on a computer with two screens (the offscreen platform
// with a screen configuration): MONITOR decides where the station shows, as
// the program shows it, and the window has no border unless BORDER_ICONS.
#include "station/StationHarness.h"

#include "broker/BrokerAddress.h"
#include "config/uConfiguration.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

using namespace station_harness;

namespace {

// A configured station (so without border icons); shown, it registers with
// the test's broker, not somebody's.
TStationOptions Options()
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = QStringLiteral("7001");
    return options;
}

} // namespace

TEST(StationMonitor, TheStationShowsMaximisedOnTheConfiguredMonitor)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run with the two-screen configuration";
    const struct {
        int monitor;
        int screen;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.monitor);
        const TStationFolder folder(Options());
        RecordingPrompts prompts;
        TStation station(folder, prompts, {}, [&](TConfiguration &aConf) { aConf.fMonitor = c.monitor; });
        TMainForm &form = station.Form();
        form.ShowOnConfiguredMonitor();
        EXPECT_EQ(form.screen(), screens[c.screen]);
        EXPECT_EQ(form.geometry(), screens[c.screen]->availableGeometry());
        EXPECT_TRUE(form.isMaximized());
    }
}

TEST(StationMonitor, TheMonitorChooserMovesTheShownStation)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    const TStationFolder folder(Options());
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    form.ShowOnConfiguredMonitor();
    ASSERT_EQ(form.screen(), screens[0]);
    form.ChangeMonitorPosition(screens[1]->geometry().left(), screens[1]->geometry().top());
    EXPECT_EQ(form.screen(), screens[1]);
    EXPECT_EQ(form.geometry(), screens[1]->availableGeometry());
    EXPECT_TRUE(form.isMaximized());
}

TEST(StationMonitor, NoTitleBarUnlessBorderIconsAreSet)
{
    for (const bool borderIcons : {false, true}) {
        const TStationFolder folder(Options());
        RecordingPrompts prompts;
        TStation station(folder, prompts, {}, [&](TConfiguration &aConf) { aConf.fBorderIcons = borderIcons; });
        const Qt::WindowFlags flags = station.Form().windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), !borderIcons) << borderIcons;
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), borderIcons) << borderIcons;
    }
}
