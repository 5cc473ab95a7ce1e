// The picture set, the data module helpers and the two markup widgets.
#include "markup_fixtures.h"

#include "bedview/markup/CachedScrollBar.h"
#include "bedview/markup/MarkupPainter.h"
#include "bedview/markup/MarkupText.h"
#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "markup/FreshListDrawing.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace markup_test;

namespace {

const char *const kSetNames[] = {"ALARM_HIGH_ON",
                                 "ALARM_MEDIUM_ON",
                                 "ALARM_LOW_ON",
                                 "ALARM_TECH_ON",
                                 "ALARM_SYS_ON",
                                 "HELP",
                                 "BLUE_CODE",
                                 "EMPTY",
                                 "BED_OK",
                                 "BED_WARNING",
                                 "BED_ERROR",
                                 "BED_OFFLINE",
                                 "BED_OK_1",
                                 "GATEWAY_OK",
                                 "GATEWAY_WARNING",
                                 "GATEWAY_WATING",
                                 "GATEWAY_ERROR",
                                 "ALARM_TIC",
                                 "ALARM_TIC_OFF",
                                 "ALARM_OFF",
                                 "VISIBILITY_SHOW",
                                 "VISIBILITY_HIDE",
                                 "SYS",
                                 "DETAIL",
                                 "REFRESH",
                                 "CHANGE_VIDEO",
                                 "NONE",
                                 "REQUEST_TAKE_CHARGE",
                                 "REQUEST_HELP",
                                 "PUMP_START",
                                 "PUMP_STOP",
                                 "PUMP_PURGE",
                                 "PUMP_OFF",
                                 "PUMP_ERROR",
                                 "PUMP_BOLUS",
                                 "PUMP_OFFLINE",
                                 "PUMP_START_WIFI",
                                 "PUMP_STOP_WIFI",
                                 "PUMP_STANDBY_WIFI",
                                 "PUMP_PURGE_WIFI",
                                 "PUMP_MANUALBOLUS_WIFI",
                                 "PUMP_FREEHANDSBOLUS_WIFI",
                                 "PUMP_ERROR_WIFI",
                                 "PUMP_NOTPRESENT_WIFI",
                                 "AbnormalFlow_06",
                                 "AffClip_06",
                                 "AirInLine_06",
                                 "DoorOpen_06",
                                 "DripSensor_06",
                                 "Empty_06",
                                 "Flow_Rate_VTBI_06",
                                 "FreeFlow_06",
                                 "Infusion_Completed_06",
                                 "LinkInterruption_06",
                                 "Low_Battery_06",
                                 "LowerOcclusion_06",
                                 "Nearly_Empty_Infusion_06",
                                 "Nearly_Empty_Syringe_06",
                                 "No_Flow_Rate_06",
                                 "No_VTBI_06",
                                 "Occlusion_06",
                                 "PlungerDetection_06",
                                 "Pressure_Change_06",
                                 "Shutdown_Notice",
                                 "SliderDetection_06",
                                 "Start_Reminder_06",
                                 "Syringe_Unknown_06",
                                 "SyringeDetection_06",
                                 "SyringeEmpty_06",
                                 "UpperOcclusion_06"};

// The subset of kSetNames that isStretched must report as stretched. Every other name in kSetNames
// must report not stretched.
const char *const kStretched[] = {"ALARM_HIGH_ON",
                                  "ALARM_MEDIUM_ON",
                                  "ALARM_LOW_ON",
                                  "ALARM_TECH_ON",
                                  "ALARM_SYS_ON",
                                  "HELP",
                                  "BLUE_CODE",
                                  "ALARM_OFF",
                                  "VISIBILITY_SHOW",
                                  "VISIBILITY_HIDE",
                                  "DETAIL",
                                  "REFRESH",
                                  "GATEWAY_OK",
                                  "GATEWAY_WARNING",
                                  "GATEWAY_WATING",
                                  "GATEWAY_ERROR"};

// Counts pixels whose alpha is above 128, that is, more than half opaque. The tests use this as a
// coarse measure of whether anything was drawn: a 48x48 canvas filled with opaque red gives 2304,
// and a cleared one gives 0.
int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// For every table name, lookup must succeed with the name as written and in lower case. The
// stretched flag must match membership in kStretched. Extra names outside the table must also be
// found.
TEST(MarkupPictures, TheWholeSetIsThereAndFoundInAnyCase)
{
    Tdm_CommonData common;
    const TPictureContainer &set = common.PictureContainerData();
    // Guards the table itself, so a name dropped by accident from kSetNames fails here rather than
    // going unchecked.
    EXPECT_EQ(std::size(kSetNames), 70u);
    for (const char *name : kSetNames) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(set.contains(QString::fromLatin1(name)));
        EXPECT_TRUE(set.contains(QString::fromLatin1(name).toLower()));
        // A linear search by content: qstrcmp compares the characters, so equal names held at
        // different addresses still match.
        const bool stretched = std::find_if(std::begin(kStretched), std::end(kStretched), [&](const char *s) {
                                   return qstrcmp(s, name) == 0;
                               }) != std::end(kStretched);
        EXPECT_EQ(set.isStretched(QString::fromLatin1(name)), stretched);
    }
    // Names the set holds beyond the 70 in the table, such as the faded variants. The lower-case
    // "empty" is listed to show that it resolves like "EMPTY".
    for (const char *extra : {"ALARM_HIGH",
                              "ALARM_HIGH_FADED",
                              "ALARM_MEDIUM_FADED",
                              "ALARM_LOW_FADED",
                              "ALARM_TECH_FADED",
                              "SYS_FADED",
                              "empty"})
        EXPECT_TRUE(set.contains(QString::fromLatin1(extra))) << extra;
    // Mixed case must resolve too, not only all upper or all lower case.
    EXPECT_TRUE(set.contains(u"Alarm_High_Faded"));
    // The view covers only the ten characters after the first 'x'. A match shows that lookup
    // honours the view's bounds and ignores the characters around it.
    EXPECT_TRUE(set.contains(QStringView(u"xALARM_HIGHx").mid(1, 10)));
    // A known name followed by one more character must not match, so lookup compares whole names
    // and not prefixes.
    EXPECT_FALSE(set.contains(u"ALARM_HIGH\u00c9"));
    EXPECT_FALSE(set.contains(u"ALARM_NOPE"));
    // A container of its own, separate from the shared set. Case folding is checked here on a
    // non-ASCII first letter, upper case when added and lower case when looked up.
    TPictureContainer own;
    own.addPicture(QString::fromUtf8("\u00c9clair"), QStringLiteral(":/none.svg"), QSize(8, 8), false);
    EXPECT_TRUE(own.contains(QString::fromUtf8("\u00e9CLAIR")));
    // An unknown name gives an invalid size rather than a default one.
    EXPECT_FALSE(set.pictureSize(u"ALARM_NOPE").isValid());
    // Names asked for lately are answered from memory: a picture added or
    // replaced since is what they find, in any case, among many other names.
    EXPECT_FALSE(own.contains(u"Later"));
    own.addPicture(QStringLiteral("LATER"), QStringLiteral(":/none.svg"), QSize(8, 8), false);
    EXPECT_TRUE(own.contains(u"Later"));
    // Seventy other lookups come between the add and the replace, so any small set of remembered
    // answers has been pushed through before "later" is looked up again.
    for (const char *name : kSetNames)
        EXPECT_TRUE(set.contains(QString::fromLatin1(name))) << name;
    // Re-adding under a name that differs only in case replaces the entry. Size and stretch must
    // then come from this second call: 16x4 and stretched, not 8x8 and centred.
    own.addPicture(QStringLiteral("later"), QStringLiteral(":/none.svg"), QSize(16, 4), true);
    EXPECT_EQ(own.pictureSize(u"Later"), QSize(16, 4));
    EXPECT_TRUE(own.isStretched(u"LATER"));
}

