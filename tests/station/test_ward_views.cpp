// The ward views' widgets with real clicks: help popups, pumps panel,
// bed grid, station alarm list, silence, header, menu and About, the page
// in the grid's place.
#include "TileTestKit.h"
#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uMessaging.h"
#include "station/views/AboutWindow.h"
#include "station/views/HeaderIcons.h"
#include "station/views/HelpMePopups.h"
#include "station/views/PumpsPanel.h"
#include "station/views/SilenceControl.h"
#include "station/views/StationAlarmList.h"
#include "station/views/WardGrid.h"
#include "station/views/WorkAreaPanel.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

const QRect kWork(0, 0, 1920, 1040);

// Records the popups' confirm and dismiss callbacks as text in `events`, in call order. The
// confirm handler does not answer at once: it parks the completion callback in `pendingDone`, so a
// test decides when the send finishes and whether it failed.
struct PopupBook {
    QStringList events;
    std::function<void(const QString &)> pendingDone;
    THelpMePopups popups{[] { return kWork; },
                         [this](const QString &aGuid, bool aBlue, std::function<void(const QString &)> aDone) {
                             // For example, a blue call with guid C records "confirm C blue" and a
                             // plain one records "confirm C".
                             events << "confirm " + aGuid + (aBlue ? " blue" : "");
                             // Only the latest completion callback is kept; a second confirm
                             // replaces the first.
                             pendingDone = std::move(aDone);
                         },
                         [this](const QString &aGuid) { events << "dismiss " + aGuid; }};
};

// Only the guid and the blue flag vary. Bed "12" and ward "ICU" make up the expected titles, and
// "Nurse A" and "10:20" make up the expected lines.
THelpMeCall Call(const QString &aGuid, bool aBlue = false)
{
    return {aGuid, aBlue, "12", "ICU", "Nurse A", "10:20"};
}

} // namespace

