// An alarm row's document made from its shape (parsed once, then its texts
// put in) against the row filled and then parsed, as it always was: the same
// text and the same document, or no document at all, for the shipped row
// templates and any values.
#include "TileTestKit.h"

#include "bedview/markup/MarkupEscape.h"
#include "bedview/markup/MarkupFill.h"
#include "bedview/markup/MarkupShapes.h"
#include "bedview/tile/TileRender.h"
#include "config/ConfigDefaults.h"
#include "markup/MarkupSamples.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <array>

using namespace tile_test;

namespace {

// A LAYOUT key of the shipped default settings, as written there.
QString ShippedLayout(const char *aKey)
{
    // Reads the shipped default settings and returns the value after the first line that starts
    // with "KEY=". The file is split on '\n' only, and trimmed() also drops a trailing '\r'.
    QFile ini(QStringLiteral(HALVORA_RESOURCES "/default/halvora.ini"));
    EXPECT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString prefix = QString::fromLatin1(aKey) + u'=';
    for (const QString &line : QString::fromUtf8(ini.readAll()).split(u'\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    // A missing key fails the test but returns empty text, so the remaining cases still run.
    ADD_FAILURE() << aKey << " not in the shipped settings";
    return {};
}

// The row template and its two button templates, filled together by Filled.
struct TRowTemplate {
    const char *name;
    QString row, tic, help;
    bool shipped; // its values stand apart from blanks: every ordinary row gets its document
};

// The row as the tile fills it: the buttons with the id first, then the rest.
QString Filled(const TRowTemplate &aTemplate, const std::array<QString, 4> &aValues)
{
    // The buttons are filled first with the id and the type. They are then put into the row, so
    // the last pass also fills their %COLBUTTON_TIC% and %COLBUTTON_HELP% with the row's columns.
    // aValues holds the description, the parameter pair text, the time and the id, in that order.
    const auto button = [&](const QString &aButton) {
        return FillTemplate(aButton, {{u"%ALARMGUID%", aValues[3]}, {u"%ALARMTYPE%", u"alarm"}});
    };
    const QString row = FillTemplate(
        aTemplate.row, {{u"%BUTTON_TIC%", button(aTemplate.tic)}, {u"%BUTTON_HELP%", button(aTemplate.help)}});
    return FillTemplate(row,
                        {{u"%ROWBG%", u"#252525"},
                         {u"%COLSEVERITYIMG%", u"0"},
                         {u"%COLCHARGEIMG%", u"40"},
                         {u"%COLALARM%", u"100"},
                         {u"%COLPARAM%", u"240"},
                         {u"%COLTIME%", u"300"},
                         {u"%COLDATE%", u"316"},
                         {u"%COLBUTTON_TIC%", u"380"},
                         {u"%COLBUTTON_HELP%", u"410"},
                         {u"%SEVERITYIMG%", u"ALARM_HIGH"},
                         {u"%CHARGEIMG%", u"EMPTY"},
                         {u"%ALARMDESC%", aValues[0]},
                         {u"%PARAMNAME% %PARAMVALUE%", aValues[1]},
                         {u"%PARAMCOLOR%", u"clYellow"},
                         {u"%ALARMTIME%", aValues[2]},
                         {u"%PERSISTENCE%", u""},
                         {u"%CHARGEUSER%", u""},
                         {u"%CHARGETIME%", u""},
                         {u"%CHARGEPIN%", u""}});
}

// Both document sizes are asserted before the index loops, so those loops stay in range. Fonts,
// colours, metrics and every token field must match.
void ExpectSameDocument(const MarkupDocument &aMade, const MarkupDocument &aParsed)
{
    EXPECT_EQ(aMade.background, aParsed.background);
    EXPECT_EQ(aMade.anchors, aParsed.anchors);
    ASSERT_EQ(aMade.styles.size(), aParsed.styles.size());
    for (std::size_t i = 0; i < aMade.styles.size(); ++i) {
        const MarkupStyle &made = aMade.styles[i], &parsed = aParsed.styles[i];
        EXPECT_TRUE(made.font == parsed.font && made.color == parsed.color && made.ascent == parsed.ascent &&
                    made.descent == parsed.descent && made.spaceWidth == parsed.spaceWidth)
            << "style " << i;
    }
    ASSERT_EQ(aMade.tokens.size(), aParsed.tokens.size());
    for (std::size_t i = 0; i < aMade.tokens.size(); ++i) {
        const MarkupToken &made = aMade.tokens[i], &parsed = aParsed.tokens[i];
        EXPECT_TRUE(made.kind == parsed.kind && made.align == parsed.align && made.style == parsed.style &&
                    made.anchor == parsed.anchor && made.width == parsed.width && made.height == parsed.height &&
                    made.text == parsed.text && made.color == parsed.color)
            << "token " << i << ": " << made.text.toStdString() << " / " << parsed.text.toStdString();
    }
}

TEST(TileRowShapes, AShapeFilledIsTheRowFilledAndParsed)
{
    const TRowTemplate templates[] = {
        {"shipped settings",
         ShippedLayout("ALARM_TEXT"),
         ShippedLayout("ALARM_ROW_BUTTON_TIC"),
         ShippedLayout("ALARM_ROW_BUTTON_HELP"),
         true},
        {"built-in default", DefaultAlarmHtml(), markup_samples::kButtonTic, markup_samples::kButtonHelp, true},
        {"values joined to words and to each other",
         QStringLiteral("<BODY bgcolor=\"%ROWBG%\"><B>Alarm:%ALARMDESC%</B>/%PARAMNAME% %PARAMVALUE%;"
                        "<FONT color=\"%PARAMCOLOR%\"> %ALARMTIME%%ALARMDESC% </FONT>%BUTTON_TIC%"),
         QStringLiteral("<A href='go:%ALARMGUID%'>%ALARMGUID%</A>"),
         QString(),
         false},
    };
    // 30 copies of the 19-character phrase make a 570-character description.
    const QString longText = QStringLiteral("Occlusion upstream ").repeated(30);
    // A value is as the tile gives it: texts escaped, the id without '"', '<', '>' and '%'.
    const struct {
        const char *name;
        const char *description, *parameter, *time, *guid;
        bool made; // a document is expected, not only allowed
    } cases[] = {
        {"plain words", "ASYSTOLE", "HR 140", "10.41.07", "G-1", true},
        {"several blanks and tabs inside", "SpO2  Low\tnow", "HR   40", "13/12 10.41.07", "{a-b}", true},
        {"markup characters, escaped", "<b>x</b> & y", "a<b", "1 > 0", "G&1", true},
        {"entities from the server, escaped again", "&lt;i&gt; &amp; &#60;", "&nbsp;", "&", "G;1", true},
        {"non-Latin text", "Давление 高い 🫀", "ЧСС 140", "10.41.07", "Ж-1", true},
        {"a placeholder as text", "%ALARMTIME%", "%BUTTON_TIC%", "%ALARMDESC%", "ROWBG", true},
        {"a very long text", nullptr, "HR", "10.41.07", "G-1", true},
        {"blanks at the ends", " padded ", "HR ", "\t10.41.07", "G-1", true},
        {"empty texts: a style first used by a value", "", "", "", "G-1", false},
        {"only blanks", "  ", "\t", " ", "G-1", true},
        {"an empty id", "ASYSTOLE", "HR", "10.41.07", "", false},
        {"an id with blanks and quotes", "ASYSTOLE", "HR", "10.41.07", "a b'c", false},
        {"a time with markup of the station's", "ASYSTOLE", "HR", "10.41.07  <B>2:00</B>", "G-1", false},
    };
    // Documents are measured with fonts, so the application font is fixed here.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    MarkupShapes shapes;
    // The four gap markers stand in the value slots, so filling a template with them gives its
    // shape.
    const std::array<QString, 4> gaps{
        QString(markupGap(0)), QString(markupGap(1)), QString(markupGap(2)), QString(markupGap(3))};
    for (const TRowTemplate &t : templates) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(t.name) + ", " + c.name);
            const QString description = c.description ? QString::fromUtf8(c.description) : longText;
            std::array<QString, 4> values{MarkupEscape(description),
                                          MarkupEscape(QString::fromUtf8(c.parameter)),
                                          QString::fromUtf8(c.time),
                                          QString::fromUtf8(c.guid)};
            // A time with '<' is passed on as the station's own markup. Any other time is escaped
            // like the other texts.
            if (!QString::fromUtf8(c.time).contains(u'<'))
                values[2] = MarkupEscape(values[2]);
            const QString filled = Filled(t, values);
            const QString shape = Filled(t, gaps);
            // Filling the shape's gaps with the values must give the same text as filling the
            // template directly.
            EXPECT_EQ(fillMarkupGaps(shape, values), filled);
            for (const QFont &font : {QApplication::font(), QFont(QStringLiteral("DejaVu Serif"), 14)}) {
                const std::optional<MarkupDocument> made = shapes.document(shape, values, font);
                // A document is required only for an ordinary case with a shipped template.
                // Otherwise it may be missing, but whenever it is made it must match the parse.
                if (c.made && t.shipped) {
                    EXPECT_TRUE(made.has_value());
                }
                if (made)
                    ExpectSameDocument(*made, parseMarkup(filled, font));
            }
        }
    }
}