// Draws every picture at 24 and 48 pixels. The blank pictures must leave nothing opaque, and every
// other picture must cover more than one twentieth of its drawn square.
TEST(MarkupPictures, EveryPictureDrawsFromTheCompiledResources)
{
    Tdm_CommonData common;
    const TPictureContainer &set = common.PictureContainerData();
    for (const QString &name : set.names()) {
        SCOPED_TRACE(name.toStdString());
        for (int side : {24, 48}) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Drawn stretched or centred, every picture must fit a box of its own size.
            set.draw(painter, name, QRectF(0, 0, side, side));
            painter.end();
            // EMPTY and NONE are treated as transparent pictures; every other name must draw
            // something.
            const bool blank = name == "EMPTY" || name == "NONE";
            // For a centred picture only its own width is covered. At side 48, a centred picture
            // 16 wide gives drawn 16 and a threshold of 16*16/20 = 12 opaque pixels. A stretched
            // picture fills the whole side, giving 48*48/20 = 115.
            const int drawn = set.isStretched(name) ? side : std::min(side, set.pictureSize(name).width());
            if (blank)
                EXPECT_EQ(opaquePixels(image), 0);
            else
                EXPECT_GT(opaquePixels(image), drawn * drawn / 20);
        }
    }
    // A blank picture drawn over leaves what is there; drawn to replace what
    // is there (another composition) it still clears where it goes.
    QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
    // Both modes start from a fully red canvas, so any pixel the picture clears shows as missing
    // from the count.
    for (const auto mode : {QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Source}) {
        canvas.fill(Qt::red);
        QPainter painter(&canvas);
        painter.setCompositionMode(mode);
        set.draw(painter, u"EMPTY", QRectF(0, 0, 48, 48));
        painter.end();
        // Under SourceOver all 2304 red pixels must stay opaque. Under Source the transparent
        // picture replaces at least part of its box.
        if (mode == QPainter::CompositionMode_SourceOver)
            EXPECT_EQ(opaquePixels(canvas), 48 * 48);
        else
            EXPECT_LT(opaquePixels(canvas), 48 * 48);
    }
}

// A picture never leaves its box, whether it is smaller than the box, larger,
// stretched, on half pixels or drawn by a shifted painter.
TEST(MarkupPictures, APictureStaysInsideItsBox)
{
    // Each case is drawn twice, once freely and once clipped to its box. Equal images prove that
    // nothing fell outside the box, and the opaque count proves that something was drawn.
    Tdm_CommonData common;
    const TPictureContainer &set = common.PictureContainerData();
    const QString centred = QStringLiteral("ALARM_HIGH");
    const QString stretched = QString::fromLatin1(kStretched[0]);
    // Makes sure the centred cases really go through the non-stretched path. kStretched[0] is
    // stretched by the first test's table.
    ASSERT_FALSE(set.isStretched(centred));
    const struct {
        QString name;
        QRectF box;
        QPointF shift;
    } cases[] = {
        {centred, {0, 0, 40, 40}, {}},
        {centred, {3.5, 2.25, 40, 40}, {}},
        {centred, {0, 0, 10, 10}, {}},
        {centred, {2.5, 2.5, 11.5, 9}, {}},
        {centred, {0, 0, 40, 40}, {0.5, 0.25}},
        {centred, {1, 1, 40, 40}, {3, 4}},
        {stretched, {0.5, 0.5, 21, 13}, {}},
        {stretched, {2, 3, 20, 12}, {1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.box.x()) + "," + std::to_string(c.box.width()));
        QImage own(60, 60, QImage::Format_ARGB32_Premultiplied);
        // QImage is implicitly shared, so this starts as the same buffer. The fill below detaches
        // it, giving two separate canvases.
        QImage clipped = own;
        for (QImage *canvas : {&own, &clipped}) {
            canvas->fill(Qt::transparent);
            QPainter painter(canvas);
            // The translation applies to both canvases before the clip is set, so the clip rect is
            // in the same shifted coordinates as the box passed to draw.
            painter.translate(c.shift);
            if (canvas == &clipped)
                painter.setClipRect(c.box);
            set.draw(painter, c.name, c.box);
        }
        EXPECT_GT(opaquePixels(own), 0);
        // Identical images mean the clip removed nothing, so every drawn pixel lay inside the box.
        EXPECT_EQ(own, clipped);
    }
}

// A text painted through a clip (a row cut by the view) skips the pieces
// the clip cannot show: what shows must be exactly the whole painting seen
// through that clip, in bands and strips that cut glyphs, overhangs,
// underlines, rules and pictures at every few pixels.
TEST(MarkupPictures, APaintThroughAClipIsTheWholePaintSeenThroughIt)
{
    // Compares each clipped painting with the unclipped one copied through the same clip.
    // Fragments the clip rules out must be skipped, and the result must still be exact.
    Tdm_CommonData common;
    const TPictureContainer *pictures = &common.PictureContainerData();
    AlarmSample help;
    help.helpButton = true;
    help.description = QStringLiteral("Ventricular fibrillation with a long text that wraps over the row");
    // Two alarm rows, one with a help button and a wrapping description, and two hand-written
    // texts. Between them they cover italic overhang, underline, strike-through, a rule, an inline
    // picture, a line break and a link.
    const struct {
        QString html;
        QPointF at; // the area's top left
    } cases[] = {
        {filledAlarmRow(AlarmSample{}), {0, 0}},
        {filledAlarmRow(help), {3.5, 2.25}},
        {QStringLiteral(
             "<BODY bgcolor=\"#202020\"><I><FONT size=\"20\">Wfj \u00C5gy</FONT></I> <U>under</U> "
             "<S>struck</S><HR color=\"clRed\">tail <IMG src=\"ALARM_HIGH\" width=\"10\" height=\"10\"></BODY>"),
         {0, 0}},
        {QStringLiteral("<FONT size=\"28\"><B><I>fjord</I></B></FONT><BR><A href=\"x\">link</A>"), {1, 0.5}},
    };
    // The layout width. Canvases are 8 px wider so strips can cover overhang past the right edge.
    constexpr int kWidth = 420;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        const MarkupDocument doc = parseMarkup(c.html, testFont());
        const MarkupLayout layout = layoutMarkup(doc, MarkupLayoutOptions{kWidth, 0}, pictures);
        // Rounds the area's bottom up and adds 2 px of margin. For example, a layout height of
        // 57.3 with a top at 2.25 gives ceil(59.55) = 60, plus 2 = 62 rows.
        const int height = int(std::ceil(layout.height + c.at.y())) + 2;
        const QRectF area(c.at, QSizeF(kWidth, layout.height));
        // Magenta fills the canvas so any pixel left unpainted differs visibly from painted black
        // or white. A null clip means painting without any clip.
        const auto paint = [&](const QRect &clip) {
            QImage canvas(kWidth + 8, height, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::magenta);
            QPainter painter(&canvas);
            if (!clip.isNull())
                painter.setClipRect(clip);
            paintMarkup(painter, doc, layout, area, pictures, Qt::white);
            return canvas;
        };
        // The reference painting that every clipped one is checked against.
        const QImage whole = paint({});
        std::vector<QRect> clips;
        // Horizontal bands every 3 px, each 1, 4 or 10 px high, so every glyph row, underline and
        // rule is cut at several heights.
        for (int y = 0; y < height; y += 3)
            for (int h : {1, 4, 10})
                clips.emplace_back(0, y, kWidth + 8, h);
        // Narrow vertical strips around each fragment's right edge, moved into canvas coordinates
        // by the area's x. These catch glyph overhang and italic slant past a fragment's rect.
        for (const MarkupFragment &f : layout.fragments)
            for (int dx : {-2, 0, 1, 2})
                clips.emplace_back(int(std::floor(f.rect.right() + c.at.x())) + dx, 0, 2, height);
        int skipped = 0;
        for (const QRect &clip : clips) {
            // The expected image is magenta everywhere except inside the clip, where it takes the
            // reference painting's pixels.
            QImage expected(whole.size(), whole.format());
            expected.fill(Qt::magenta);
            QPainter(&expected).drawImage(clip, whole, clip);
            const QImage seen = paint(clip);
            // Stops at the first mismatch so one fault does not flood the output with every later
            // clip.
            if (seen != expected) {
                ADD_FAILURE() << "clip " << clip.x() << "," << clip.y() << " " << clip.width() << "x" << clip.height();
                break;
            }
            // The clip is moved back by the area's offset because fragment rects are in layout
            // coordinates. A fragment counts as skipped when markupFragmentMayShow rules it out
            // for this clip.
            for (const MarkupFragment &f : layout.fragments)
                skipped += markupFragmentMayShow(f, QRectF(clip).translated(-c.at)) ? 0 : 1;
        }
        // Matching pictures alone would pass even if nothing were ever skipped. This line shows
        // that the skip path actually ran.
        EXPECT_GT(skipped, 0); // the shortcut was taken
    }
}