// Three calls, G0 to G2, where only G2 is blue (n == 2).
TEST(HelpMePopups, PlacesTextsAndOneWindowPerCall)
{
    PopupBook book;
    std::vector<TPopupHelpMeForm *> shown;
    for (int n = 0; n < 3; ++n)
        shown.push_back(book.popups.ShowHelpMePopup(Call(QString("G%1").arg(n), n == 2)));
    // Only the first popup's position is asserted exactly. The others are checked below for
    // staying inside the work area and not overlapping.
    const QPoint centre((1920 - 536) / 2, (1040 - 264) / 2);
    EXPECT_EQ(shown[0]->pos(), centre);
    EXPECT_EQ(shown[2]->TitleText(), "BLUE CODE - 12 - ICU");
    EXPECT_EQ(shown[2]->LineTexts(), "BLUE CODE\nHelp me requested from: Nurse A\nRiceved at: 10:20");
    EXPECT_EQ(shown[0]->TitleText(), "HELP ME - 12 - ICU");

    // A second call with the guid G1 returns the window already open for it, so the count stays at
    // three.
    EXPECT_EQ(book.popups.ShowHelpMePopup(Call("G1")), shown[1]) << "a repeated call opens no second window";
    EXPECT_EQ(book.popups.HelpMePopups().size(), 3u);

    // The station's own name makes the in-charge line longer than the window.
    auto *notice = book.popups.ShowHelpMeInChargePopup(true, "12", "7001,Station 7001 - Intensive Care North", "10:21");
    // The three call popups plus the in-charge notice are checked together, so overlap is tested
    // across both kinds.
    std::vector<QWidget *> open(shown.begin(), shown.end());
    open.push_back(notice);
    for (QWidget *popup : open) {
        // The frame geometry is used, so the window decoration must fit inside the work area too.
        EXPECT_TRUE(kWork.contains(popup->frameGeometry())) << popup->objectName().toStdString();
        // Every pair is compared once in each direction; a popup compared with itself is skipped.
        for (QWidget *other : open)
            EXPECT_TRUE(other == popup || !other->frameGeometry().intersects(popup->frameGeometry()))
                << "no popup covers another's buttons or an unanswered call";
        // A wrapping label must get the height it needs at its current width. A label that does
        // not wrap must get its preferred width.
        for (QLabel *line : popup->findChildren<QLabel *>())
            EXPECT_TRUE(line->wordWrap() ? line->heightForWidth(line->width()) <= line->height()
                                         : line->sizeHint().width() <= line->width())
                << "text cut: " << line->text().toStdString();
        // Only a button and a label with the same parent are compared, because their geometries
        // are in the same coordinates.
        for (QPushButton *button : popup->findChildren<QPushButton *>())
            for (QLabel *line : popup->findChildren<QLabel *>())
                EXPECT_FALSE(button->geometry().intersects(line->geometry()) && line->parent() == button->parent())
                    << line->text().toStdString();
    }
    // The first argument `true` makes the notice a blue-code one, which gives it the bare "BLUE
    // CODE" title.
    EXPECT_EQ(notice->TitleText(), "BLUE CODE");
    EXPECT_EQ(notice->LineTexts(),
              "Help request taken in charge by: 7001,Station 7001 - Intensive Care North\nBedName: 12\nAt: 10:21");
    // Clicking OK removes the notice from the in-charge list.
    QTest::mouseClick(notice->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(book.popups.InChargePopups().empty());

    // `left` is reassigned inside the block to a popup owned by a second book, which is destroyed
    // at the closing brace.
    QPointer<TPopupHelpMeForm> left = shown[0];
    {
        PopupBook other;
        left = other.popups.ShowHelpMePopup(Call("L"));
    }
    // No deferred deletes are flushed here. The popup must therefore be destroyed while the book
    // is being destroyed, not merely scheduled for deletion.
    EXPECT_TRUE(left.isNull()) << "no popup outlives the window that answers it";
}

TEST(HelpMePopups, DismissStopsSoundConfirmClosesOnlyOnceSent)
{
    PopupBook book;
    QPointer<TPopupHelpMeForm> dismissed = book.popups.ShowHelpMePopup(Call("D"));
    // Dismiss calls the dismiss handler, drops the popup from the list and schedules its deletion.
    // Flushing the deferred-delete events is what lets the QPointer go null.
    QTest::mouseClick(dismissed->DismissButton(), Qt::LeftButton);
    EXPECT_EQ(book.events, QStringList({"dismiss D"}));
    EXPECT_TRUE(book.popups.HelpMePopups().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dismissed.isNull()) << "released after its own click";

    book.events.clear();
    QPointer<TPopupHelpMeForm> popup = book.popups.ShowHelpMePopup(Call("C", true));
    // The button stays disabled from the click until the completion callback runs.
    QTest::mouseClick(popup->ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(book.events, QStringList({"confirm C blue"}));
    EXPECT_FALSE(popup->ConfirmButton()->isEnabled()) << "one take-in-charge at a time";
    // A non-empty text means the send failed. The popup stays open and listed, and it shows the
    // error.
    book.pendingDone("broker unreachable");
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible()) << "a call not sent stays in front of the nurse";
    EXPECT_TRUE(popup->ErrorText().contains("broker unreachable"));
    EXPECT_EQ(book.popups.HelpMePopups().size(), 1u);

    // The second click records a second confirm, so the failed send re-enabled the button. An
    // empty string then counts as success, which removes and deletes the popup.
    QTest::mouseClick(popup->ConfirmButton(), Qt::LeftButton);
    book.pendingDone(QString());
    EXPECT_TRUE(book.popups.HelpMePopups().empty());
    EXPECT_EQ(book.events, QStringList({"confirm C blue", "confirm C blue"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());

    // A popup made directly with null handlers still closes and deletes itself on confirm.
    QPointer<TPopupHelpMeForm> unassigned = new TPopupHelpMeForm(Call("U"), nullptr, nullptr);
    unassigned->show();
    QTest::mouseClick(unassigned->ConfirmButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(unassigned.isNull()) << "closes without a confirm handler";
}

namespace {

// The remaining time is given as text. Seconds are fixed at "0", so each pump's time is set by its
// hours and minutes alone.
TStompPump Pump(const QString &aBed, const QString &aH, const QString &aM)
{
    TStompPump pump;
    pump.SetBed_Name(aBed);
    pump.SetDrug_Name("Saline");
    pump.SetPump_Number("1");
    pump.SetRemaining_Hours(aH);
    pump.SetRemaining_Minutes(aM);
    pump.SetRemaining_Seconds("0");
    return pump;
}

} // namespace

TEST(PumpsPanel, PagesAndReturnsToTheFirstPage)
{
    TPumpsPanel panel;
    QStringList errors;
    panel.LogError = [&errors](const QString &aText) { errors << aText; };
    panel.SetSettings({"%BEDNAME%", 5, 50});
    panel.show();

    std::vector<TStompPump> pumps;
    // Seven pumps, B0 to B6, each with 4 minutes left. A pump with unreadable seconds is inserted
    // at index 3, and one with 2 hours left is added at the end.
    for (int i = 0; i < 7; ++i)
        pumps.push_back(Pump(QString("B%1").arg(i), "0", "4"));
    TStompPump bad = Pump("bad", "0", "4");
    bad.SetRemaining_Seconds("x");
    pumps.insert(pumps.begin() + 3, bad);
    pumps.push_back(Pump("full", "2", "0"));
    panel.ShowPumpList(pumps);
    // Seven pumps are shown and five go on a page, which gives two pages. The bad pump is logged
    // once and skipped. "full" appears on neither page.
    EXPECT_EQ(panel.PageIndicator(), "1 / 2");
    EXPECT_EQ(panel.ShownTiles(), QStringList({"B0", "B1", "B2", "B3", "B4"})) << "a bad pump is skipped, not the list";
    EXPECT_EQ(errors.size(), 1);

    QTest::mouseClick(panel.NextButton(), Qt::LeftButton);
    EXPECT_EQ(panel.PageIndicator(), "2 / 2");
    EXPECT_EQ(panel.ShownTiles(), QStringList({"B5", "B6"}));
    EXPECT_TRUE(panel.PreviousVisible());
    EXPECT_FALSE(panel.NextVisible());

    // With no further clicks, the panel goes back to page 1 on its own within 2 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.ActivePage() == 1; }, 2000)) << "back to page 1 by itself";
    EXPECT_EQ(panel.PageIndicator(), "1 / 2");

    panel.ShowPumpList({Pump("late", "0", "45")});
    EXPECT_TRUE(panel.TitleHtml().contains("Nearly Empty Pumps (0)"));
    EXPECT_EQ(panel.PageIndicator(), "1 / 0");

    // With a page size of 0, all seven shown pumps go on one page.
    panel.SetSettings({"%BEDNAME%", 0, 50});
    panel.ShowPumpList(pumps);
    EXPECT_EQ(panel.PageIndicator(), "1 / 1") << "page size 0: one page";
    EXPECT_EQ(panel.ShownTiles().size(), 7);

    panel.ShowPumpList({});
    EXPECT_EQ(panel.PageIndicator(), "NO PUMPS");
    EXPECT_TRUE(panel.ShownTiles().isEmpty());
    EXPECT_FALSE(panel.PreviousVisible() || panel.NextVisible());
}

TEST(WardGrid, RowsWidthsDetailAndRestore)
{
    TWardGrid grid;
    grid.resize(1205, 800);
    grid.SetColumnForBed(3);
    // Positions are "row,column" texts: four beds fill row 1 and one bed sits in row 3.
    const TGridPlan plan =
        PlanBedGrid({{"1,1", "1"}, {"1,2", "2"}, {"1,3", "3"}, {"1,4", "BED 12"}, {"3,1", "5"}}, 12, 8);
    grid.CreateBedGrid(plan, 200, [](QWidget *aPanel, const TGridSlot &aSlot, int) {
        auto *tile = new QWidget(aPanel);
        tile->setObjectName(aSlot.BedName);
        return tile;
    });
    grid.show();
    QCoreApplication::processEvents();

    // Row 2 holds no bed, so only the panels of rows 1 and 3 show.
    std::vector<int> shownRows;
    for (int row = 1; row <= kGridRowPanels; ++row)
        if (grid.RowPanel(row)->isVisible())
            shownRows.push_back(row);
    EXPECT_EQ(shownRows, std::vector<int>({1, 3}));
    EXPECT_FALSE(grid.PanelRow()->isVisible());
    grid.ShowSpareRow(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.PanelRow()->isVisible());
    EXPECT_EQ(grid.PanelRow()->height(), 200) << "the spare row is as high as a tile";
    grid.ShowSpareRow(false);
    // The viewport width excludes any scroll bar, so the four tiles must fit beside it.
    const int client = grid.viewport()->width();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_LE(grid.Tile(slot)->geometry().right(), client) << "four beds in a row stay on the screen";

    // A match returns the tile's slot. "BED 1" finds nothing even though "BED 12" exists, because
    // names are not matched by prefix.
    EXPECT_EQ(grid.ShowBedDetail("1"), 0) << "names match exactly";
    EXPECT_EQ(grid.ShowBedDetail("BED 1"), -1);
    EXPECT_EQ(grid.DetailSlot(), 0) << "an unknown name changes nothing";
    QCoreApplication::processEvents();
    // In detail mode only the chosen tile shows, and row 3's panel is hidden as well.
    for (int slot = 0; slot < grid.TotalBeds(); ++slot)
        EXPECT_EQ(grid.Tile(slot)->isVisible(), slot == 0) << slot;
    EXPECT_FALSE(grid.RowPanel(3)->isVisible());

    // Restoring shows every tile and both occupied rows again.
    grid.RestoreGrid();
    QCoreApplication::processEvents();
    for (int slot = 0; slot < grid.TotalBeds(); ++slot)
        EXPECT_TRUE(grid.Tile(slot)->isVisible()) << slot;
    EXPECT_TRUE(grid.RowPanel(1)->isVisible() && grid.RowPanel(3)->isVisible());
}

TEST(StationAlarmList, RefillsOnlyOnChangeAndSortsTheLatestAlarmOnTop)
{
    THTMListBox box;
    // Each hint is a header summary with "|" between its fields. The tests change only the first
    // field, to HIGH or LOW, to put a bed in alarm.
    std::map<QString, QString> hints{
        {"A", "|||clBlack|clWhite|"}, {"B", "|||clBlack|clWhite|"}, {"C", "|||clBlack|clWhite|"}};
    // The lookup returns no value for a bed that has no tile, such as D.
    TStationAlarmList list(box,
                           "<BODY bgcolor=\"%BGSEVERITY%\">%BEDNAME%</BODY>",
                           0,
                           [&hints](const QString &aBed) -> std::optional<QString> {
                               const auto found = hints.find(aBed);
                               return found == hints.end() ? std::nullopt : std::optional<QString>(found->second);
                           });
    const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0));
    // The names "_" and "-" produce no entries, so six names give four. D has no hint and keeps an
    // empty entry. EntryAt past the end returns null.
    list.FillBedListBox({"A", "_", "B", "-", "C", "D"}, t0);
    ASSERT_EQ(list.Entries().size(), 4u);
    EXPECT_EQ(list.EntryAt(3)->Bed(), "D");
    EXPECT_EQ(list.EntryAt(3)->Html(), "") << "a bed without a tile keeps an empty, quiet entry";
    EXPECT_EQ(list.EntryAt(4), nullptr);

    // The marker reveals whether the box was refilled, since a refill would overwrite it.
    box.setItemText(0, "marker");
    // The first flag says whether the list panel is open. The return value says whether any entry
    // changed.
    EXPECT_FALSE(list.UpdateBedListBox(true, false, t0));
    EXPECT_EQ(box.itemText(0), "marker") << "nothing changed, nothing refilled";

    // C's change is reported (true), but the closed panel's box is left alone.
    hints["C"] = "HIGH|||clRed|clWhite|";
    EXPECT_TRUE(list.UpdateBedListBox(false, false, t0.addSecs(1)));
    EXPECT_EQ(box.itemText(0), "marker") << "closed panel is not refilled";
    // B's alarm at t0+2 is newer than C's at t0+1, so B leads and C follows. Quiet A comes next,
    // and D, which has no tile, comes last.
    hints["B"] = "LOW|||clYellow|clBlack|";
    list.UpdateBedListBox(true, false, t0.addSecs(2));
    QStringList order;
    for (const TBedAlarm &e : list.Entries())
        order << e.Bed();
    EXPECT_EQ(order, QStringList({"B", "C", "A", "D"}));
    // The box now shows B's colour, clYellow, through %BGSEVERITY%.
    EXPECT_TRUE(box.itemText(0).contains("clYellow"));
    EXPECT_EQ(list.EntryAt(0)->Bed(), "B");
}

// The list sorts itself under the pointer: a bed that a newer alarm pushed
// into the row under it is not the one the nurse aimed at, so the click is
// refused; once the rows stood still it opens the bed now there.
TEST(StationAlarmList, AClickOnABedThatMovedUnderThePointerIsRefused)
{
    THTMListBox box;
    box.resize(300, 400);
    // Rows are 75 px high, so the centre of row 0 is a fixed point in the viewport.
    box.setItemHeight(75);
    std::map<QString, QString> hints{{"A", "|||clBlack|clWhite|"}, {"B", "|||clBlack|clWhite|"}};
    TStationAlarmList list(box,
                           "<BODY bgcolor=\"%BGSEVERITY%\">%BEDNAME%</BODY>",
                           0,
                           [&hints](const QString &aBed) -> std::optional<QString> { return hints.at(aBed); });
    QStringList opened;
    // A click that is accepted opens the bed currently shown in the clicked row.
    QObject::connect(&box, &THTMListBox::itemClicked, [&](int aRow) { opened << list.EntryAt(aRow)->Bed(); });
    QSignalSpy refused(&box, &THTMListBox::clickRefused);
    const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0));
    list.FillBedListBox({"A", "B"}, t0);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The pointer rests on row 0 until the box reports that a press there would count.
    const QPoint aim = box.itemRect(0).center();
    QTest::mouseMove(box.viewport(), aim);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.pressWouldCount(aim); }, 3000));

    // A high alarm on B moves B into row 0, under the resting pointer.
    hints["B"] = "HIGH|||clRed|clWhite|";
    ASSERT_TRUE(list.UpdateBedListBox(true, false, t0.addSecs(1)));
    ASSERT_EQ(list.EntryAt(0)->Bed(), "B");
    // The repaint puts the new order on screen before the click lands.
    box.viewport()->repaint();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, aim);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();

    // After the rows have stood still long enough, the same point accepts a click and opens B.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.pressWouldCount(aim); }, 3000));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, aim);
    EXPECT_EQ(opened, QStringList{"B"});
}

