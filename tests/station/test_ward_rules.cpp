// The ward views' decisions, driven by tables: grid sizes and places, the
// alarm list entry and order, sound-off hours, passwords, pump colours and
// paging, popup cascade, the page in the grid's place.
#include "station/views/BedListRules.h"
#include "station/views/GridLayoutRules.h"
#include "station/views/PumpListRules.h"
#include "station/views/StationCommandRules.h"
#include "station/views/WorkAreaRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

// Twelve rows in column 2, shuffled with a fixed seed (7) so the run repeats exactly. The row
// count must not depend on the order of the positions.
TEST(GridLayout, TileSizesCountRowsInAnyOrder)
{
    QStringList twelve;
    for (int row = 12; row >= 1; --row)
        twelve << QString::number(row) + ",2";
    std::shuffle(twelve.begin(), twelve.end(), std::mt19937(7));

    struct Case {
        const char *name;
        QStringList positions;
        int bottomOffset;
        bool borderIcons;
        int bedList, pumps;
        int rows, frameHeight, tileWidth;
    };
    const QSize screen(1920, 1080);
    // A worked case for three columns: FrameHeight is 540 - 28 - 5 = 507 and TileWidth is (1920 -
    // 5) / 3 = 638. With border icons the full offset of 10 gives 502. Twelve rows give 90 - 4 =
    // 86. Side panels of 300 and 250 each take 5 more, so (1920 - 305 - 255 - 5) / 4 = 338, and
    // one row is 1080 - 57 = 1023. With no positions everything is 0.
    for (const Case &c : {
             // two rows: (1080 div 2) - (57 div 2) - (10 div 2)
             Case{"rows 1 and 3", {"1,1", "3,1", "1,2", "3,3"}, 10, false, 0, 0, 2, 540 - 28 - 5, (1920 - 5) / 3},
             Case{"border icons keep the full offset", {"1,1", "3,1"}, 10, true, 0, 0, 2, 540 - 28 - 10, 1915},
             Case{"twelve rows", twelve, 0, false, 0, 0, 12, 90 - 4, (1920 - 5) / 2},
             Case{"open side panels narrow the tiles",
                  {"1,4"},
                  0,
                  false,
                  300,
                  250,
                  1,
                  1080 - 57,
                  (1920 - 305 - 255 - 5) / 4},
             Case{"no positions", {}, 0, false, 0, 0, 0, 0, 0},
         }) {
        const TTileSizes s =
            ComputeTileSizes({c.positions, screen, 57, c.bottomOffset, c.borderIcons, c.bedList, c.pumps});
        EXPECT_EQ(int(s.Rows.size()), c.rows) << c.name;
        EXPECT_EQ(s.FrameHeight, c.frameHeight) << c.name;
        EXPECT_EQ(s.TileWidth, c.tileWidth) << c.name;
    }
    // 320 becomes 480 against 960. A second argument of 0 returns the column width unchanged.
    EXPECT_EQ(ScaleTileColumn(320, 960), 480);
    EXPECT_EQ(ScaleTileColumn(320, 0), 320);
}

TEST(GridLayout, PlanKeepsGridOrderPanelsAndTheSlotLimit)
{
    // The slots come out in grid order whatever the input order: A (1,1), B (1,2), then C at row 3
    // on panel 3, then D. The entry at "2,9" is not among the four slots.
    const TGridPlan plan =
        PlanBedGrid({{"3,1", "C"}, {"1,2", "B"}, {"1,1", "A"}, {"13,1", "D"}, {"2,9", "far"}}, 13, 3);
    ASSERT_EQ(plan.Slots.size(), 4u);
    EXPECT_EQ(plan.Slots[0].BedName, "A");
    EXPECT_EQ(plan.Slots[1].BedName, "B");
    EXPECT_EQ(plan.Slots[2].Panel, 3);
    EXPECT_EQ(plan.Slots[3].Panel, 1) << "rows beyond twelve share the first panel";
    EXPECT_EQ(plan.Slots[3].Position, "13,1");

    // 11 rows of 10 columns gives 110 beds, more than kGridSlots. Every bed left out goes to
    // Ignored as "position=name", and the first one is "11,2=B11-2".
    std::vector<std::pair<QString, QString>> many;
    for (int row = 1; row <= 11; ++row)
        for (int column = 1; column <= 10; ++column)
            many.emplace_back(QString("%1,%2").arg(row).arg(column), QString("B%1-%2").arg(row).arg(column));
    const TGridPlan full = PlanBedGrid(many, 12, 10);
    EXPECT_EQ(int(full.Slots.size()), kGridSlots);
    EXPECT_EQ(full.Ignored.size(), 110 - kGridSlots);
    EXPECT_EQ(full.Ignored.first(), "11,2=B11-2");
}

