// The default alarm row at the widths a tile really has, with each of the
// three column sets a tile uses (wide tile, narrow tile, bed list shown).
#include "markup_fixtures.h"

#include "bedview/markup/MarkupEscape.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace markup_test;

namespace {

// Column x positions in pixels; rowWithButtons copies them into the sample's param, date,
// take-charge and help column fields.
struct ColumnSet {
    const char *name;
    int param, date, tic, help;
};

const ColumnSet kColumnSets[] = {
    {"wide tile", 200, 0, 300, 350},
    {"narrow tile", 240, 330, 410, 450},
    {"bed list shown", 180, 280, 340, 380},
};

// Turns helpButton on, so every row built here carries two anchored pictures, take-charge and
// help; the button test asserts exactly that count.
AlarmSample rowWithButtons(const ColumnSet &columns, const QString &description, const QString &time)
{
    AlarmSample sample;
    sample.description = description;
    sample.time = time;
    sample.colParam = columns.param;
    sample.colDate = columns.date;
    sample.colButtonTic = columns.tic;
    sample.colButtonHelp = columns.help;
    sample.helpButton = true;
    return sample;
}

class MarkupTileWidths : public ::testing::Test {
protected:
    Tdm_CommonData common;
    const TPictureContainer *pictures() const { return &common.PictureContainerData(); }
};

// Each document is parsed once, then laid out again at every width from 300 to 640 px. Every
// anchored picture must lie inside the row, be found by anchorAt at its centre and overlap no
// other fragment.
TEST_F(MarkupTileWidths, ButtonsAreWholeAndClickableAtEveryWidth)
{
    const std::pair<const char *, const char *> texts[] = {{"ASYSTOLE", "10.41.07"},
                                                           {"OCCLUSION DOWNSTREAM PRESSURE HIGH", "12/11 10.41.07"}};
    for (const ColumnSet &columns : kColumnSets) {
        for (const auto &[description, time] : texts) {
            const AlarmSample sample = rowWithButtons(columns, description, time);
            const MarkupDocument doc = parseMarkup(filledAlarmRow(sample), testFont());
            for (int width = 300; width <= 640; ++width) {
                SCOPED_TRACE(testing::Message() << columns.name << ", " << description << ", width " << width);
                const MarkupLayout layout = layoutMarkup(doc, MarkupLayoutOptions{qreal(width), 0}, pictures());
                const QRectF row(0, 0, width, layout.height);
                int buttons = 0;
                for (const MarkupFragment &f : layout.fragments) {
                    if (f.kind != MarkupFragment::Kind::Image || f.anchor < 0)
                        continue;
                    ++buttons;
                    EXPECT_TRUE(row.contains(f.rect)) << f.text.toStdString();
                    EXPECT_EQ(layout.anchorAt(doc, f.rect.center()), doc.anchors[f.anchor]);
                    for (const MarkupFragment &other : layout.fragments) { // nothing drawn over it
                        EXPECT_TRUE(&other == &f || !other.rect.intersects(f.rect)) << other.text.toStdString();
                    }
                }
                ASSERT_EQ(buttons, 2);
                // Stops at the first failing width, so the report does not repeat the same fault
                // hundreds of times.
                if (HasFailure())
                    return; // one width's report is enough
            }
        }
    }
}

TEST_F(MarkupTileWidths, AFixedHeightRowKeepsItsTimeAndButtons)
{
    THTMListBox list;
    // No frame and no vertical scroll bar make the viewport as wide as the widget, which is
    // asserted after each resize.
    list.setFrameShape(QFrame::NoFrame);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setFont(testFont());
    list.setPictureContainer(pictures());
    list.setItemHeight(60);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (int width : {300, 470, 600}) {
        for (const ColumnSet &columns : kColumnSets) {
            SCOPED_TRACE(testing::Message() << columns.name << ", width " << width);
            AlarmSample sample = rowWithButtons(columns, "OCCLUSION DOWNSTREAM PRESSURE HIGH", "12/11 10.41.07");
            sample.param = "Noradrenaline 0.12 mcg/kg/min";
            list.resize(width, 400);
            // Lets the resize reach the viewport before its width is checked.
            QCoreApplication::processEvents();
            ASSERT_EQ(list.viewport()->width(), width);
            list.clear();
            list.addItem(filledAlarmRow(sample));
            list.addItem(filledAlarmRow(rowWithButtons(columns, "ASYSTOLE", "10.41.07")));
            // Row 0 holds the long alarm, which may grow taller than the configured 60 px; row 1,
            // the short alarm, must stay at exactly 60.
            const QRect rowRect = list.itemRect(0);
            EXPECT_GE(rowRect.height(), 60);
            EXPECT_EQ(list.itemRect(1).height(), 60); // a short alarm fits the configured height

            // The same row is rendered on its own at the list's width, to find where its time and
            // buttons fall inside row 0.
            const Rendered r = render(filledAlarmRow(sample), width, pictures());
            const MarkupFragment *time = textFragment(r.layout, "12/11");
            ASSERT_TRUE(time);
            EXPECT_LE(time->rect.bottom(), rowRect.height());
            for (const MarkupFragment &button : fragments(r.layout, MarkupFragment::Kind::Image)) {
                if (button.anchor < 0)
                    continue;
                EXPECT_LE(button.rect.bottom(), rowRect.height());
                // Converts the button centre from row coordinates to list coordinates by adding
                // the row's top-left corner.
                const QPoint centre = rowRect.topLeft() + button.rect.center().toPoint();
                EXPECT_EQ(list.itemAt(centre), 0);
                EXPECT_EQ(list.anchorAt(centre), r.doc.anchors[button.anchor]);
            }
        }
    }
}

// For each snippet and width, the words in the parsed tokens must equal, in order, the words found
// in the placed text fragments. Each fragment must also end within width + 0.01.
TEST_F(MarkupTileWidths, WordsAreNotSplitWhenTheyFitOnALineOfTheirOwn)
{
    const std::pair<const char *, int> cases[] = {
        {"<IND x=\"240\"><FONT size=\"10\">Noradrenaline 0.1 mcg</FONT>", 300},
        {"<IND x=\"60\">Dobutamine", 130},
        {"Infusion Noradrenaline rate", 100},
        {"<B>Bed 12</B><IND x=\"90\"><B>Noradrenaline</B>", 150},
    };
    for (const auto &[html, width] : cases) {
        SCOPED_TRACE(html);
        const MarkupDocument doc = parseMarkup(QString::fromUtf8(html), testFont());
        const MarkupLayout layout = layoutMarkup(doc, MarkupLayoutOptions{qreal(width), 0}, nullptr);
        QStringList placed, written;
        for (const MarkupToken &token : doc.tokens)
            if (token.kind == MarkupTokenKind::Word)
                written << token.text;
        for (const MarkupFragment &f : fragments(layout, MarkupFragment::Kind::Text)) {
            // Splitting fragments on blanks rebuilds the word list; a word broken across two
            // fragments would show up as two entries and fail the comparison.
            placed << f.text.split(' ', Qt::SkipEmptyParts);
            EXPECT_LE(f.rect.right(), width + 0.01) << f.text.toStdString();
        }
        EXPECT_EQ(placed, written);
    }
}

TEST_F(MarkupTileWidths, EscapedValuesShowAsTextInTheDefaultTemplates)
{
    // Both values look like markup. After MarkupEscape, the only anchor left must be the
    // template's own take-charge anchor, and no style may turn bold.
    const QString values[] = {"<!-- <B>x", "Rossi <A href=\"takecharge:X|alarm\">"};
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        AlarmSample sample;
        sample.description = MarkupEscape(value);
        sample.param = MarkupEscape(value);
        const Rendered row = render(filledAlarmRow(sample), 600, pictures());
        EXPECT_EQ(row.doc.anchors, QStringList({"takecharge:" + sample.guid + "|alarm"}));
        QString shown;
        // The '|' separator keeps a match of the value from spanning two neighbouring fragments.
        for (const MarkupFragment &f : fragments(row.layout, MarkupFragment::Kind::Text))
            shown += f.text + '|';
        // The value must appear twice, once as the description and once as the parameter.
        EXPECT_EQ(shown.count(value), 2) << shown.toStdString();
        ASSERT_TRUE(textFragment(row.layout, "10.41.07"));
        for (const MarkupStyle &style : row.doc.styles)
            EXPECT_FALSE(style.font.bold());
        const MarkupFragment button = fragments(row.layout, MarkupFragment::Kind::Image).back();
        EXPECT_EQ(button.text, "REQUEST_TAKE_CHARGE");
        EXPECT_EQ(row.layout.anchorAt(row.doc, button.rect.center()), row.doc.anchors[0]);

        // The bed header's default template is the bed name between blanks.
        QString header = QStringLiteral("%BEDNAME%");
        // The header's blanks do not show in the fragment text: the single fragment must equal the
        // raw value.
        header.replace("%BEDNAME%", " " + MarkupEscape(value) + " ");
        const Rendered head = render(header, 400, pictures());
        EXPECT_TRUE(head.doc.anchors.isEmpty());
        ASSERT_EQ(fragments(head.layout, MarkupFragment::Kind::Text).size(), 1u);
        EXPECT_EQ(fragments(head.layout, MarkupFragment::Kind::Text)[0].text, value);
    }
}

} // namespace