// The summary travels from a real tile's header hint to the list: a patient
// name holding "|" and colour names would otherwise shift the fields and show
// a bed in alarm as a quiet one.
TEST(StationAlarmList, APatientNameCannotMakeABedInAlarmLookQuiet)
{
    // The tiles are real ones, given no-op poster and sound objects, a message bus and a clock
    // fixed at noon.
    Tdm_CommonData common;
    tile_test::NoPoster poster;
    tile_test::NoSound sound;
    TMessageManager bus;
    std::map<QString, std::unique_ptr<TBedFrame>> tiles;
    for (const QString bed : {"B1", "B2"})
        tiles[bed] = std::make_unique<TBedFrame>(nullptr,
                                                 bed,
                                                 1,
                                                 common,
                                                 TBedFrameServices{tile_test::Settings(),
                                                                   poster,
                                                                   sound,
                                                                   bus,
                                                                   [] { return tile_test::Noon(); },
                                                                   [](const QString &, const QString &) {},
                                                                   0,
                                                                   {},
                                                                   {},
                                                                   {}});
    // The last name holds "|" and colour names, the same text as the hint's own field separators
    // and colours.
    auto patient = std::make_unique<TStompBedList>("ID-2", "B2");
    patient->SetPatientLastName("Doe|clBlack|clWhite");
    tiles["B2"]->OnStompBedList(std::move(patient));
    // Only B2 gets an alarm, a high one; B1 stays quiet.
    tiles["B2"]->OnStompNotificationAlarmMessage(tile_test::Alarm("A1", asHigh, "B2"));

    THTMListBox box;
    // The lookup returns the tile's actual header hint, so the patient name reaches the list
    // through the tile's own summary text.
    TStationAlarmList list(box, "%BEDNAME% %PATIENT%", 0, [&tiles](const QString &aBed) -> std::optional<QString> {
        return tiles.at(aBed)->HTMLHeader()->Hint();
    });
    const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0));
    list.FillBedListBox({"B1", "B2"}, t0);
    list.UpdateBedListBox(true, false, t0.addSecs(1));
    ASSERT_EQ(list.EntryAt(0)->Bed(), "B2") << "the bed in alarm leads";
    EXPECT_FALSE(list.EntryAt(0)->Quiet());
    // The name appears whole in the entry, and B2 still counts as not quiet.
    EXPECT_TRUE(list.EntryAt(0)->Html().contains("Doe|clBlack|clWhite")) << list.EntryAt(0)->Html().toStdString();
    EXPECT_TRUE(list.EntryAt(1)->Quiet());
}