TEST(GridLayout, WidthsAndMonitors)
{
    struct Fit {
        int client, columnForBed, widestRow, width;
    };
    // The client width is divided by the larger of the two counts: 1800/3 = 600, 1800/4 = 450,
    // 1800/6 = 300. When both are 0 the whole 1800 is used.
    for (const Fit &f : {Fit{1800, 3, 3, 600}, Fit{1800, 0, 0, 1800}, Fit{1800, 3, 4, 450}, Fit{1800, 6, 4, 300}})
        EXPECT_EQ(FitBedWidth(f.client, f.columnForBed, f.widestRow), f.width)
            << f.columnForBed << " / " << f.widestRow;

    struct Monitor {
        int configured, count, index;
    };
    // The configured monitor counts from 1. 0 and negative values pick index 0, values past the
    // count pick the last monitor (5 of 2 gives 1), and a count of 0 gives 0.
    for (const Monitor &m :
         {Monitor{0, 2, 0}, Monitor{1, 2, 0}, Monitor{2, 2, 1}, Monitor{5, 2, 1}, Monitor{-1, 3, 0}, Monitor{3, 0, 0}})
        EXPECT_EQ(ConfiguredMonitorIndex(m.configured, m.count), m.index) << m.configured << " of " << m.count;
}

// Popups placed one after another on the second monitor never overlap while
// there is room, stay inside the work area, and fall back to the centre once
// it is full (3 columns of 3 rows here).
TEST(GridLayout, PopupsTakeFreePlacesNearestTheCentre)
{
    // The work area is the second monitor, starting at x = 1920. The centre is (1920 + 692, 388).
    const QRect work(1920, 0, 1920, 1040);
    const QSize popup(536, 264);
    const QPoint centre(1920 + (1920 - 536) / 2, (1040 - 264) / 2);
    EXPECT_EQ(FreePopupPosition(work, popup, {}), centre);
    // 272 is the popup height 264 plus 8, so the new popup sits just above the one near the centre
    // without touching it.
    EXPECT_EQ(FreePopupPosition(work, popup, {QRect(centre + QPoint(25, 25), popup)}), centre - QPoint(0, 272))
        << "a popup near the centre pushes the new one to the nearest free cell, above it";
    EXPECT_EQ(FreePopupPosition(work, popup, {QRect(0, 0, 10, 10)}), centre)
        << "another monitor's window is no obstacle";

    std::vector<QRect> open;
    for (int n = 0; n < 5; ++n) {
        // Odd-numbered popups are 300 high, so the free cells must also suit popups of mixed
        // heights.
        const QSize size(536, n % 2 ? 300 : 264); // a wrapped text makes a popup taller
        const QRect placed(FreePopupPosition(work, size, open), size);
        EXPECT_TRUE(work.contains(placed)) << n;
        for (const QRect &other : open)
            EXPECT_FALSE(placed.intersects(other)) << n;
        open.push_back(placed);
    }
    // Twenty more popups fill every free cell, so the last one falls back to the centre.
    for (int n = 0; n < 20; ++n)
        open.emplace_back(FreePopupPosition(work, popup, open), popup);
    EXPECT_EQ(open.back().topLeft(), centre) << "full: the centre";
    const QRect tiny(0, 0, 300, 200);
    // Even when the popup does not fit, the position returned lies inside the work area.
    EXPECT_TRUE(tiny.contains(FreePopupPosition(tiny, popup, {}))) << "a screen smaller than a popup: its corner";
}

