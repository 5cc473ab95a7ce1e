// Parsing and layout of the mini-markup, without pictures.
#include "markup_fixtures.h"

#include "bedview/markup/MarkupColor.h"

#include <gtest/gtest.h>

using namespace markup_test;

namespace {

// Lays out without pictures. A line height of 0 means each line takes its own height.
MarkupLayout lay(const MarkupDocument &doc, qreal width, qreal lineHeight = 0)
{
    return layoutMarkup(doc, MarkupLayoutOptions{width, lineHeight}, nullptr);
}

// Fragments are joined with '|', so the test also sees where one fragment ends and the next
// begins.
QString joinedText(const MarkupLayout &layout)
{
    QStringList parts;
    for (const MarkupFragment &f : layout.fragments)
        if (f.kind == MarkupFragment::Kind::Text)
            parts << f.text;
    return parts.join('|');
}

TEST(MarkupColor, NamesAndHexValues)
{
    // "cl" names ignore letter case and surrounding blanks, and hex is trimmed. The '$' form puts
    // red in its lowest byte, so "$000000FF" is red. Anything unrecognised, including a
    // placeholder, gives nullopt.
    const std::pair<const char *, std::optional<QColor>> cases[] = {
        {"clRed", QColor(255, 0, 0)},
        {"clwhite", QColor(255, 255, 255)},
        {"CLAQUA", QColor(0, 255, 255)},
        {"clSilver", QColor(0xC0, 0xC0, 0xC0)},
        {"clGreen", QColor(0, 0x80, 0)},
        {"clYellow", QColor(255, 255, 0)},
        {"clBlack", QColor(0, 0, 0)},
        {"#020067", QColor(0x02, 0x00, 0x67)},
        {" #252525 ", QColor(0x25, 0x25, 0x25)},
        {"$000000FF", QColor(255, 0, 0)},
        {"white", QColor(255, 255, 255)},
        {"", std::nullopt},
        {"%ROWBG%", std::nullopt},
        {"#12345", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"clNoSuchColour", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseMarkupColor(QString::fromLatin1(text)), expected);
    }
}

TEST(MarkupLayout, TagsAndAttributesInAnyLetterCase)
{
    const MarkupDocument doc =
        parseMarkup(u"<FoNt CoLoR=\"clRed\" SIZE=\"18\"><b>loud</B></font><i>soft</I><u>line</u>", testFont());
    const MarkupLayout layout = lay(doc, 400);
    const MarkupStyle &loud = doc.styles[std::size_t(textFragment(layout, "loud")->style)];
    EXPECT_EQ(loud.color, QColor(Qt::red));
    EXPECT_TRUE(loud.font.bold());
    EXPECT_EQ(loud.font.pixelSize(), 24); // 18 pt at 96 dpi
    const MarkupStyle &soft = doc.styles[std::size_t(textFragment(layout, "soft")->style)];
    EXPECT_TRUE(soft.font.italic());
    EXPECT_FALSE(soft.font.bold());
    // Text outside any FONT color has no colour of its own.
    EXPECT_FALSE(soft.color.isValid());
    EXPECT_TRUE(doc.styles[std::size_t(textFragment(layout, "line")->style)].font.underline());
}

// Word widths are kept between parses by font: each must still be what its
// own font measures, whichever fonts came before and after the cache started
// again.
TEST(MarkupLayout, KeptWordWidthsAreThoseOfTheirOwnFont)
{
    const char *const texts[] = {
        "Occlusion <B>Occlusion</B> <I>Occlusion</I> <FONT size=\"18\">Occlusion</FONT>",
        "<B>HR</B> 142 <FONT size=\"18\"><B>HR</B></FONT> <U>142</U> <FONT face=\"Monospace\">142 HR</FONT>",
        // Pairs that fonts kern, figures, accents, a soft hyphen, and scripts
        // beyond Latin (Greek, Cyrillic, Arabic) that are measured whole.
        "To AVAT <B>LTA</B> Würde Straße élève 23:07:01 Q123Q 1,5 fi x\u00ADy Ωmega Привет مرحبا ǅ",
    };
    // Each word's cached width must equal a fresh measure in its own style's font, and each text
    // must hold at least four words.
    const auto checkWidths = [](const char *text) {
        SCOPED_TRACE(text);
        const MarkupDocument doc = parseMarkup(QString::fromUtf8(text), testFont());
        int words = 0;
        for (const MarkupToken &token : doc.tokens) {
            if (token.kind != MarkupTokenKind::Word)
                continue;
            const QFont &font = doc.styles[std::size_t(token.style)].font;
            EXPECT_EQ(token.width, QFontMetricsF(font).horizontalAdvance(token.text)) << token.text.toStdString();
            ++words;
        }
        EXPECT_GE(words, 4);
    };
    for (int round = 0; round < 2; ++round)
        for (const char *text : texts)
            checkWidths(text);
    // More words than the cache keeps: it starts again and stays right.
    QString many;
    // Makes 18000 words in two styles, more than the width cache keeps, so it has to start again
    // partway.
    for (int i = 0; i < 9000; ++i)
        many += QStringLiteral("w%1 <B>b%1</B> ").arg(i);
    const MarkupDocument flood = parseMarkup(many, testFont());
    // The final token follows "b8999", so the word sits second from the end.
    const MarkupToken &last = flood.tokens[flood.tokens.size() - 2];
    ASSERT_EQ(last.text, "b8999");
    EXPECT_EQ(last.width, QFontMetricsF(flood.styles[std::size_t(last.style)].font).horizontalAdvance(last.text));
    for (const char *text : texts)
        checkWidths(text);
}

// Styles are kept from row to row per base font: a text parsed with another
// base font (spacing, family) must get styles, and widths, of its own.
TEST(MarkupLayout, StylesAreMadeFromTheirOwnBaseFont)
{
    QFont spaced = testFont(), wider = testFont();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    wider.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QFont mono = testFont();
    mono.setFamily(QStringLiteral("Monospace"));
    const QString text = QStringLiteral("plain <B>bold</B> <U>under</U> <FONT size=\"18\">big</FONT>");
    for (int round = 0; round < 2; ++round) {
        // Each base font is parsed twice. If kept styles were shared between base fonts, the
        // second round would show another font's spacing or family.
        for (const QFont &base : {testFont(), spaced, wider, mono}) {
            SCOPED_TRACE(base.toString().toStdString());
            const MarkupDocument doc = parseMarkup(text, base);
            ASSERT_GE(doc.styles.size(), 4u);
            for (const MarkupStyle &style : doc.styles) {
                EXPECT_EQ(style.font.letterSpacing(), base.letterSpacing());
                EXPECT_EQ(style.font.family(), base.family());
            }
            for (const MarkupToken &token : doc.tokens) {
                if (token.kind != MarkupTokenKind::Word)
                    continue;
                EXPECT_EQ(token.width,
                          QFontMetricsF(doc.styles[std::size_t(token.style)].font).horizontalAdvance(token.text));
            }
        }
    }
}

// A text that changes only in the BODY it opens with keeps its parse: the
// background must then be what parsing it whole gives, and any other change
// must be parsed whole.
TEST(MarkupLayout, AChangeOfTheOpeningBodyAloneKeepsTheParse)
{
    const char *const row = "<BODY bgcolor=\"#151515\"><B>HR</B> 120";
    const struct {
        const char *before;
        const char *after;
        bool kept;
    } cases[] = {
        {row, "<BODY bgcolor=\"#252525\"><B>HR</B> 120", true},
        {row, "<body BGCOLOR='clRed'><B>HR</B> 120", true},
        {row, "<BODY bgcolor=\"not a colour\"><B>HR</B> 120", true},
        {row, "<BODY><B>HR</B> 120", true},
        {row, "<BODY bgcolor=\"#252525\"><B>HR</B> 121", false},
        {row, "<BODYX bgcolor=\"#252525\"><B>HR</B> 120", false},
        {row, "<FONT color=\"#252525\"><B>HR</B> 120", false},
        // A later BODY gives the background.
        {"<BODY bgcolor=\"#151515\">HR<BODY bgcolor=\"clRed\">",
         "<BODY bgcolor=\"#252525\">HR<BODY bgcolor=\"clRed\">",
         false},
        {"<BODY bgcolor=\"#151515\">a < b<bOdY>", "<BODY bgcolor=\"#252525\">a < b<bOdY>", false},
        {"<BODY bgcolor=\"#151515\">HR <Body", "<BODY bgcolor=\"#252525\">HR <Body", false},
        {"<BODY bgcolor=\"#151515\">HR <bod", "<BODY bgcolor=\"#252525\">HR <bod", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        const QString after = QString::fromUtf8(c.after);
        const auto kept = bodyOnlyChange(QString::fromUtf8(c.before), after, testFont());
        EXPECT_EQ(kept.has_value(), c.kept);
        if (kept) {
            EXPECT_EQ(*kept, parseMarkup(after, testFont()).background);
        }
    }
}

TEST(MarkupLayout, ToleratesWhatRealTemplatesHold)
{
    // Unknown or unbalanced tags and stray '<' leave their text shown. Entities are decoded unless
    // unknown, and comments hide everything inside them, through to the end when unterminated.
    const std::pair<const char *, const char *> cases[] = {
        {"<BLINK>a</BLINK><SHAD>b", "ab"},                // unknown tags
        {"<B>open <I>never closed", "open|never closed"}, // unclosed tags
        {"</B></FONT></P>x", "x"},                        // closing without opening
        {"a < b and c<5", "a < b and c<5"},               // '<' that starts no tag
        {"x <IMG src=\"y\" unterminated", "x <IMG src=\"y\" unterminated"},
        {"<BODY bgcolor=\"%ROWBG%\">%ALARMDESC%</BODY>after", "%ALARMDESC%after"},
        {"<FONT color=\"clRed>broken quote</FONT>", "broken quote"}, // unbalanced quote
        {"R&amp;D &lt;3&gt; &#65;&#x42; &bogus; &", "R&D <3> AB &bogus; &"},
        {"<IND x=\"%COLPARAM%\">kept<IMG src=\"%SEVERITYIMG%\">", "kept"},
        {"a<!-- hidden <B>bold</B> -->b", "ab"}, // comments, tags inside included
        {"a<!-- 1 > 0 --><!---->b", "ab"},
        {"x <!-- never closed <B>y", "x"}, // unterminated: the rest is skipped
    };
    for (const auto &[html, shown] : cases) {
        SCOPED_TRACE(html);
        const MarkupDocument doc = parseMarkup(QString::fromUtf8(html), testFont());
        // 1000 px is wide enough that no case wraps, so the joined text is only what the parse
        // kept.
        EXPECT_EQ(joinedText(lay(doc, 1000)), QString::fromUtf8(shown));
    }
}

TEST(MarkupLayout, WordsWrapToTheWidth)
{
    const MarkupDocument doc = parseMarkup(
        u"Infusion nearly complete on pump three of bed twelve, please prepare the next syringe", testFont());
    const MarkupLayout layout = lay(doc, 120);
    qreal lastBaseline = -1;
    int lines = 0;
    for (const MarkupFragment &f : layout.fragments) {
        // The tolerance of .01 allows for rounding of summed word widths.
        EXPECT_LE(f.rect.right(), 120.01) << f.text.toStdString();
        EXPECT_FALSE(f.text.startsWith(' ')); // a wrapped line does not start with the blank
        // A new baseline marks a new line.
        if (f.baseline != lastBaseline)
            ++lines, lastBaseline = f.baseline;
    }
    EXPECT_GE(lines, 4);
    EXPECT_EQ(joinedText(layout).replace('|', ' '),
              "Infusion nearly complete on pump three of bed twelve, please prepare the next syringe");
}

TEST(MarkupLayout, AWordWiderThanTheLineIsBrokenNotLost)
{
    const MarkupDocument doc = parseMarkup(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", testFont());
    // The single word is wider than 60 px, so it is split over several fragments. None runs past
    // the edge, and together they spell the whole word.
    const MarkupLayout layout = lay(doc, 60);
    EXPECT_GT(layout.fragments.size(), 3u);
    for (const MarkupFragment &f : layout.fragments)
        EXPECT_LE(f.rect.right(), 60.01);
    EXPECT_EQ(joinedText(layout).remove('|'), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

TEST(MarkupLayout, IndentContinuesAtItsColumnWithoutOverprinting)
{
    const MarkupDocument doc =
        parseMarkup(u"<IND x=\"100\">first column text that runs long<IND x=\"150\">second<BR>next line", testFont());
    const MarkupLayout layout = lay(doc, 600);
    const MarkupFragment *first = textFragment(layout, "first");
    const MarkupFragment *second = textFragment(layout, "second");
    const MarkupFragment *next = textFragment(layout, "next");
    ASSERT_TRUE(first && second && next);
    EXPECT_DOUBLE_EQ(first->rect.left(), 100);
    ASSERT_GT(first->rect.right(), 150); // the first column overruns the second...
    EXPECT_DOUBLE_EQ(second->rect.left(), 150);
    EXPECT_GT(second->baseline, first->baseline); // ...which therefore moves down a line
    EXPECT_DOUBLE_EQ(next->rect.left(), 0);       // BR returns to the left edge
}

TEST(MarkupLayout, WrappedLinesOfAColumnStartAtTheColumn)
{
    // Wrapped lines return to the IND column at 80 px and not to the left edge.
    const MarkupDocument doc = parseMarkup(u"<IND x=\"80\">one two three four five six seven", testFont());
    const MarkupLayout layout = lay(doc, 160);
    ASSERT_GT(layout.fragments.size(), 1u);
    for (const MarkupFragment &f : layout.fragments)
        EXPECT_DOUBLE_EQ(f.rect.left(), 80);
}

TEST(MarkupLayout, ParagraphAlignment)
{
    const MarkupDocument doc =
        parseMarkup(u"<P align=\"center\">mid</P><P align=\"RIGHT\">end</P><p>left</p>", testFont());
    const MarkupLayout layout = lay(doc, 300);
    const MarkupFragment *mid = textFragment(layout, "mid");
    const MarkupFragment *end = textFragment(layout, "end");
    const MarkupFragment *left = textFragment(layout, "left");
    ASSERT_TRUE(mid && end && left);
    EXPECT_NEAR(mid->rect.center().x(), 150, 0.5);
    EXPECT_NEAR(end->rect.right(), 300, 0.01);
    EXPECT_DOUBLE_EQ(left->rect.left(), 0);
    EXPECT_LT(mid->baseline, end->baseline);
    EXPECT_LT(end->baseline, left->baseline);
}

TEST(MarkupLayout, FixedOrAutomaticLineHeight)
{
    const MarkupDocument doc = parseMarkup(u"a<BR>b<BR><FONT size=\"30\">c</FONT>", testFont());
    const MarkupLayout automatic = lay(doc, 200);
    const MarkupLayout fixed = lay(doc, 200, 18);
    // With a fixed 18 px line height, three lines are exactly 54 px, even though the last holds a
    // 30-size font.
    EXPECT_DOUBLE_EQ(fixed.height, 3 * 18);
    // The automatic height must exceed two 13 px lines plus 30, because the big line is taller
    // than its font size.
    EXPECT_GT(automatic.height, 2 * 13 + 30); // the big line is taller
    EXPECT_DOUBLE_EQ(textFragment(fixed, "b")->baseline - textFragment(fixed, "a")->baseline, 18);
}

TEST(MarkupLayout, AnchorTextIsHitWithinItsWords)
{
    const MarkupDocument doc = parseMarkup(u"before <A href=\"helpme:G-1|alarm\">ask for help</A> after", testFont());
    const MarkupLayout layout = lay(doc, 400);
    const MarkupFragment *link = textFragment(layout, "ask for help");
    ASSERT_TRUE(link);
    EXPECT_TRUE(doc.styles[std::size_t(link->style)].font.underline());
    // Only points within the anchor's words give its href. The plain words on either side give an
    // empty string.
    EXPECT_EQ(layout.anchorAt(doc, link->rect.center()), "helpme:G-1|alarm");
    EXPECT_EQ(layout.anchorAt(doc, textFragment(layout, "before")->rect.center()), "");
    EXPECT_EQ(layout.anchorAt(doc, textFragment(layout, "after")->rect.center()), "");
}

TEST(MarkupLayout, UnknownPictureTakesNoRoomUnlessSized)
{
    const MarkupDocument doc =
        parseMarkup(u"<IMG src=\"NOPE\">a<IMG src=\"NOPE\" width=\"20\" height=\"10\">b", testFont());
    const MarkupLayout layout = lay(doc, 400);
    EXPECT_DOUBLE_EQ(textFragment(layout, "a")->rect.left(), 0);
    EXPECT_NEAR(textFragment(layout, "b")->rect.left(), textFragment(layout, "a")->rect.right() + 20, 0.01);
}

} // namespace