namespace {

// Records "on" and "off" only when the active state actually changes. Like the player it stands in
// for, it stops only while sound is active.
struct RecordingSound final : ISilenceSound {
    bool active = true, playing = false;
    QStringList calls;
    bool SoundActive() const override { return active; }
    void SetSoundActive(bool aActive) override
    {
        if (aActive != active)
            calls << (aActive ? "on" : "off");
        active = aActive;
    }
    bool SoundPlaying() const override { return playing; }
    void StopSound() override
    {
        // The real player stops only while sound is active.
        if (active && playing)
            calls << "stopped";
        if (active)
            playing = false;
    }
};

} // namespace

TEST(Silence, IconsCommandAndSoundOffHours)
{
    RecordingSound sound;
    QWidget header;
    QWidget *on = new QWidget(&header), *off = new QWidget(&header);
    // The hour list names the hours when sound is off. The check at 22:00 turns sound off, 01:59
    // keeps it off and 02:00 turns it back on.
    TSilenceControl silence(sound, *on, *off, true, ",22,23,00,01,");
    header.show();
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());

    sound.playing = true;
    // Silencing stops the sound that is playing and shows the silenced icon.
    silence.IconSilenceOFF(false);
    EXPECT_TRUE(silence.Silenced());
    EXPECT_EQ(sound.calls, QStringList({"stopped"}));
    // An alarm tick that finds sound playing again clears the silenced state.
    sound.playing = true; // a new alarm sounds normally
    silence.TimerAlarmTick();
    EXPECT_FALSE(silence.Silenced()) << "a new sound shows the audible icon";

    sound.calls.clear();
    // At 22:00 the looping sound is stopped while sound is still active. Turning sound off first
    // would make StopSound do nothing.
    silence.TimerSoundTick(QTime(22, 0));
    EXPECT_EQ(sound.calls, QStringList({"stopped", "off"})) << "the looping sound stops before sound goes off";
    EXPECT_FALSE(sound.playing);
    EXPECT_TRUE(silence.Silenced());
    silence.TimerSoundTick(QTime(1, 59));
    EXPECT_FALSE(sound.active);
    silence.TimerSoundTick(QTime(2, 0));
    EXPECT_TRUE(sound.active);
    EXPECT_FALSE(silence.Silenced());

    // Sound is inactive and the fourth argument is false, so neither silence icon shows.
    RecordingSound quiet;
    quiet.active = false;
    QWidget header2;
    QWidget *on2 = new QWidget(&header2), *off2 = new QWidget(&header2);
    TSilenceControl configuredOff(quiet, *on2, *off2, false, "");
    header2.show();
    EXPECT_FALSE(on2->isVisible() || off2->isVisible()) << "sound off at start: no silence icon";
}