// Row texts are drawn from glyphs kept between rows: each must look exactly
// as QPainter::drawText draws it, drawn once or again from the kept glyphs,
// at whole and fractional places, by a painter moved, scaled or right to
// left, in fonts with and without lines and in scripts the kept glyphs leave
// to drawText.
TEST(MarkupPictures, KeptGlyphsDrawTheTextAsDrawTextDoes)
{
    // Plain capitals, digits, a timestamp line, Latin accents and symbols, and two non-Latin
    // scripts. The latter test that texts handed on to drawText still match.
    const QString texts[] = {QStringLiteral("ASYSTOLE"),
                             QStringLiteral("HR 142"),
                             QStringLiteral("10.41.07  Take charge by Nurse"),
                             QStringLiteral("Wfj \u00C5gy \u00B5g/kg \u00B0C"),
                             QStringLiteral("\u0394\u03B9\u03AC\u03B3\u03BD\u03C9\u03C3\u03B7"),
                             QStringLiteral("\u0645\u0631\u064A\u0636 12")};
    // Each case varies pixel size, weight, slant, underline, a fractional origin, the painter's
    // transform and the layout direction. The direction defaults to left to right.
    const struct {
        int pixelSize;
        bool bold, italic, underline;
        QPointF at;
        QTransform transform;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    } cases[] = {
        {13, false, false, false, {0, 14}, {}},
        {13, true, false, false, {3.5, 14.25}, {}},
        {17, false, true, false, {12.71, 20.5}, {}},
        {24, true, true, false, {0.3, 30}, QTransform::fromTranslate(0.5, 0.25)},
        {13, false, false, true, {2, 15}, {}},
        {16, false, false, false, {1.5, 16}, QTransform::fromScale(1.5, 1.5)},
        {13, false, false, false, {2, 15}, {}, Qt::RightToLeft},
        {13, true, false, false, {2.5, 15}, {}, Qt::LayoutDirectionAuto},
    };
    for (const auto &c : cases) {
        QFont font = testFont();
        font.setPixelSize(c.pixelSize);
        font.setBold(c.bold);
        font.setItalic(c.italic);
        font.setUnderline(c.underline);
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString() + " " + std::to_string(c.pixelSize) + "px at " + std::to_string(c.at.x()));
            // Both paths share the same canvas, transform, direction, font and pen. The only
            // difference is whether drawMarkupText or QPainter::drawText draws the text.
            const auto draw = [&](bool kept) {
                QImage canvas(520, 60, QImage::Format_RGB32);
                canvas.fill(Qt::black);
                QPainter painter(&canvas);
                painter.setTransform(c.transform);
                painter.setLayoutDirection(c.direction);
                painter.setFont(font);
                painter.setPen(Qt::white);
                if (kept)
                    drawMarkupText(painter, font, c.at, text);
                else
                    painter.drawText(c.at, text);
                return canvas;
            };
            // The drawText result is the reference. Each kept-glyph drawing must equal it pixel
            // for pixel.
            const QImage expected = draw(false);
            EXPECT_EQ(draw(true), expected);
            EXPECT_EQ(draw(true), expected); // again, from the kept glyphs
        }
    }
}

// Status and gateway flag map to a picture name. 100 means OK, 200 to 400 mean a warning (a
// gateway at 400 gets GATEWAY_WATING), and the other values listed, 0, 500 and -1, give the error
// picture.
TEST(MarkupCommonData, StatusImageTable)
{
    const std::tuple<int, bool, const char *> cases[] = {{100, true, "GATEWAY_OK"},
                                                         {100, false, "BED_OK"},
                                                         {200, true, "GATEWAY_WARNING"},
                                                         {300, false, "BED_WARNING"},
                                                         {400, true, "GATEWAY_WATING"},
                                                         {400, false, "BED_WARNING"},
                                                         {0, true, "GATEWAY_ERROR"},
                                                         {500, false, "BED_ERROR"},
                                                         {-1, false, "BED_ERROR"}};
    // The structured binding unpacks status, gateway flag and expected name. The failure message
    // prints the first two.
    for (const auto &[status, gateway, name] : cases)
        EXPECT_EQ(Tdm_CommonData::GetStatusImage(status, gateway), QString::fromLatin1(name)) << status << gateway;
}

// DevicePrintable(template, device name, bed name, time, status, gateway) fills the placeholders
// of the template only. Text inserted for one placeholder is not scanned for others.
TEST(MarkupCommonData, DevicePrintableFillsTheTemplateOnly)
{
    Tdm_CommonData common;
    // Sets the value that replaces %COLDEVICE% in the template.
    common.setColDevice(170);
    const QString tpl = "<IMG src=\"%DEVICESTATUS%\"><IND x=\"%COLDEVICE%\">%DEVICENAME% %TIME% %BEDNAME% %DEVICENAME%";
    // Placeholders inside a device name stay as the server wrote them.
    EXPECT_EQ(common.DevicePrintable(tpl, "Pump %BEDNAME% %COLDEVICE%", "Bed 7", "10.00.00", 400, true),
              "<IMG src=\"GATEWAY_WATING\"><IND x=\"170\">Pump %BEDNAME% %COLDEVICE% 10.00.00 Bed 7 "
              "Pump %BEDNAME% %COLDEVICE%");
    // With an empty time argument, %TIME% becomes the current time as two-digit fields separated
    // by dots.
    const QString now = common.DevicePrintable("%TIME%", "", "", "", 100, false);
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d$").match(now).hasMatch()) << now.toStdString();
    // Placeholders are matched with their case: a lower-case %devicename% is left as written.
    EXPECT_EQ(common.DevicePrintable("%devicename%", "x", "", "t", 100, false), "%devicename%");
}

// An event filter that collects the union of all paint regions a widget receives. It returns false
// so painting still goes ahead, and tests reset it by assigning an empty QRegion.
struct PaintRegions : QObject {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// Keeps a live count through the pointer it is given: one up on construction and one down on
// destruction. This lets the tests see when the list destroys a row's object.
struct Counted {
    explicit Counted(int *alive) : fAlive(alive) { ++*fAlive; }
    ~Counted() { --*fAlive; }
    int *fAlive;
};
// An unrelated type, used to show that a typed lookup does not return an object of another type.
struct Other {};

// Each test gets a 450x300 list using the test font and the shared picture set. common is declared
// before list, so it is destroyed after the list that was given a pointer into it.
class MarkupListBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(450, 300);
        list.setFont(testFont());
        list.setPictureContainer(&common.PictureContainerData());
    }
    Tdm_CommonData common;
    THTMListBox list;
    int alive = 0;
};

