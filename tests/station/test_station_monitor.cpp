// The main window on a computer with two screens (the offscreen platform
// with a screen configuration): MONITOR decides where the station shows, as
// the program shows it, and the window has no border unless BORDER_ICONS.
// The tiles are as wide as that screen allows; the settings keep what the
// ward configured.
#include "station/StationHarness.h"

#include "bedview/tile/frmBed.h"
#include "broker/BrokerAddress.h"
#include "config/uConfiguration.h"
#include "station/GridFrames.h"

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

TEST(StationMonitor, TheStationShowsMaximisedOnTheConfiguredMonitorWithTilesSizedForIt)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run with the two-screen configuration";
    // Four beds in a row: a tile is a quarter of the screen less 5 pixels,
    // and each column is drawn for 640 pixels (BED_WIDTH, COLALARM, COLPARAM,
    // COLTIME, COLDEVICE, COLDEVICE_PARAMETER).
    const TTileWidths configured{200, 100, 200, 300, 150, 150};
    const TTileWidths left{318, 49, 99, 149, 74, 74};
    const TTileWidths right{478, 74, 149, 224, 112, 112};
    const struct {
        int monitor;
        int screen;
        TTileWidths tiles;
    } cases[] = {{0, 0, left}, {1, 0, left}, {2, 1, right}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.monitor);
        const TStationFolder folder(Options());
        RecordingPrompts prompts;
        TStation station(folder, prompts, {}, [&](TConfiguration &aConf) {
            aConf.WriteIntValue("LAYOUT", "MONITOR", c.monitor);
            aConf.LoadFromFile(false);
        });
        TMainForm &form = station.Form();
        form.ShowOnConfiguredMonitor();
        EXPECT_EQ(form.screen(), screens[c.screen]);
        EXPECT_EQ(form.geometry(), screens[c.screen]->availableGeometry());
        EXPECT_TRUE(form.isMaximized());

        const std::vector<TBedFrame *> tiles = BedFrames(form.Grid());
        ASSERT_EQ(tiles.size(), 4u);
        for (const TBedFrame *tile : tiles) {
            const TTileSettings &s = tile->Settings();
            EXPECT_EQ((TTileWidths{s.FrameWidth, s.ColAlarm, s.ColParam, s.ColTime, s.ColDevice, s.ColDeviceParameter}),
                      c.tiles);
        }
        EXPECT_EQ(ConfiguredTileWidths(GetConfiguration().Layout()), configured) << "planning leaves the settings";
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
        TStation station(folder, prompts, {}, [&](TConfiguration &aConf) {
            aConf.WriteIntValue("LAYOUT", "BORDER_ICONS", borderIcons ? 1 : 0);
            aConf.LoadFromFile(false);
        });
        const Qt::WindowFlags flags = station.Form().windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), !borderIcons) << borderIcons;
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), borderIcons) << borderIcons;
    }
}