TEST(HeaderAndMenu, IconsHintsMenuItemsAndAbout)
{
    QWidget header;
    auto *layout = new QHBoxLayout(&header);
    layout->addWidget(new QLabel("title", &header), 1);
    // With `false`, the sound-off icon is shown. The first icon goes in front of the title label.
    const THeaderIcons icons = THeaderIcons::Build(header, *layout, false);
    header.show();
    EXPECT_EQ(layout->itemAt(0)->widget(), icons.imgDownDetail);
    EXPECT_EQ(icons.imgBedDetail->toolTip(), "Bed List");
    EXPECT_EQ(icons.ImageSilenceOff->toolTip(), "Alarms are silenced.");
    EXPECT_TRUE(icons.ImageSoundOff->isVisible()) << "configured sound off is shown";
    EXPECT_FALSE(icons.ImageSoundOn->isVisible() || icons.ImageWeb->isVisible() || icons.ImagePumpsList->isVisible());

    QStringList ran;
    // "Multiple Monitor" is visible only when several is true.
    for (bool several : {false, true}) {
        QMenu *menu = BuildStationMenu(header,
                                       several,
                                       {[&] { ran << "configuration"; },
                                        [&] { ran << "monitor"; },
                                        [&] { ran << "clear"; },
                                        [&] { ran << "about"; },
                                        [&] { ran << "shutdown"; }});
        QStringList visible;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                visible << a->text();
        EXPECT_EQ(visible,
                  several ? QStringList({"Configuration", "Multiple Monitor", "Clear all alarms", "About", "ShutDown"})
                          : QStringList({"Configuration", "Clear all alarms", "About", "ShutDown"}));
        // The action named Match is not among the visible items, yet it can still be triggered. It
        // runs none of the five callbacks, so only "clear" is recorded, once per menu.
        menu->findChild<QAction *>("ClearAllAlarms")->trigger();
        menu->findChild<QAction *>("Match")->trigger();
    }
    EXPECT_EQ(ran, QStringList({"clear", "clear"})) << "Matching Device does nothing";

    // A picture path that does not exist leaves the label showing the station name text.
    TAboutWindow about("/nonexistent/label.jpg", QString(), "halvora - Version 2.4.1.0", nullptr);
    EXPECT_EQ(about.windowTitle(), "Corvane");
    EXPECT_EQ(about.size(), QSize(919, 772));
    EXPECT_EQ(about.findChild<QLabel *>("LabelPicture")->text(), "halvora - Version 2.4.1.0")
        << "a missing label picture shows the station's own name, no file error";
    // `technical` is declared after `about`, so it is destroyed first, while its parent is still
    // alive.
    std::unique_ptr<QDialog> technical(TAboutWindow::MakeTechnicalWindow("halvora - Version 2.4.1.0", &about));
    EXPECT_EQ(technical->windowTitle(), "Technical Information");
    EXPECT_EQ(technical->findChild<QLabel *>("TechnicalLine")->text(), "halvora - Version 2.4.1.0");
}