// Traces the live count: two objects make 2. Row 1's object is taken out, a new one is set on row
// 2 (3), row 0 is removed (2), and clear leaves only the taken one (1).
TEST_F(MarkupListBox, RowsOwnTheirObjects)
{
    list.addItem("a", std::make_unique<Counted>(&alive));
    list.insertItem(0, "b", std::make_unique<Counted>(&alive)); // newest first
    list.addItem("no object");
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(list.items(), QStringList({"b", "a", "no object"}));
    EXPECT_NE(list.object<Counted>(0), nullptr);
    // The row at 0 does hold an object, but of type Counted, so asking for Other must give null.
    EXPECT_EQ(list.object<Other>(0), nullptr); // asked for the wrong type
    EXPECT_EQ(list.object<Counted>(2), nullptr);
    // An index past the end gives null rather than failing.
    EXPECT_EQ(list.object<Counted>(9), nullptr);

    // Taking the object leaves the row itself in place: the count stays 3 and row 1 now has no
    // object.
    std::unique_ptr<Counted> taken = list.takeObject<Counted>(1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.object<Counted>(1), nullptr);
    list.setObject(2, std::make_unique<Counted>(&alive));
    EXPECT_EQ(alive, 3);

    list.removeItem(0);
    EXPECT_EQ(alive, 2);
    list.clear();
    EXPECT_EQ(alive, 1); // only the one taken out
    taken.reset();
    EXPECT_EQ(alive, 0);
}

// The selection follows its row. r1 at index 1 moves to 2 when a row goes in above, and back to 1
// when that row goes. Removing the selected row clears the selection to -1, and an out-of-range
// index leaves it at -1.
TEST_F(MarkupListBox, SelectionFollowsItsRow)
{
    for (const char *text : {"r0", "r1", "r2"})
        list.addItem(text);
    list.setItemIndex(1);
    list.insertItem(0, "new");
    EXPECT_EQ(list.ItemIndex(), 2);
    list.removeItem(0);
    EXPECT_EQ(list.ItemIndex(), 1);
    list.removeItem(1);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.setItemIndex(7);
    EXPECT_EQ(list.ItemIndex(), -1);
}

// With sorting on, rows are kept in order of their text. All three texts start with "<b>", so this
// order is decided by the letters after the tag.
TEST_F(MarkupListBox, SortedListKeepsRowsOrderedByText)
{
    list.setSorted(true);
    for (const char *text : {"<b>Pump</b> 3", "<b>Monitor</b>", "<b>Gateway</b>"})
        list.addItem(text, std::make_unique<Counted>(&alive));
    EXPECT_EQ(list.items(), QStringList({"<b>Gateway</b>", "<b>Monitor</b>", "<b>Pump</b> 3"}));
    Counted *pump = list.object<Counted>(2);
    // Changing a row's text re-sorts it: "<b>Air</b>" goes before "<b>Gateway</b>" and moves from
    // index 2 to 0.
    list.setItemText(2, "<b>Air</b>");
    EXPECT_EQ(list.itemText(0), "<b>Air</b>");
    EXPECT_EQ(list.object<Counted>(0), pump); // the object moved with its row
}

// Without a fixed height, each row is as tall as its laid-out content. With setItemHeight, every
// row takes that height and hit testing follows it.
TEST_F(MarkupListBox, AutomaticAndFixedItemHeight)
{
    list.addItem("one line");
    list.addItem(filledAlarmRow(AlarmSample{}));
    const int small = list.itemRect(0).height();
    const int alarm = list.itemRect(1).height();
    // Allows 2 px below the sum of the 28 px picture line and a one-line row.
    EXPECT_GE(alarm, 28 + small - 2); // picture line plus the time line
    EXPECT_EQ(list.itemRect(1).top(), small);
    list.setItemHeight(75);
    EXPECT_EQ(list.itemRect(0).height(), 75);
    EXPECT_EQ(list.itemRect(1).top(), 75);
    // With 75 px rows, y = 80 lies in row 1 (75 to 149). y = 200 lies below both rows, which end
    // at 150, so no row is found.
    EXPECT_EQ(list.itemAt(QPoint(10, 80)), 1);
    EXPECT_EQ(list.itemAt(QPoint(10, 200)), -1);
}

// The bar comes when the rows no longer fit and goes when they fit again, and
// the rows' width follows it.
TEST_F(MarkupListBox, ScrollBarComesAndGoesWithTheRows)
{
    // Each step sets the row count and checks that the bar is shown exactly when the rows
    // overflow. The viewport must also be narrower than its first width exactly while the bar is
    // shown.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int wide = list.viewport()->width();
    // Processes pending events before reading, so the bar's visibility reflects the last change to
    // the rows.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return list.verticalScrollBar()->isVisible();
    };
    const struct {
        int rows;
        bool bar;
    } steps[] = {{1, false}, {40, true}, {41, true}, {2, false}, {0, false}, {40, true}};
    for (const auto &step : steps) {
        // Rows are added and removed at the top, so the count moves to each step's value from
        // whatever the previous step left.
        while (list.count() < step.rows)
            list.insertItem(0, "row");
        while (list.count() > step.rows)
            list.removeItem(0);
        EXPECT_EQ(shown(), step.bar) << step.rows << " rows";
        EXPECT_EQ(list.viewport()->width() < wide, step.bar) << step.rows << " rows";
    }
}

// Under an UpdateGuard, clearing and refilling must not paint or update the scroll range. When the
// outer guard ends, the final state is painted once over the whole viewport.
TEST_F(MarkupListBox, RefillWithDrawingSuspended)
{
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.addItem("old");
    // Lets the first paint of "old" finish before the filter is installed, so only paints caused
    // by the refill are collected.
    QTest::qWait(20);
    PaintRegions paints;
    list.viewport()->installEventFilter(&paints);
    {
        THTMListBox::UpdateGuard guard(list);
        list.clear();
        for (int i = 0; i < 20; ++i)
            list.addItem(filledAlarmRow(AlarmSample{}));
        {
            // A nested guard ending inside the outer one must not resume drawing early. The checks
            // below run while the outer guard is still held.
            THTMListBox::UpdateGuard nested(list);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(paints.painted.isEmpty()) << "nothing shown half way";
        // Twenty alarm rows would overflow the view, so a zero maximum shows that the range is not
        // updated until the guard ends.
        EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);
    }
    EXPECT_EQ(list.count(), 20);
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0); // 20 alarm rows exceed 300 px
    QTest::qWait(20);
    // One paint covering exactly the viewport rect shows that the refill was painted once as a
    // whole, with no partial paints before it.
    EXPECT_EQ(paints.painted, QRegion(list.viewport()->rect())) << "the final state, once";
}