TEST(BedList, EntryHtml)
{
    // The hint fields are severity|status|patient|background|font|. The "clWhite" in the template
    // is replaced by the entry's font colour, and %COLBEDLIST% takes the number passed (40).
    const QString tpl = "<B>%BEDNAME%</B> %SEVERITY% c%COLBEDLIST% %BEDSTATUS% %PATIENT% <FONT color=\"clWhite\">";
    struct Case {
        const char *name, *hint, *expected;
    };
    // The cases show each rule. An empty severity reads "empty" and gets no BODY wrapper. Server
    // values are HTML-escaped. BLUE_CODE with no colours gets #020067 on white. A placeholder
    // inside a patient's text is not expanded again.
    for (const Case &c : {
             Case{"alarm",
                  "HIGH|Occupied|Rossi|clRed|clYellow|",
                  "<BODY bgcolor=\"clRed\"><FONT color=\"clYellow\"><B>7</B> HIGH c40 Occupied Rossi "
                  "<FONT color=\"clYellow\"></FONT></BODY><HR COLOR=\"clYellow\">"},
             Case{"empty severity",
                  "|Free||clBlack|clWhite|",
                  "<B>7</B> empty c40 Free  <FONT color=\"clWhite\"><HR COLOR=\"clWhite\">"},
             Case{"empty font colour",
                  "LOW|||clBlack||",
                  "<BODY bgcolor=\"clBlack\"><FONT color=\"\"><B>7</B> LOW c40   <FONT color=\"\"></FONT></BODY>"
                  "<HR COLOR=\"\">"},
             Case{"values are text",
                  "<i>|a&b|<x>|clRed|clWhite|",
                  "<BODY bgcolor=\"clRed\"><FONT color=\"clWhite\"><B>7</B> &lt;i&gt; c40 a&amp;b &lt;x&gt; "
                  "<FONT color=\"clWhite\"></FONT></BODY><HR COLOR=\"clWhite\">"},
             Case{"call, as its tile",
                  "BLUE_CODE|Occupied|Rossi|||",
                  "<BODY bgcolor=\"#020067\"><FONT color=\"clWhite\"><B>7</B> BLUE_CODE c40 Occupied Rossi "
                  "<FONT color=\"clWhite\"></FONT></BODY><HR COLOR=\"clWhite\">"},
             Case{"a patient's text is neither a colour nor a placeholder",
                  "HIGH|%BEDNAME%|clWhite %SEVERITY%|clRed|clYellow|",
                  "<BODY bgcolor=\"clRed\"><FONT color=\"clYellow\"><B>7</B> HIGH c40 %BEDNAME% clWhite %SEVERITY% "
                  "<FONT color=\"clYellow\"></FONT></BODY><HR COLOR=\"clYellow\">"},
         })
        EXPECT_EQ(BedListItemHtml(tpl, "7", TTileSummary::Parse(c.hint), 40), c.expected) << c.name;
}

// Five beds start quiet; B3 alarms, then B1 one second later. The list is reversed to show that
// the result does not depend on input order. The latest alarm goes on top, and quiet beds follow
// in ward order (B0, B2, B4).
TEST(BedList, BedsInAlarmFirstLatestOnTopThenWardOrder)
{
    const QString quiet = "<BODY bgcolor=\"clBlack\">q</BODY>";
    const QDateTime t0(QDate(2026, 1, 1), QTime(10, 0));
    TBedAlarms list;
    for (int p = 0; p < 5; ++p)
        list.emplace_back(QString("B%1").arg(p), p);
    for (TBedAlarm &e : list)
        e.SetHtml(quiet, t0);
    FindBedAlarm(list, "B3")->SetHtml("<BODY bgcolor=\"clRed\">a</BODY>", t0.addSecs(1));
    FindBedAlarm(list, "B1")->SetHtml("<BODY bgcolor=\"clRed\">b</BODY>", t0.addSecs(2));
    std::reverse(list.begin(), list.end());
    OrderBedAlarms(list);

    QStringList order;
    for (const TBedAlarm &e : list)
        order << e.Bed();
    EXPECT_EQ(order, QStringList({"B1", "B3", "B0", "B2", "B4"}));
    EXPECT_TRUE(list[2].Quiet());

    // A bed that returns to quiet goes back to its ward place.
    FindBedAlarm(list, "B1")->SetHtml(quiet, t0.addSecs(3));
    // After B1 goes quiet, the order is B3, B0, B1, B2, B4, so B1 is back at index 2.
    OrderBedAlarms(list);
    EXPECT_EQ(list[0].Bed(), "B3");
    EXPECT_EQ(list[2].Bed(), "B1");

    EXPECT_EQ(FindBedAlarm(list, "B"), nullptr) << "names match exactly";
    // Names that are empty or only "_" or "-" are not listed; a name with a space is.
    for (const char *name : {"", "_", "-"})
        EXPECT_FALSE(ListedBedName(name)) << name;
    EXPECT_TRUE(ListedBedName("BED 12"));
}

