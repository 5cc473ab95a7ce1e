#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// One text style of a parsed markup text: the font with its measures.
struct MarkupStyle {
    QFont font;
    QFontMetricsF metrics;
    QColor color; // invalid: the painter's default text colour
    qreal ascent = 0;
    qreal descent = 0;
    qreal spaceWidth = 0;
};

enum class MarkupTokenKind : std::uint8_t {
    Word,           // text without blanks, measured
    Space,          // one or more blanks, measured
    LineBreak,      // BR
    ParagraphStart, // P, with its alignment
    ParagraphEnd,   // </P>
    Indent,         // IND x: continue at a pixel column
    Image,          // IMG, by picture name
    Rule,           // HR
};

enum class MarkupAlign : std::uint8_t { Left, Center, Right };
enum class MarkupImageAlign : std::uint8_t { Baseline, Middle, Top };

struct MarkupToken {
    MarkupTokenKind kind = MarkupTokenKind::Word;
    std::uint8_t align = 0;   // MarkupAlign (P) or MarkupImageAlign (IMG)
    std::int16_t style = 0;   // index into MarkupDocument::styles
    std::int16_t anchor = -1; // index into MarkupDocument::anchors
    qreal width = 0;          // Word/Space: measured width; Indent: column; Image: width attribute
    qreal height = 0;         // Image: height attribute (0: the picture's own)
    QString text;             // Word: the text; Image: the picture name
    QColor color;             // Rule colour
};

// A markup text parsed once: styles measured, text split into words, tags
// turned into layout tokens. Layout per width and painting work from this.
struct MarkupDocument {
    std::optional<QColor> background; // BODY bgcolor: paints the whole area
    std::vector<MarkupStyle> styles;
    std::vector<MarkupToken> tokens;
    QStringList anchors; // A href texts, reported on a click
};

// Parses the station's mini-markup. Never fails: unknown tags and attributes
// are skipped, unclosed tags end with the text, a "<" that starts no tag is
// shown as text, comments (up to "-->", or to the end) are skipped. Font sizes are points at 96 dpi, turned into pixel
// sizes so that a row measures the same on screen and in an offscreen image.
MarkupDocument parseMarkup(QStringView text, const QFont &baseFont);

// When `after` differs from `before` only in the BODY tag both open with,
// their words, styles and layout are the same: the background `after` gives
// (none when its colour is not one). Otherwise nothing: parse `after` whole.
std::optional<std::optional<QColor>> bodyOnlyChange(QStringView before, QStringView after, const QFont &baseFont);

// Pixel size of a font size given in points, at the station's 96 dpi.
int markupPixelSize(qreal points);

class MarkupFontMeasures;

// The parser's own steps, for those that fill parsed templates
// (MarkupShapes): the character an entity's name ("lt", "#60") stands for;
// the blanks that part words; a text's words and blanks appended as tokens
// of a style and anchor, measured.
std::optional<QChar> decodeMarkupEntity(QStringView name);
bool isMarkupBlank(QChar c);
void appendMarkupWords(std::vector<MarkupToken> &tokens, QStringView text, std::int16_t style, std::int16_t anchor,
                       qreal spaceWidth, MarkupFontMeasures &words);
// Whether every tag of the text ends at a '>' outside quotes within the
// parser's bound for a tag: then text outside the tags that holds no '<' or
// '>' cannot move where any tag ends.
bool markupTagsCloseCleanly(QStringView text);