// A click on a row's take-charge button emits anchorClicked with the row and link, and no
// itemClicked. A click elsewhere on a row emits itemClicked and selects that row.
TEST_F(MarkupListBox, ClickOnTheButtonReportsRowAndAnchor)
{
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    AlarmSample first;
    first.guid = "GUID-A";
    AlarmSample second;
    second.guid = "GUID-B";
    list.addItem(filledAlarmRow(first));
    list.addItem(filledAlarmRow(second));
    QSignalSpy anchors(&list, &THTMListBox::anchorClicked);
    QSignalSpy clicks(&list, &THTMListBox::itemClicked);

    // Lays the second row out on its own at the viewport width to find its last picture fragment,
    // the button. The button's centre is then moved by row 1's top left to get the click point.
    const Rendered r = render(filledAlarmRow(second), list.viewport()->width(), &common.PictureContainerData());
    const QRectF button = fragments(r.layout, MarkupFragment::Kind::Image).back().rect;
    const QPoint target = list.itemRect(1).topLeft() + button.center().toPoint();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, target);
    ASSERT_EQ(anchors.count(), 1);
    EXPECT_EQ(anchors[0][0].toInt(), 1);
    // The link carries the GUID of the row that was clicked, so row 1 gives GUID-B.
    EXPECT_EQ(anchors[0][1].toString(), "takecharge:GUID-B|alarm");
    EXPECT_EQ(clicks.count(), 0);

    // 150 px in and 5 px down on row 0 is expected to miss the button, so the click selects the
    // row instead.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.itemRect(0).topLeft() + QPoint(150, 5));
    EXPECT_EQ(anchors.count(), 1);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 0);
    EXPECT_EQ(list.ItemIndex(), 0);
}

// Presses on row 1, changes the list, then releases at the same point. A click is reported only if
// the pressed row still holds the same record, and then with its new index.
TEST_F(MarkupListBox, ReleaseReportsThePressedItemOrNothing)
{
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setItemHeight(60);
    // Row 1 starts at y = 60 with the fixed 60 px height; 10 px below that is inside the row.
    const QPoint onRow1 = QPoint(150, 60 + 10);
    const QPoint onButton1 = QPoint(300 + 14, 60 + 28 + 14); // take-charge button of row 1
    // Fills three alarm rows whose GUIDs are the prefix plus A, B and C. This lets a case tell the
    // old records from a refill by their GUIDs.
    const auto fill = [&](const QString &prefix) {
        list.clear();
        for (const char *bed : {"A", "B", "C"}) {
            AlarmSample sample;
            sample.guid = prefix + bed;
            list.addItem(filledAlarmRow(sample));
        }
    };
    struct Case {
        const char *name;
        QPoint point;
        std::function<void()> betweenPressAndRelease;
        int clickedRow; // -1: no itemClicked
        int anchorRow;  // -1: no anchorClicked
        const char *anchorGuid;
    };
    // Inserting above moves the pressed row to index 2 and it is still reported there. A refill, a
    // removal or a new object in the row drops the click. Re-rendering the same record keeps it,
    // unless the new text has no button under the point.
    const Case cases[] = {
        {"nothing changes", onRow1, [] {}, 1, -1, ""},
        {"a row inserted above", onRow1, [&] { list.insertItem(0, "new"); }, 2, -1, ""},
        {"button, row inserted above", onButton1, [&] { list.insertItem(0, "new"); }, -1, 2, "old-B"},
        {"the list refilled", onRow1, [&] { fill("new-"); }, -1, -1, ""},
        {"button, list refilled", onButton1, [&] { fill("new-"); }, -1, -1, ""},
        {"the pressed row removed", onRow1, [&] { list.removeItem(1); }, -1, -1, ""},
        {"another record put in the pressed row",
         onRow1,
         [&] { list.setObject(1, std::make_unique<Counted>(&alive)); },
         -1,
         -1,
         ""},
        {"the pressed row re-rendered", onRow1, [&] { list.setItemText(1, filledAlarmRow(AlarmSample{})); }, 1, -1, ""},
        {"button, row re-rendered without it",
         onButton1,
         [&] { list.setItemText(1, filledAlarmRow(AlarmSample{.takeChargeButton = false})); },
         -1,
         -1,
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same three old rows, and the spies are created after the fill
        // so only the press and release are counted.
        fill("old-");
        QSignalSpy clicks(&list, &THTMListBox::itemClicked);
        QSignalSpy anchors(&list, &THTMListBox::anchorClicked);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, c.point);
        // The change runs between press and release, as a list update arriving while the button is
        // held.
        c.betweenPressAndRelease();
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, c.point);
        ASSERT_EQ(clicks.count(), c.clickedRow >= 0 ? 1 : 0);
        if (c.clickedRow >= 0) {
            EXPECT_EQ(clicks[0][0].toInt(), c.clickedRow);
        }
        ASSERT_EQ(anchors.count(), c.anchorRow >= 0 ? 1 : 0);
        if (c.anchorRow >= 0) {
            EXPECT_EQ(anchors[0][0].toInt(), c.anchorRow);
            EXPECT_EQ(anchors[0][1].toString(), QString("takecharge:%1|alarm").arg(c.anchorGuid));
        }
    }
}

// A press counts only on a row that stood still under the pointer for the
// guard's time: a row pushed there by a change (painted or not yet) is not
// what the user aimed at.
TEST_F(MarkupListBox, PressOnARowThatJustMovedUnderThePointerIsRefused)
{
    constexpr int kGuard = 150;
    // Sets the guard's time, used by every wait and expectation below.
    list.setMoveGuard(kGuard);
    list.setItemHeight(60);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Row 1's top is at y = 60; the button sits 42 px below that and 314 px from the left.
    const QPoint onButton1 = QPoint(300 + 14, 60 + 28 + 14); // take-charge button of row 1
    const auto row = [](const char *guid) {
        AlarmSample sample;
        sample.guid = guid;
        return filledAlarmRow(sample);
    };
    struct Case {
        const char *name;
        std::function<void()> change;
        bool moves;              // the row under the pointer moved
        const char *clickedGuid; // the button there once it stood still; null: none
    };
    // A change below row 1 leaves B under the pointer, so its click goes through. Inserting above
    // puts A there and removing above puts C there, and both first refuse the click. After growth
    // above, no button is expected under the point.
    const Case cases[] = {
        {"nothing changes", [] {}, false, "B"},
        {"a row inserted below", [&] { list.addItem(row("X")); }, false, "B"},
        {"a row inserted above", [&] { list.insertItem(0, row("X")); }, true, "A"},
        {"the row above removed", [&] { list.removeItem(0); }, true, "C"},
        {"the row above grows", [&] { list.setItemText(0, row("A") + "<BR>more<BR>lines"); }, true, nullptr},
    };
    for (const bool painted : {true, false})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (painted ? ", painted" : ", not painted yet"));
            list.clear();
            for (const char *guid : {"A", "B", "C"})
                list.addItem(row(guid));
            // Waits up to five guard times for the fresh rows to have stood still long enough.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list.pressWouldCount(onButton1); }, 5 * kGuard));
            // The pointer rests on the button before the change, as a user aiming at it would.
            QTest::mouseMove(list.viewport(), onButton1); // the aim
            c.change();
            // The painted runs wait 30 ms so the change reaches the screen before the click. The
            // other runs click before any repaint.
            if (painted)
                QTest::qWait(30);
            QSignalSpy anchors(&list, &THTMListBox::anchorClicked);
            QSignalSpy refused(&list, &THTMListBox::clickRefused);
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onButton1);
            // A moved row gives exactly one clickRefused and no anchor. A row that stayed still
            // gives the anchor and no refusal.
            EXPECT_EQ(refused.count(), c.moves ? 1 : 0);
            EXPECT_EQ(anchors.count(), c.moves ? 0 : 1);

            // Once it has stood still, a click takes the row now there.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list.pressWouldCount(onButton1); }, 5 * kGuard));
            anchors.clear();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onButton1);
            ASSERT_EQ(anchors.count(), c.clickedGuid ? 1 : 0);
            if (c.clickedGuid) {
                EXPECT_EQ(anchors[0][1].toString(), QString("takecharge:%1|alarm").arg(c.clickedGuid));
            }
        }
}