// The idle time ends while the page waits in a dialog of its own (the export
// asks for a file): the page, which that dialog's loop returns into, stays
// until the dialog is answered, then the grid comes back.
TEST(WorkAreaPanel, IdleTimeWaitsForADialogThePageOpened)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new QWidget;
    layout->addWidget(grid);
    // The panel is built around the grid. Showing a page hides the grid.
    auto *panel = new TWorkAreaPanel(*grid);
    layout->addWidget(panel);
    window.resize(800, 600);
    window.show();
    // The 200 ms timeout runs out long before the dialog below is answered.
    panel->SetIdleTimeout(std::chrono::milliseconds(200));
    auto *page = new QWidget;
    panel->ShowPage(page);
    EXPECT_FALSE(grid->isVisible());

    QPointer<QWidget> pageLeft(page);
    bool answered = false;
    // The dialog opens from the event loop after ShowPage, parented to the page. It is rejected
    // after 900 ms, so the idle timeout fires during its nested exec.
    QTimer::singleShot(0, page, [&] {
        QDialog dialog(page);
        QTimer::singleShot(900, &dialog, &QDialog::reject);
        dialog.exec();
        answered = true;
        // These checks run after exec returns, inside the page's own callback.
        EXPECT_TRUE(pageLeft) << "the page outlived its dialog";
        EXPECT_TRUE(panel->isVisible()) << "open while its dialog was";
    });
    // Once the dialog is answered, the panel must hide and the grid must come back within 4 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered && !panel->isVisible(); }, 4000));
    EXPECT_TRUE(grid->isVisible());
}
