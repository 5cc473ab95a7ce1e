// The default templates, filled with sample values, rendered offscreen.
#include "markup_fixtures.h"

#include "bedview/markup/MarkupFill.h"
#include "bedview/markup/uCommonData.h"

#include <gtest/gtest.h>

using namespace markup_test;

namespace {

// Each test builds its own Tdm_CommonData, and pictures() hands the renderer the address of the
// container that object returns, so that pointer is only used while the fixture lives.
class MarkupTemplates : public ::testing::Test {
protected:
    Tdm_CommonData common;
    const TPictureContainer *pictures() const { return &common.PictureContainerData(); }
};

// Rounds a fragment box out to whole pixels, then trims 2 px from every side so colour counts skip
// the picture's edges; for example, a 28x28 box at (0,0) becomes QRect(2, 2, 24, 24).
QRect inner(const QRectF &rect)
{
    return rect.toAlignedRect().adjusted(2, 2, -2, -2);
}

// Each background given through rowBg must come back as the exact pixel colour at three corners,
// including the bottom-right corner, which lies past every column.
TEST_F(MarkupTemplates, AlarmRowPaintsItsBodyBackgroundOverTheWholeRow)
{
    for (const auto &[bg, expected] :
         {std::pair{"#151515", QColor(0x15, 0x15, 0x15)}, std::pair{"#252525", QColor(0x25, 0x25, 0x25)}}) {
        AlarmSample sample;
        sample.rowBg = bg;
        const Rendered r = render(filledAlarmRow(sample), 450, pictures());
        // ASSERT rather than EXPECT, because the corner reads below use height() - 1 and need a
        // row that has really been laid out.
        ASSERT_GT(r.image.height(), 30);
        // Corners and the empty right part of the row carry the row colour; no
        // canvas pixel anywhere.
        EXPECT_EQ(r.image.pixelColor(r.image.width() - 1, 0), expected);
        EXPECT_EQ(r.image.pixelColor(r.image.width() - 1, r.image.height() - 1), expected);
        EXPECT_EQ(r.image.pixelColor(0, r.image.height() - 1), expected);
        EXPECT_EQ(countColor(r.image, r.image.rect(), Qt::magenta, 0), 0);
    }
}

// With AlarmSample's defaults, the images sit at indents 0 and 40, the description at 100 and the
// parameter at 200. The time starts again at 0 because it is on the line after the break.
TEST_F(MarkupTemplates, AlarmRowPlacesEachColumnAtItsIndent)
{
    AlarmSample sample;
    const Rendered r = render(filledAlarmRow(sample), 450, pictures());
    const auto images = fragments(r.layout, MarkupFragment::Kind::Image);
    ASSERT_EQ(images.size(), 3u); // severity, charge, take-charge button
    EXPECT_EQ(images[0].text, "ALARM_HIGH");
    EXPECT_DOUBLE_EQ(images[0].rect.left(), 0);
    EXPECT_DOUBLE_EQ(images[1].rect.left(), 40);

    const MarkupFragment *description = textFragment(r.layout, "ASYSTOLE");
    const MarkupFragment *parameter = textFragment(r.layout, "HR 0");
    const MarkupFragment *time = textFragment(r.layout, "10.41.07");
    ASSERT_TRUE(description && parameter && time);
    EXPECT_DOUBLE_EQ(description->rect.left(), 100);
    EXPECT_DOUBLE_EQ(parameter->rect.left(), 200);
    EXPECT_DOUBLE_EQ(time->rect.left(), 0);
    EXPECT_DOUBLE_EQ(description->baseline, parameter->baseline);
    EXPECT_GT(time->rect.top(), description->rect.bottom() - 1); // BR: second line

    // Pixels agree: nothing but row colour between the charge picture and the
    // description column, white text from column 100, red parameter from 200.
    const QColor row(0x15, 0x15, 0x15);
    // The gap runs from x 70 to 98, which is 29 px ending just left of the description column at
    // 100. Every one of its pixels must be the row colour, so no picture or text spills into it.
    const QRect gap(70, int(description->rect.top()), 29, int(description->rect.height()));
    EXPECT_EQ(countColor(r.image, gap, row, 0), gap.width() * gap.height());
    EXPECT_GT(countColor(r.image, description->rect.toAlignedRect(), Qt::white), 10);
    EXPECT_GT(countColor(r.image, parameter->rect.toAlignedRect(), Qt::red), 5);
    // The parameter box must hold no white, so the parameter keeps its own red and does not take
    // the description's white.
    EXPECT_EQ(countColor(r.image, parameter->rect.toAlignedRect(), Qt::white, 10), 0);
}

TEST_F(MarkupTemplates, SeverityPictureIsDrawnAtItsPlace)
{
    // Each severity picture is paired with the colour of its badge; alarm_tech is expected in the
    // same colour as ALARM_LOW.
    const std::pair<const char *, QColor> cases[] = {{"ALARM_HIGH", QColor(0xFF, 0, 0)},
                                                     {"ALARM_MEDIUM", QColor(0xFF, 0xD4, 0)},
                                                     {"ALARM_LOW", QColor(0, 0xE5, 0xFF)},
                                                     {"alarm_tech", QColor(0, 0xE5, 0xFF)}};
    for (const auto &[picture, colour] : cases) {
        SCOPED_TRACE(picture);
        AlarmSample sample;
        sample.severityImg = picture;
        // The parameter is made white here so that red parameter text does not count as badge
        // colour outside the box in the ALARM_HIGH case.
        sample.paramColor = "clWhite";
        const Rendered r = render(filledAlarmRow(sample), 450, pictures());
        // front() is the severity picture because it is the first image in layout order.
        const MarkupFragment severity = fragments(r.layout, MarkupFragment::Kind::Image).front();
        EXPECT_EQ(severity.rect.size(), QSizeF(28, 28));
        // The threshold 28 * 28 / 4 = 196 pixels is measured against the 24x24 = 576 pixels that
        // inner leaves of the 28x28 box.
        const int inside = countColor(r.image, inner(severity.rect), colour);
        EXPECT_GT(inside, 28 * 28 / 4); // the badge fills a good part of its box
        // ...and its colour appears nowhere else in the row.
        const int total = countColor(r.image, r.image.rect(), colour);
        // total - inside also counts the 2-px rim that inner trimmed off the badge, which is why a
        // small allowance of 40 is kept rather than zero.
        EXPECT_LT(total - inside, 40);
    }
}

TEST_F(MarkupTemplates, FadedPictureOfATakenAlarmIsDimmerThanTheOpenOne)
{
    AlarmSample open;
    AlarmSample taken;
    taken.severityImg = "ALARM_HIGH_FADED";
    taken.chargeImg = "ALARM_TIC";
    const Rendered a = render(filledAlarmRow(open), 450, pictures());
    const Rendered b = render(filledAlarmRow(taken), 450, pictures());
    // The box comes from the open row's layout and is reused on the taken row; both rows have the
    // same columns, so the severity picture sits in the same place.
    const QRect box = inner(fragments(a.layout, MarkupFragment::Kind::Image).front().rect);
    EXPECT_GT(countColor(a.image, box, Qt::red), 100);
    EXPECT_EQ(countColor(b.image, box, Qt::red), 0);
    EXPECT_GT(countColor(b.image, box, QColor(0x66, 0, 0), 20), 100);
    // The charge column shows the green tick of a taken alarm.
    const QRect charge = inner(fragments(b.layout, MarkupFragment::Kind::Image)[1].rect);
    EXPECT_GT(countColor(b.image, charge, QColor(0, 0xC8, 0x53)), 30);
}

// The button is the last image. Its centre must give the anchor built from sample.guid, while
// points 5 px to its left or on the description give an empty string, so only the picture's box is
// clickable.
TEST_F(MarkupTemplates, TakeChargeButtonReportsItsAnchor)
{
    AlarmSample sample;
    const Rendered r = render(filledAlarmRow(sample), 450, pictures());
    const MarkupFragment button = fragments(r.layout, MarkupFragment::Kind::Image).back();
    EXPECT_EQ(button.text, "REQUEST_TAKE_CHARGE");
    EXPECT_DOUBLE_EQ(button.rect.left(), 300);
    EXPECT_EQ(r.layout.anchorAt(r.doc, button.rect.center()), "takecharge:" + sample.guid + "|alarm");
    EXPECT_EQ(r.layout.anchorAt(r.doc, QPointF(button.rect.left() - 5, button.rect.center().y())), "");
    EXPECT_EQ(r.layout.anchorAt(r.doc, textFragment(r.layout, "ASYSTOLE")->rect.center()), "");
    EXPECT_GT(countColor(r.image, inner(button.rect), QColor(0, 0xC8, 0x53)), 100);
}

// Width 260 is narrower than the button column at 300. Rules are skipped because a rule spans the
// full row width, and the 260.5 bound leaves half a pixel for fractional widths.
TEST_F(MarkupTemplates, NarrowTileKeepsColumnsBeyondItsWidthWholeAndInside)
{
    AlarmSample sample;
    sample.description = "OCCLUSION DOWNSTREAM PRESSURE HIGH";
    const Rendered r = render(filledAlarmRow(sample), 260, pictures());
    for (const MarkupFragment &f : r.layout.fragments) {
        if (f.kind == MarkupFragment::Kind::Rule)
            continue;
        EXPECT_LE(f.rect.right(), 260.5) << f.text.toStdString();
    }
    // The button column (300) is beyond the width: the button follows the time
    // on its line, whole and clickable.
    const MarkupFragment button = fragments(r.layout, MarkupFragment::Kind::Image).back();
    const MarkupFragment *time = textFragment(r.layout, "10.41.07");
    ASSERT_TRUE(time);
    EXPECT_GT(button.rect.left(), time->rect.right());
    // Centres within 2 px of each other show that the button shares the time's line rather than
    // wrapping below it.
    EXPECT_NEAR(button.rect.center().y(), time->rect.center().y(), 2);
    EXPECT_EQ(r.layout.anchorAt(r.doc, button.rect.center()), "takecharge:" + sample.guid + "|alarm");
}

TEST_F(MarkupTemplates, BedRefreshTemplateTakesTheBracketedSize)
{
    QString html = kBedRefreshText;
    html.replace("%BGSEVERITY%", "#252525").replace("%SEVERITY%", "VISIBILITY_SHOW");
    // The pixel at (49, 39) is read below as the image's bottom-right, so this row is 50 px wide
    // and 40 px high, and that corner must show the %BGSEVERITY% colour.
    const Rendered r = render(html, 50, pictures(), 40);
    const auto images = fragments(r.layout, MarkupFragment::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect.size(), QSizeF(30, 30)); // stretched picture: the markup's size
    EXPECT_EQ(r.image.pixelColor(49, 39), QColor(0x25, 0x25, 0x25));
    EXPECT_GT(countColor(r.image, inner(images[0].rect), Qt::white), 30);
}

TEST_F(MarkupTemplates, PumpTileShowsTheParagraphAfterTheClosingBody)
{
    QString html = kPumpTile;
    html.replace("%PRIORITYCOLOR%", "clRed")
        .replace("%BEDNAME%", "Bed 12")
        .replace("%DRUGNAME%", "Noradrenaline")
        .replace("%PUMPNUMBER%", "3")
        .replace("%TIMEREMAING%", "04:12");
    const Rendered r = render(html, 300, pictures());
    const MarkupFragment *bed = textFragment(r.layout, "Bed 12");
    const MarkupFragment *drug = textFragment(r.layout, "Noradrenaline");
    // The whole pump line, with both values filled in, is expected as one text fragment.
    const MarkupFragment *pump = textFragment(r.layout, "Pump: 3 Empty: 04:12 (min)");
    ASSERT_TRUE(bed && drug && pump);
    EXPECT_LT(bed->baseline, drug->baseline);
    EXPECT_LT(drug->baseline, pump->baseline);
    // Bold is looked up through the fragment's style index into the parsed document's styles.
    EXPECT_GT(bed->rect.height(), pump->rect.height()); // size 20 against 12
    EXPECT_TRUE(r.doc.styles[std::size_t(drug->style)].font.bold());
    // The bottom-right pixel, below the paragraph that follows the closing body, is expected to be
    // black.
    EXPECT_EQ(r.image.pixelColor(299, r.image.height() - 1), QColor(Qt::black));
    EXPECT_GT(countColor(r.image, bed->rect.toAlignedRect(), Qt::red), 10);
}

TEST_F(MarkupTemplates, ErrorBannerKeepsItsTwoBlanksAndRedBackground)
{
    QString html = kMessageErrorText;
    html.replace("%TITLE%", "Connection lost").replace("%DETAIL%", "Broker 127.0.0.1 does not answer");
    const Rendered r = render(html, 600, pictures(), 40);
    const MarkupFragment *title = textFragment(r.layout, "Connection lost");
    const MarkupFragment *detail = textFragment(r.layout, "Broker");
    ASSERT_TRUE(title && detail);
    const qreal blank = r.doc.styles[std::size_t(detail->style)].spaceWidth;
    // The distance between the title's right edge and the detail's left edge must be two space
    // widths of the detail's style, give or take 0.5, so the two blanks are not merged into one.
    EXPECT_NEAR(detail->rect.left() - title->rect.right(), 2 * blank, 0.5);
    EXPECT_EQ(r.image.pixelColor(599, 39), QColor(Qt::red));
    EXPECT_EQ(r.image.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(MarkupTemplates, BedListEntryWithoutFontColourStillRenders)
{
    // The bed list replaces "clWhite" by the tile's font colour, which may be empty.
    QString html = QStringLiteral(
        "<BODY bgcolor=\"clYellow\"><IMG src=\"ALARM_MEDIUM_ON\"><IND x=\"40\">Bed 4<IND x=\"%COLPATIENT%\">"
        "<FONT color=\"\">Doe Jane</FONT></BODY><HR COLOR=\"\">");
    // %COLPATIENT% is left unfilled, so that IND gives no indent and "Doe Jane" ends up in the
    // same fragment as "Bed 4". The empty FONT colour yields an invalid style colour rather than a
    // failure.
    const Rendered r = render(html, 300, pictures());
    const MarkupFragment *text = textFragment(r.layout, "Bed 4");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text.endsWith("Doe Jane")); // column left unreplaced: no indent
    EXPECT_EQ(r.doc.styles[std::size_t(text->style)].color.isValid(), false);
    // An HR with an empty COLOR still yields exactly one rule, spanning the full 300 px.
    EXPECT_EQ(fragments(r.layout, MarkupFragment::Kind::Rule).size(), 1u);
    EXPECT_EQ(fragments(r.layout, MarkupFragment::Kind::Rule)[0].rect.width(), 300);
    EXPECT_EQ(r.image.pixelColor(299, 0), QColor(Qt::yellow));
}

// Values are copied, never searched: whatever a server or nurse text holds,
// only the template's own placeholders are filled.
TEST(MarkupFill, FillsTheTemplateInOnePass)
{
    // Each case fills %A% and %B% with the values a and b. The expected string shows the values
    // inserted as they are and never rescanned. For example, "%A%B%" with a = "x%" gives "x%B%":
    // the inserted % does not join the template's "B%" into a new %B%.
    const struct {
        const char *name;
        const char *tpl;
        const char *a; // value of %A%
        const char *b; // value of %B%
        const char *expected;
    } cases[] = {
        {"every occurrence", "%A%-%B%-%A%", "1", "2", "1-2-1"},
        {"a value holding a later placeholder", "%A% %B%", "%B%", "2", "%B% 2"},
        {"a value holding an earlier placeholder", "%A% %B%", "1", "%A%", "1 %A%"},
        {"a value holding its own placeholder", "%A%", "%A%%A%", "", "%A%%A%"},
        {"a value closing a placeholder with the template", "%A%B%", "x%", "2", "x%B%"},
        {"unknown placeholders and stray signs stay", "50% %C% %a% %", "1", "2", "50% %C% %a% %"},
        {"adjacent and empty", "%A%%B%%A%", "", "2", "2"},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE names the failing case in the test report.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FillTemplate(QString::fromLatin1(c.tpl),
                               {{u"%A%", QString::fromLatin1(c.a)}, {u"%B%", QString::fromLatin1(c.b)}}),
                  QString::fromLatin1(c.expected));
    }
    // Where two start at the same place, the first listed wins.
    EXPECT_EQ(FillTemplate(u"%P% %V% %P%", {{u"%P% %V%", u"pair"}, {u"%P%", u"p"}}), "pair p");
}

} // namespace
