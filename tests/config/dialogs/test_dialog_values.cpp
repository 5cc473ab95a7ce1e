// The save rules of the configuration dialog and the monitor chooser's
// geometry.
#include "config/ConfigTestSupport.h"
#include "config/IniFile.h"
#include "config/dialogs/DialogValues.h"
#include "config/dialogs/MonitorLayout.h"

using namespace halvora::test;

TEST(DialogValuesTest, ANewServerNeedsANewWardAndPin)
{
    const struct {
        const char *ip, *ward, *pin;
        bool kept;
    } cases[] = {
        {"10.0.0.1", "ICU", "77", true},
        {"10.0.0.2", "ICU", "77", false},          // only the address changed
        {"10.0.0.1, 10.0.0.2", "ICU", "77", true}, // a standby broker added
        {"10.0.0.2,10.0.0.3", "ICU", "77", false},
        {"", "ICU", "77", false},
        {"10.0.0.1", "", "77", false},
        {"10.0.0.1", "ICU", "", false},
    };
    for (const auto &c : cases) {
        TDialogValues v;
        v.ipAddress = c.ip;
        v.ward = c.ward;
        v.pin = c.pin;
        // The old address is 10.0.0.1. Ward and PIN survive only if the new list still contains it
        // and both were filled; otherwise both end empty, even when only one was blank.
        ForgetWardForNewServer(v, "10.0.0.1");
        EXPECT_EQ(v.ward.isEmpty() && v.pin.isEmpty(), !c.kept) << c.ip << c.ward << c.pin;
        if (c.kept) {
            EXPECT_EQ(v.ward + v.pin, "ICU77");
        }
    }
}

class DialogSaveTest : public ConfigFixture {};

TEST_F(DialogSaveTest, NumbersFallBackToTheirDefaultsAndTheGridBoundsAreFixed)
{
    // The file starts with MAX_ROW 4 and MAX_COL 3, which the save at the end must replace.
    WriteIni("[SETTING]\nFORMAT_LAYOUT=1\n[LAYOUT_1]\nMAX_ROW=4\nMAX_COL=3\n");
    auto conf = Make();
    const struct {
        const char *text;
        int maxAlarms, timer, debug, monitor, columns;
    } cases[] = {
        {"", 10, 300, 0, 1, 2},
        {"x", 10, 300, 0, 1, 2},
        {"4 ", 10, 300, 0, 1, 2}, // the whole text must be a number
        {"2", 2, 2, 2, 2, 2},
    };
    for (const auto &c : cases) {
        TDialogValues v = ValuesFromConfiguration(*conf);
        // The same text goes into all five numeric fields. Anything other than a whole number,
        // including "4 " with its trailing space, falls back to 10 alarms, 300 timer, debug 0,
        // monitor 1 and 2 columns.
        v.maxAlarmsPerBed = v.timerSoundOff = v.debug = v.monitor = v.columnForBed = c.text;
        v.layoutEntry = "1-Large Layout";
        CopyIntoConfiguration(v, *conf);
        EXPECT_EQ(conf->Layout().fMaxAlarmsPerBed, c.maxAlarms) << c.text;
        EXPECT_EQ(conf->Layout().fTimerSoundOff, c.timer) << c.text;
        EXPECT_EQ(conf->Setting().fDebug, c.debug) << c.text;
        EXPECT_EQ(conf->Layout().fMonitor, c.monitor) << c.text;
        EXPECT_EQ(conf->Layout().fColumnForBed, c.columns) << c.text;
        // The layout entry "1-Large Layout" is stored as its leading number, the same way
        // LayoutName returns "2" for the medium entry.
        EXPECT_EQ(conf->Setting().fFormatLayout, "1");
        EXPECT_TRUE(conf->Layout().fAutoBedList);
    }
    EXPECT_EQ(LayoutName("2-Medium Layout"), "2");
    conf->SaveToFile();
    TIniFile ini(iniFile);
    // After saving, the bounds are 12 rows and 8 columns, whatever the file held before.
    EXPECT_EQ(ini.ReadString("LAYOUT_1", "MAX_ROW", ""), "12");
    EXPECT_EQ(ini.ReadString("LAYOUT_1", "MAX_COL", ""), "8");
}

TEST(MonitorLayoutTest, FourButtonsARowAndTheWindowGrowsByRows)
{
    const struct {
        int monitors, growth;
    } sizes[] = {{1, 0}, {4, 0}, {5, 190}, {6, 190}, {8, 190}, {9, 380}};
    for (const auto &s : sizes)
        EXPECT_EQ(monitor_layout::Growth(s.monitors), s.growth) << s.monitors;
    // Buttons are 170 pixels square on a 190-pixel pitch. Button 4 sits at x = 20 + 3·190 = 590,
    // and button 6 starts the second row at (210, 260).
    EXPECT_EQ(monitor_layout::ButtonRect(1), QRect(20, 70, 170, 170));
    EXPECT_EQ(monitor_layout::ButtonRect(4), QRect(590, 70, 170, 170));
    EXPECT_EQ(monitor_layout::ButtonRect(6), QRect(210, 260, 170, 170));

    const QList<QRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // The result is a 1-based monitor index. A point left of every monitor picks the first one.
    EXPECT_EQ(monitor_layout::NearestMonitor(monitors, {2000, 10}), 2);
    EXPECT_EQ(monitor_layout::NearestMonitor(monitors, {-50, 500}), 1);
    // The chooser is centred horizontally on the second monitor: 1920 + 1280/2 − 800/2 = 2160.
    EXPECT_EQ(monitor_layout::ChooserPosition(monitors[1], {800, 300}), QPoint(1920 + 640 - 400, 497 - 150));
}