// A change draws again only the rows it changed and paints only where the
// picture changed, and the picture is the one drawing every row afresh gives.
TEST_F(MarkupListBox, AChangeRedrawsOnlyWhatChangedAndLooksLikeAFreshDrawing)
{
    // Each case starts from three rows, runs an uncounted setup change, then measures one change.
    // It counts rows rendered again, compares the painted region with the expected one and
    // compares the view with a fresh drawing.
    list.setItemHeight(60);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    PaintRegions paints;
    list.viewport()->installEventFilter(&paints);
    // Builds a row for a GUID with a charge picture and background. The take-charge button is
    // present only while the charge picture is EMPTY.
    const auto row = [](const char *guid, const char *charge = "EMPTY", const char *bg = "#151515") {
        AlarmSample sample;
        sample.guid = guid;
        sample.chargeImg = charge;
        sample.rowBg = bg;
        sample.takeChargeButton = QString::fromLatin1(charge) == "EMPTY";
        return filledAlarmRow(sample);
    };
    // A row for B whose description holds a countdown number, on a given background.
    const auto counting = [](const char *countdown, const char *bg) {
        AlarmSample sample;
        sample.guid = "B";
        sample.description = QStringLiteral("Occlusion in %1 s").arg(QString::fromLatin1(countdown));
        sample.rowBg = bg;
        return filledAlarmRow(sample);
    };
    QPalette whiteText = list.palette();
    QPalette yellowText = whiteText;
    yellowText.setColor(QPalette::Text, Qt::yellow);
    struct Case {
        const char *name;
        std::function<void()> before; // not counted
        std::function<void()> change;
        int redrawn;    // rows drawn into their images again
        bool wholeView; // else only row 1, or the rows from the top for a new one
    };
    // Reverting a striped row to a look it had before needs no new render, while a countdown that
    // changed meanwhile does. A resize or text colour change renders all three rows. Each case
    // gives its expected render count in the table.
    const Case cases[] = {
        {"a new row at the top", [] {}, [&] { list.insertItem(0, row("N")); }, 1, false},
        {"a row taken in charge", [] {}, [&] { list.setItemText(1, row("B", "ALARM_TIC")); }, 1, false},
        {"a row closed", [] {}, [&] { list.setItemText(1, row("B", "ALARM_OFF")); }, 1, false},
        {"a striped row back to its colour before",
         [&] { list.setItemText(1, row("B", "EMPTY", "#252525")); },
         [&] { list.setItemText(1, row("B")); },
         0,
         false},
        {"a counting row on its other colour",
         [&] { list.setItemText(1, counting("6", "#151515")); },
         [&] { list.setItemText(1, counting("6", "#252525")); },
         1,
         false},
        {"a counting row back on its colour before, counted down since",
         [&] {
             for (auto [countdown, bg] : {std::pair("7", "#252525"), {"7", "#151515"}, {"6", "#151515"}}) {
                 list.setItemText(1, counting(countdown, bg));
                 QTest::qWait(20);
             }
         },
         [&] { list.setItemText(1, counting("6", "#252525")); },
         1,
         false},
        {"a narrower list", [] {}, [&] { list.resize(400, 300); }, 3, true},
        {"another text colour", [] {}, [&] { list.setPalette(yellowText); }, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets size, palette and rows, because the previous case may have narrowed the list or
        // changed its text colour.
        list.resize(450, 300);
        list.setPalette(whiteText);
        list.clear();
        for (const char *guid : {"A", "B", "C"})
            list.addItem(row(guid));
        // The waits let the fill and the setup change paint before the counter and the region are
        // read.
        QTest::qWait(20);
        c.before();
        QTest::qWait(20);
        // The render counter only grows, so the difference across the change is what this case
        // caused.
        const std::uint64_t drawn = list.rowsRendered();
        paints.painted = QRegion();
        c.change();
        QTest::qWait(20);
        EXPECT_EQ(list.rowsRendered() - drawn, std::uint64_t(c.redrawn));
        const QRect rows = list.itemRect(0).united(list.itemRect(list.count() - 1));
        // A whole-view change must paint the viewport. An inserted row, which makes 4 rows, paints
        // from the top row to the last. Otherwise only row 1 is painted.
        const QRect expected = c.wholeView ? list.viewport()->rect() : list.count() == 4 ? rows : list.itemRect(1);
        EXPECT_EQ(paints.painted, QRegion(expected));
        const QImage shown = list.viewport()->grab().toImage();
        // The widget's grab must equal what FreshListDrawing produces for the same rows and size.
        EXPECT_TRUE(shown == markup_samples::FreshListDrawing(list, shown.format())) << "pixel for pixel";
    }
}

// A row cut by the bottom or top of the view is drawn only where it shows;
// once it comes into view it shows whole, as a fresh drawing does.
TEST_F(MarkupListBox, ARowCutByTheViewShowsWholeOnceInView)
{
    // With 60 px rows in a 150 px view, two rows and half of a third show, so the third row is cut
    // at the bottom. Removing or scrolling then brings cut rows fully into view.
    list.setItemHeight(60);
    list.resize(450, 150);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (const char *guid : {"A", "B", "C", "D", "E"}) {
        AlarmSample sample;
        sample.guid = guid;
        sample.description = QString::fromLatin1(guid);
        list.addItem(filledAlarmRow(sample));
    }
    // The bar is driven directly to scroll the view in the later steps.
    QScrollBar &bar = *list.verticalScrollBar();
    const struct {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"the rows as they came", [] {}},
        {"the first row gone: the cut one moves up", [&] { list.removeItem(0); }},
        {"scrolled to the end", [&] { bar.setValue(bar.maximum()); }},
        {"scrolled halfway back", [&] { bar.setValue(bar.maximum() / 2); }},
        {"scrolled to the top", [&] { bar.setValue(0); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QTest::qWait(20);
        const QImage shown = list.viewport()->grab().toImage();
        // Each step must match a fresh drawing exactly, so no cut part of a row stays blank once
        // shown.
        EXPECT_TRUE(shown == markup_samples::FreshListDrawing(list, shown.format())) << "pixel for pixel";
    }
}

// Rows coming in batches that push the shown ones out of view (an alarm
// storm) are painted straight onto the window, with no image kept: the
// window must show what drawing every row afresh shows, through batches, a
// single row that moves the others only a little, and a repaint.
TEST_F(MarkupListBox, RowsComingInBatchesShowInTheWindowAsAFreshDrawing)
{
    // Each batch inserts rows at the top and trims the list to ten rows. The screen is grabbed
    // after each batch and compared with a fresh drawing.
    list.setItemHeight(60);
    list.resize(450, 150); // two rows and a half
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    int next = 0;
    const auto batch = [&](int rows) {
        // The guard holds drawing until the whole batch and trim are done, so each batch reaches
        // the screen as one change.
        THTMListBox::UpdateGuard guard(list);
        for (int i = 0; i < rows; ++i, ++next) {
            AlarmSample sample;
            sample.guid = QString::number(next);
            sample.description = QStringLiteral("Alarm %1").arg(next);
            // Backgrounds alternate by the running row number, so adjacent rows differ and a
            // misplaced row shows in the comparison.
            sample.rowBg = next % 2 ? QStringLiteral("#252525") : QStringLiteral("#151515");
            list.insertItem(0, filledAlarmRow(sample));
        }
        while (list.count() > 10)
            list.removeItem(list.count() - 1);
    };
    // Grabs what the screen shows for the list's window rather than rendering the widget again.
    // Rows painted straight onto the window are checked as they appear. The result is cut to the
    // viewport and converted to RGB32 to compare with the fresh drawing.
    const auto window = [&] {
        const QImage whole = list.screen()->grabWindow(list.winId()).toImage();
        return whole.copy(list.viewport()->geometry()).convertToFormat(QImage::Format_RGB32);
    };
    const struct {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"the first rows", [&] { batch(3); }},
        {"a batch pushing every shown row out", [&] { batch(3); }},
        {"another, of two", [&] { batch(2); }},
        {"one row moving the others a row down", [&] { batch(1); }},
        {"a batch again", [&] { batch(3); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QTest::qWait(20);
        EXPECT_TRUE(window() == markup_samples::FreshListDrawing(list, QImage::Format_RGB32)) << "pixel for pixel";
    }
    // The rows of the last batch kept no image: a repaint draws the three shown again.
    const std::uint64_t drawn = list.rowsRendered();
    list.viewport()->update();
    QTest::qWait(20);
    // Two and a half rows show in 150 px, so three rows are touched by the repaint and each is
    // rendered again.
    EXPECT_EQ(list.rowsRendered() - drawn, 3u);
    EXPECT_TRUE(window() == markup_samples::FreshListDrawing(list, QImage::Format_RGB32)) << "pixel for pixel";
}

// A text whose pieces change in place (a countdown's number) is drawn again
// and repainted only across those pieces, in a row as in a label; a change
// of shape takes the whole row or label. Either way the picture is the one a
// fresh drawing gives.
TEST(MarkupWidgets, AChangeInPlaceRedrawsOnlyThePiecesThatChanged)
{
    // Changes one row and one label together. It checks that each is rendered once and that the
    // paint covers only the changed pieces, or the whole row and label for a change of shape. Both
    // must then match fresh drawings.
    Tdm_CommonData common;
    // An alarm row with a given time text and charge picture. The button is kept only while the
    // charge picture is EMPTY.
    const auto alarmRow = [](const char *time, const char *charge = "EMPTY") {
        AlarmSample sample;
        sample.time = QString::fromUtf8(time);
        sample.chargeImg = charge;
        sample.takeChargeButton = QString::fromLatin1(charge) == "EMPTY";
        return filledAlarmRow(sample);
    };
    // A one-line header body whose small font part holds the countdown, on a named background
    // colour.
    const auto header = [](const char *countdown, const char *colour = "clRed") {
        return QString::fromUtf8("<BODY bgcolor=\"%1\"><B>Bed 3</B> Doe <FONT size=\"9\">%2</FONT></BODY>")
            .arg(colour, countdown);
    };
    struct Case {
        const char *name;
        QString rowBefore, rowAfter, headerBefore, headerAfter;
        bool whole;
    };
    // The first three cases change only the countdown text, including a change to fewer digits and
    // to different words. The last case changes the charge picture and the header's background, so
    // it is marked whole.
    const Case cases[] = {
        {"a countdown ticking",
         alarmRow("10.41.07  <B>▲ in 12 s</B>"),
         alarmRow("10.41.07  <B>▲ in 11 s</B>"),
         header("▲ in 12 s"),
         header("▲ in 11 s"),
         false},
        {"a countdown a digit shorter",
         alarmRow("10.41.07  <B>▲ in 10 s</B>"),
         alarmRow("10.41.07  <B>▲ in 9 s</B>"),
         header("▲ in 10 s"),
         header("▲ in 9 s"),
         false},
        {"a countdown become a level",
         alarmRow("10.41.07  <B>▲ in 1 s</B>"),
         alarmRow("10.41.07  <B>▲ level 1</B>"),
         header("▲ in 1 s"),
         header("▲ level 1"),
         false},
        {"taken in charge, the header another colour",
         alarmRow("10.41.07"),
         alarmRow("10.41.07", "ALARM_TIC"),
         header("▲ level 1"),
         header("▲ level 1", "clWhite"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        THTMListBox list;
        list.resize(450, 300);
        list.setFont(testFont());
        list.setPictureContainer(&common.PictureContainerData());
        THTMLabel label;
        label.setFont(testFont());
        label.setPictureContainer(&common.PictureContainerData());
        label.resize(300, 44);
        label.setHTMLText(c.headerBefore);
        list.show();
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        // The changed row sits between two plain ones, so the checks can see whether painting
        // leaked into row 0.
        for (const QString &text : {alarmRow("10.41.07"), c.rowBefore, alarmRow("10.41.09")})
            list.addItem(text);
        // Lets the first paints finish before the filters are installed and the counters read.
        QTest::qWait(20);
        PaintRegions rowPaints, labelPaints;
        list.viewport()->installEventFilter(&rowPaints);
        label.installEventFilter(&labelPaints);
        const std::uint64_t rowsDrawn = list.rowsRendered();
        const std::uint64_t labelDrawn = label.timesRendered();

        list.setItemText(1, c.rowAfter);
        label.setHTMLText(c.headerAfter);
        QTest::qWait(20);

        EXPECT_EQ(list.rowsRendered() - rowsDrawn, 1u);
        EXPECT_EQ(label.timesRendered() - labelDrawn, 1u);
        const QRect row = list.itemRect(1);
        // A whole change must cover row 1 without touching row 0, and must repaint the label's
        // full rect.
        if (c.whole) {
            // The row, and the rows below when its height changed.
            EXPECT_TRUE(rowPaints.painted.contains(row));
            EXPECT_FALSE(rowPaints.painted.intersects(list.itemRect(0)));
            EXPECT_EQ(labelPaints.painted, QRegion(label.rect()));
        } else {
            // An in-place change must paint only inside row 1 and over less than half of its
            // width. The label's painted area must likewise be narrower than half the label.
            EXPECT_TRUE(QRegion(row).contains(rowPaints.painted.boundingRect()));
            EXPECT_LT(rowPaints.painted.boundingRect().width(), row.width() / 2) << "the number, not the row";
            EXPECT_LT(labelPaints.painted.boundingRect().width(), label.width() / 2) << "the number, not the header";
        }
        const QImage rows = list.viewport()->grab().toImage();
        EXPECT_TRUE(rows == markup_samples::FreshListDrawing(list, rows.format())) << "pixel for pixel";
        // The reference label is the header painted by MarkupText on black with white text. That
        // matches the default the widget uses when the markup sets no colours.
        QImage fresh(label.size(), QImage::Format_RGB32);
        fresh.fill(Qt::black);
        QPainter painter(&fresh);
        MarkupText(c.headerAfter, label.font())
            .paint(painter, QRectF(label.rect()), 0, &common.PictureContainerData(), Qt::white);
        EXPECT_TRUE(label.grab().toImage().convertToFormat(QImage::Format_RGB32) == fresh) << "pixel for pixel";
    }
}

// Each kept bar beside a plain one of its colours; the second pair's bar
// looks like the first, the third's is red: pictures are shared only between
// bars that look alike.
TEST(MarkupScrollBar, TheKeptPictureIsTheOneQtWouldDraw)
{
    QWidget window;
    window.resize(140, 300);
    // Three cached bars and three plain QScrollBars share one window. Each cached bar is paired
    // with a plain one of the same palette, and the third pair is red.
    TCachedScrollBar kept(Qt::Vertical, &window), alike(Qt::Vertical, &window), red(Qt::Vertical, &window);
    QScrollBar plain(Qt::Vertical, &window), plainAlike(Qt::Vertical, &window), plainRed(Qt::Vertical, &window);
    const std::pair<TCachedScrollBar *, QScrollBar *> pairs[] = {
        {&kept, &plain}, {&alike, &plainAlike}, {&red, &plainRed}};
    QPalette redColours = red.palette();
    redColours.setColor(QPalette::Window, Qt::red);
    redColours.setColor(QPalette::Button, Qt::darkRed);
    // Bars are placed side by side from x = 20, each 18 px after the last, so none lies under the
    // resting pointer.
    int x = 20; // away from the pointer, which rests at the top left: a hovered bar draws its highlight
    for (const auto &[own, qts] : pairs) {
        // The upcast gives the braced list one element type so both bars of a pair get the same
        // settings.
        for (QScrollBar *bar : {static_cast<QScrollBar *>(own), qts}) {
            bar->setRange(0, 400);
            bar->setPageStep(200);
            bar->resize(16, 300);
            bar->move(x, 0);
            x += 18;
            if (own == &red)
                bar->setPalette(redColours);
        }
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Ranges that move the handle and ranges that leave it in place (rows of
    // different heights), at the ends and between them.
    const struct {
        // The steps include ranges at the ends and between them, an empty range (maximum 0) and a
        // final return to the first step's values.
        int maximum, pageStep, value;
    } steps[] = {{400, 200, 0},
                 {400, 200, 150},
                 {400, 200, 400},
                 {838, 16, 0},
                 {852, 16, 0},
                 {866, 16, 0},
                 {824, 16, 0},
                 {852, 16, 852},
                 {866, 16, 852},
                 {866, 16, 866},
                 {866, 16, 300},
                 {880, 16, 300},
                 {880, 16, 301},
                 {0, 16, 0},
                 {838, 16, 0},
                 {1000, 900, 0},
                 {1010, 900, 0},
                 {1010, 900, 5},
                 {400, 200, 150}};
    for (const auto &step : steps) {
        for (const auto &[own, qts] : pairs) {
            for (QScrollBar *bar : {static_cast<QScrollBar *>(own), qts}) {
                bar->setRange(0, step.maximum);
                bar->setPageStep(step.pageStep);
                bar->setValue(step.value);
            }
            // Each cached bar's grab must equal its plain partner's after the same range and
            // value.
            const QImage a = own->grab().toImage(), b = qts->grab().toImage();
            EXPECT_TRUE(a == b) << "pixel for pixel at " << step.maximum << " " << step.pageStep << " " << step.value
                                << (own == &red ? " (red)" : "");
        }
    }
}

// Arrow keys move the selection and report the new row through itemClicked. With no selection,
// Down selects row 0, and Down on the last row keeps it there.
TEST_F(MarkupListBox, ArrowKeysReportTheNewRowLikeAClick)
{
    for (const char *text : {"r0", "r1", "r2"})
        list.addItem(text);
    QSignalSpy clicks(&list, &THTMListBox::itemClicked);
    const std::pair<Qt::Key, int> steps[] = {
        {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
    QList<int> reported;
    // Each key press is followed by a check of the selection it should give.
    for (const auto &[key, selected] : steps) {
        QTest::keyClick(&list, key);
        EXPECT_EQ(list.ItemIndex(), selected);
    }
    // Collects the row argument of every itemClicked emission in order.
    for (const QList<QVariant> &click : clicks)
        reported << click[0].toInt();
    EXPECT_EQ(reported, QList<int>({0, 1, 2, 1})); // no report when the selection stays
}

// After scrolling to the end, a guarded clear and refill must bring the bar back to 0, and the top
// row must again be at the top of the view.
TEST_F(MarkupListBox, RefillAfterClearStartsAtTheTop)
{
    for (int i = 0; i < 30; ++i)
        list.addItem(filledAlarmRow(AlarmSample{}));
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    ASSERT_GT(list.verticalScrollBar()->value(), 0);
    {
        THTMListBox::UpdateGuard guard(list);
        list.clear();
        for (int i = 0; i < 30; ++i)
            list.addItem(filledAlarmRow(AlarmSample{}));
    }
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    EXPECT_EQ(list.itemAt(QPoint(10, 5)), 0);
}

// Markup without a body colour shows black with white text, while a body bgcolor of clRed shows
// red. Both the label and a list row are checked, along with the empty list area below the rows.
TEST(MarkupWidgets, BlackBackgroundAndWhiteTextUnlessTheMarkupSaysOtherwise)
{
    Tdm_CommonData common;
    THTMLabel label;
    THTMListBox list;
    label.setFont(testFont());
    list.setFont(testFont());
    label.resize(200, 40);
    list.resize(200, 80);
    // Renders a widget offscreen through grab, so neither widget needs to be shown.
    const auto snapshot = [](QWidget &widget) { return widget.grab().toImage(); };
    const QString plain = QStringLiteral("<B>Bed 12 Bed 12 Bed 12</B>");
    const QString body = QStringLiteral("<BODY bgcolor=\"clRed\"><B>Bed 12 Bed 12 Bed 12</B></BODY>");
    for (const auto &[html, background] : {std::pair{plain, QColor(Qt::black)}, std::pair{body, QColor(Qt::red)}}) {
        SCOPED_TRACE(html.toStdString());
        label.setHTMLText(html);
        list.clear();
        list.addItem(html);
        const QImage shownLabel = snapshot(label);
        // The bottom-right pixel of the 200x40 label lies past the bold text, so it shows the
        // background.
        EXPECT_EQ(shownLabel.pixelColor(199, 39), background);
        EXPECT_GT(countColor(shownLabel, QRect(0, 0, 200, 16), Qt::white, 10), 20);
        const QImage shownList = snapshot(list);
        // The list's grab includes its frame, so the row rect is moved by the viewport's position
        // before pixels are read.
        const QRect row = list.itemRect(0).translated(list.viewport()->pos());
        EXPECT_EQ(shownList.pixelColor(row.right() - 2, row.center().y()), background);
        EXPECT_GT(countColor(shownList, row, Qt::white, 10), 20);
        // 20 px below the last row is past every row, where the list's own black background must
        // show.
        EXPECT_EQ(shownList.pixelColor(row.left() + 5, row.bottom() + 20), QColor(Qt::black)); // below the rows
    }
}

// Checks that the hint string becomes the tooltip only once showing is turned on. It also checks
// anchor and plain clicks on the label, and that a narrower width makes wrapped text taller.
TEST(MarkupLabel, AnchorClickHintAndHeight)
{
    Tdm_CommonData common;
    THTMLabel label;
    label.setFont(testFont());
    label.setPictureContainer(&common.PictureContainerData());
    label.resize(200, 60);
    label.setHTMLText("<BODY bgcolor=\"clBlack\"><A href=\"camera\"><IMG src=\"VISIBILITY_SHOW\"></A> Bed 3</BODY>");
    // The hint is stored as given, separators and trailing bar included, and read back through
    // Hint unchanged.
    label.setHint("ALARM_HIGH_ON|BED_OK|Doe|clRed|clWhite|");
    EXPECT_EQ(label.Hint(), "ALARM_HIGH_ON|BED_OK|Doe|clRed|clWhite|");
    EXPECT_TRUE(label.toolTip().isEmpty()); // the summary is data, not a tooltip
    label.setShowHint(true);
    EXPECT_EQ(label.toolTip(), label.Hint());

    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QSignalSpy anchors(&label, &THTMLabel::anchorClicked);
    QSignalSpy clicks(&label, &THTMLabel::clicked);
    // (14, 14) falls on the picture inside the link, so the click reports the link's href,
    // "camera".
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(14, 14));
    ASSERT_EQ(anchors.count(), 1);
    EXPECT_EQ(anchors[0][0].toString(), "camera");
    // (150, 50) lies past "Bed 3" and below the line, so it reports a plain click.
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_EQ(clicks.count(), 1);

    label.setHTMLText("Bed 3 with a patient name long enough to wrap in a narrow label");
    // At 80 px the long text wraps onto more lines than at 600 px, so the height must be larger.
    EXPECT_GT(label.heightForWidth(80), label.heightForWidth(600));
}

} // namespace