TEST(StationCommands, SoundOffHours)
{
    struct Case {
        const char *list;
        QTime now;
        bool off;
    };
    const char *night = ",22,23,00,01,";
    // ",22,23,00,01," covers 22:00:00 to 01:59:59 across midnight. "0" matches hour 00 just as
    // "00" does. An empty or unreadable list never turns the sound off.
    for (const Case &c : {Case{night, QTime(21, 59, 59), false},
                          Case{night, QTime(22, 0), true},
                          Case{night, QTime(0, 30), true},
                          Case{night, QTime(1, 59, 59), true},
                          Case{night, QTime(2, 0), false},
                          Case{",0,", QTime(0, 5), true},
                          Case{",2,", QTime(12, 0), false},
                          Case{"", QTime(0, 0), false},
                          Case{",x,,", QTime(0, 0), false}})
        EXPECT_EQ(InSoundOffHours(c.list, c.now), c.off) << c.list << " at " << qPrintable(c.now.toString());
}

TEST(StationCommands, PasswordLevels)
{
    using L = std::optional<TPasswordLevel>;
    const TStoredPassword none{"", true}, admin{"Secret", true}, nurse{"Ward", true}, damaged{"", false};
    struct Case {
        const char *name;
        std::optional<QString> entry;
        TStoredPassword admin, nurse;
        L level;
    };
    for (const Case &c : {
             // Matching ignores case, and the admin password is tried before the nurse one. An
             // empty entry matches an empty nurse password. A stored password marked false (it
             // could not be decrypted) matches nothing, not even an empty entry. A dismissed
             // prompt (nullopt) is always refused.
             Case{"both empty", QString(""), none, none, TPasswordLevel::pswAdmin},
             Case{"admin any case", QString("sECRET"), admin, nurse, TPasswordLevel::pswAdmin},
             Case{"nurse any case", QString("WARD"), admin, nurse, TPasswordLevel::pswNurse},
             Case{"wrong", QString("x"), admin, nurse, std::nullopt},
             Case{"dismissed prompt is a refusal", std::nullopt, none, none, std::nullopt},
             Case{"empty entry vs empty nurse", QString(""), admin, none, TPasswordLevel::pswNurse},
             Case{"undecryptable admin matches nothing", QString(""), damaged, nurse, std::nullopt},
             Case{"undecryptable both", QString(""), damaged, damaged, std::nullopt},
         })
        EXPECT_EQ(MatchPassword(c.entry, c.admin, c.nurse), c.level) << c.name;

    // Only Configuration needs the admin level; the nurse level may clear all alarms and shut
    // down.
    EXPECT_TRUE(PasswordAllows(TGuardedCommand::Configuration, TPasswordLevel::pswAdmin));
    EXPECT_FALSE(PasswordAllows(TGuardedCommand::Configuration, TPasswordLevel::pswNurse));
    EXPECT_TRUE(PasswordAllows(TGuardedCommand::ClearAllAlarms, TPasswordLevel::pswNurse));
    EXPECT_TRUE(PasswordAllows(TGuardedCommand::ShutDown, TPasswordLevel::pswNurse));
}