// Through the tile's own fill: ordinary alarms come with their shape, and the
// shape's document is the row's.
TEST(TileRowShapes, AnAlarmRowComesWithItsShape)
{
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    MarkupShapes shapes;
    const TTileSettings settings = Settings();
    // Rows 4 to 7 count down to their escalation, one of them flashing.
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        // Odd rows are high and even rows are medium. Rows 3 and 7 carry markup characters in the
        // description.
        auto alarm = Alarm(QStringLiteral("A%1").arg(row), row % 2 ? asHigh : asMedium);
        alarm->SetDescription(row % 4 == 3 ? QStringLiteral("a <b> & c") : QStringLiteral("SpO2 Low"));
        TAlarmRowContext context{600, false, Noon().date(), Noon(), 560};
        // Rows 4 to 7 get an escalation text. Row 7's text holds markup characters, and row 6 also
        // gets a white background.
        if (row >= 4)
            context.Escalation =
                row == 7 ? QStringLiteral("\u25B2 level 2 <&>") : QStringLiteral("\u25B2 in %1 s").arg(row);
        if (row == 6)
            context.Background = QStringLiteral("#FFFFFF");
        const TAlarmRowStripes stripes = AlarmRowHtmlStripes(settings, *alarm, row, context);
        ASSERT_FALSE(stripes.Shape.isEmpty());
        // The shape and its values must rebuild exactly the stripe for this row's parity.
        EXPECT_EQ(fillMarkupGaps(stripes.Shape, stripes.ShapeValues), stripes.Html[size_t(row % 2)]);
        if (row >= 4) {
            // The escalation is escaped, made bold and placed after two blanks.
            EXPECT_TRUE(stripes.Html[size_t(row % 2)].contains(
                QStringLiteral("  <B>") + MarkupEscape(context.Escalation) + QStringLiteral("</B>")));
        }
        const std::optional<MarkupDocument> made =
            shapes.document(stripes.Shape, stripes.ShapeValues, QApplication::font());
        // For every ordinary row, the shape must yield a document equal to the stripe's parse.
        ASSERT_TRUE(made.has_value());
        ExpectSameDocument(*made, parseMarkup(stripes.Html[size_t(row % 2)], QApplication::font()));
    }
}

} // namespace