TEST(PumpList, ColoursAndBadTimes)
{
    struct Case {
        const char *time, *color;
        bool shown;
        const char *error;
    };
    for (const Case &c : {
             // Below 5 min a pump is red, below 15 yellow, below 30 white. From 30 min on it is
             // black and hidden. A badly formed time is hidden too, and its error names the pump
             // number and the drug ("4 - Saline").
             Case{"00:04:59", "clRed", true, ""},
             Case{"00:05:00", "clYellow", true, ""},
             Case{"00:14:59", "clYellow", true, ""},
             Case{"00:15:00", "clWhite", true, ""},
             Case{"00:29:59", "clWhite", true, ""},
             Case{"00:30:00", "clBlack", false, ""},
             Case{"01:00:00", "clBlack", false, ""},
             Case{"00:10", "clBlack", false, "Invalid time format, expected hh:mm:ss on 4 - Saline"},
             Case{"aa:10:00", "clBlack", false, "Invalid input for hours on 4 - Saline"},
             Case{"00:bb:00", "clBlack", false, "Invalid input for minutes on 4 - Saline"},
             Case{"00:10:", "clBlack", false, "Invalid input for seconds on 4 - Saline"},
         }) {
        const TPumpColor got = PumpPriorityColor(c.time, "4", "Saline");
        EXPECT_EQ(got.Color, c.color) << c.time;
        EXPECT_EQ(got.Shown, c.shown) << c.time;
        EXPECT_EQ(got.Error, c.error) << c.time;
    }
    // Every value is HTML-escaped, and the text put in is not scanned again for placeholders.
    EXPECT_EQ(
        PumpTileHtml(
            "%PRIORITYCOLOR%|%BEDNAME%|%DRUGNAME%|%PUMPNUMBER%|%TIMEREMAING%", "clRed", "B<1>", "D&x", "3", "4:59"),
        "clRed|B&lt;1&gt;|D&amp;x|3|4:59");
    // A drug name from the server is text, whatever placeholder it holds.
    EXPECT_EQ(PumpTileHtml("%DRUGNAME%|%PUMPNUMBER%", "clRed", "B1", "%PUMPNUMBER%", "3", "4:59"), "%PUMPNUMBER%|3");
}

TEST(PumpList, Paging)
{
    struct Case {
        const char *name;
        int count, perPage, page;
        int pages, first, onPage;
        const char *indicator;
        bool previous, next;
    };
    for (const Case &c : {
             // Pages are rounded up: 7 at 5 gives 2. A page size of 0 puts everything on one page.
             // A page past the end gives 0 rows but still enables Previous. The indicator shows
             // page / pages even as "1 / 0", and busy disables both buttons.
             Case{"seven at five, page 1", 7, 5, 1, 2, 0, 5, "1 / 2", false, true},
             Case{"seven at five, page 2", 7, 5, 2, 2, 5, 2, "2 / 2", true, false},
             Case{"ten at five, last page full", 10, 5, 2, 2, 5, 5, "2 / 2", true, false},
             Case{"none shown", 0, 5, 1, 0, 0, 0, "1 / 0", false, false},
             Case{"page size 0", 7, 0, 1, 1, 0, 7, "1 / 1", false, false},
             Case{"page past the end", 3, 5, 2, 1, 0, 0, "2 / 1", true, false},
         }) {
        const int pages = PumpPageCount(c.count, c.perPage);
        EXPECT_EQ(pages, c.pages) << c.name;
        const TPumpPageRange range = PumpPageRange(c.count, c.perPage, c.page);
        EXPECT_EQ(range.First, c.first) << c.name;
        EXPECT_EQ(range.Count, c.onPage) << c.name;
        EXPECT_EQ(PumpPageIndicator(c.page, pages), c.indicator) << c.name;
        const TPumpPageButtons buttons = PumpPageButtons(c.page, pages, false);
        EXPECT_EQ(buttons.Previous, c.previous) << c.name;
        EXPECT_EQ(buttons.Next, c.next) << c.name;
        const TPumpPageButtons busy = PumpPageButtons(c.page, pages, true);
        EXPECT_FALSE(busy.Previous || busy.Next) << c.name;
    }
    EXPECT_TRUE(PumpListTitle("Nearly Empty Pumps", 0).contains(">Nearly Empty Pumps (0)<"));
    // A nonzero first value wins over the second. Each value is multiplied by 1000, and both zero
    // gives 1000 ms.
    EXPECT_EQ(PumpTimerMs(0, 30), 30000);
    EXPECT_EQ(PumpTimerMs(10, 30), 10000);
    EXPECT_EQ(PumpTimerMs(0, 0), 1000) << "never a timer without pause";
}

TEST(WorkArea, ClosesOnItsKeysAndStaysOpenOnInputOnly)
{
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // Escape with or without Shift, Ctrl+W and Alt+F4 close the work area. A plain W,
    // Ctrl+Shift+W, plain F4 and Return do not.
    for (const Key &k : {Key{Qt::Key_Escape, Qt::NoModifier, true},
                         Key{Qt::Key_Escape, Qt::ShiftModifier, true},
                         Key{Qt::Key_W, Qt::ControlModifier, true},
                         Key{Qt::Key_F4, Qt::AltModifier, true},
                         Key{Qt::Key_W, Qt::NoModifier, false}, // typed in the bed filter
                         Key{Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false},
                         Key{Qt::Key_F4, Qt::NoModifier, false},
                         Key{Qt::Key_Return, Qt::NoModifier, false}})
        EXPECT_EQ(ClosesWorkArea(k.key, k.modifiers), k.closes) << k.key << " " << int(k.modifiers);

    struct Input {
        QEvent::Type type;
        Qt::MouseButtons held;
        bool keepsOpen;
    };
    // Presses, double-clicks, the wheel, touch and mouse moves with a button held keep it open.
    // Hover, Enter, Paint, Timer, key releases and moves with no button held do not.
    for (const Input &i : {Input{QEvent::KeyPress, Qt::NoButton, true},
                           Input{QEvent::MouseButtonPress, Qt::LeftButton, true},
                           Input{QEvent::MouseButtonDblClick, Qt::LeftButton, true},
                           Input{QEvent::Wheel, Qt::NoButton, true},
                           Input{QEvent::TouchBegin, Qt::NoButton, true},
                           Input{QEvent::MouseMove, Qt::LeftButton, true},
                           Input{QEvent::MouseMove, Qt::NoButton, false},
                           Input{QEvent::HoverMove, Qt::NoButton, false},
                           Input{QEvent::Enter, Qt::NoButton, false},
                           Input{QEvent::Paint, Qt::NoButton, false},
                           Input{QEvent::Timer, Qt::NoButton, false},
                           Input{QEvent::KeyRelease, Qt::NoButton, false}})
        EXPECT_EQ(KeepsWorkAreaOpen(i.type, i.held), i.keepsOpen) << int(i.type);
}

TEST(WorkArea, TheStripNamesTheMostSevereAlarmSincePageOpened)
{
    const auto note = [](TAlarmSeverity aSeverity, const char *aBed = "BED01") {
        return TWardAlarmNote{QString::fromLatin1(aBed), aSeverity, QStringLiteral("Apnea"), QColor(Qt::red)};
    };
    struct Case {
        const char *name;
        std::optional<TWardAlarmNote> shown;
        TAlarmSeverity arriving;
        bool takes;
    };
    // With nothing shown, any real alarm is taken, but asNone and asNoConnection are not. An alarm
    // of equal severity replaces the note, because it is later. A lower one leaves the note as it
    // is.
    const Case cases[] = {
        {"the first alarm", std::nullopt, asLow, true},
        {"the first technical alarm", std::nullopt, asTechnical, true},
        {"a bed that went quiet", std::nullopt, asNone, false},
        {"a lost device connection is no alarm sounded", std::nullopt, asNoConnection, false},
        {"a more severe one", note(asMedium), asHigh, true},
        {"as severe and later", note(asHigh), asHigh, true},
        {"a lower one leaves the high one named", note(asHigh), asLow, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TakesWardAlarmNote(note(c.arriving, "BED02"), c.shown), c.takes) << c.name;

    // The bed name and the text keep their "%1" and "%2" unexpanded, and the line break is
    // removed, so "%2\n low" reads "%2 low".
    const QString text = WardAlarmNoteText(QStringLiteral("New alarm at %1: %2"),
                                           {QStringLiteral("BED%1"), asHigh, QStringLiteral("SpO2 %2\n low"), {}});
    EXPECT_TRUE(text.contains(QStringLiteral("BED%1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SpO2 %2 low"))) << "the server's text as it is, on one line";
    // Black text on yellow; white on red and on the dark blue 0x020067.
    EXPECT_EQ(ReadableOn(QColor(Qt::yellow)), QColor(Qt::black));
    EXPECT_EQ(ReadableOn(QColor(Qt::red)), QColor(Qt::white));
    EXPECT_EQ(ReadableOn(QColor(0x02, 0x00, 0x67)), QColor(Qt::white));
}
