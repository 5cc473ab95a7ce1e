#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One font's measures as the parser needs them, with the widths of the words
// already measured in it.
class MarkupFontMeasures {
public:
    explicit MarkupFontMeasures(const QFont &font);

    const QFontMetricsF &metrics() const { return fMetrics; }
    qreal ascent() const { return fAscent; }
    qreal descent() const { return fDescent; }
    qreal spaceWidth() const { return fSpaceWidth; }

    // The same width QFontMetricsF::horizontalAdvance gives, measured once.
    qreal wordWidth(const QString &word);

private:
    friend class MarkupMeasureCache;
    std::optional<qreal> addedUpWidth(QStringView word);

    QFontMetricsF fMetrics;
    qreal fAscent = 0;
    qreal fDescent = 0;
    qreal fSpaceWidth = 0;
    QHash<QString, qreal> fWords;
    // Whether a word of Latin characters and signs is as wide as its
    // characters side by side: the font is not shaped and does not kern.
    bool fAddsUp = false;
    std::vector<qreal> fCharWidths; // by code below U+0300, once fAddsUp is used; NaN: not measured yet
};

// Font measures and word widths kept between parses, per thread: a ward's
// rows repeat a few fonts and most of their words, and shaping a word costs
// more than the rest of its parse. Bounded: at most 64 fonts and 8192 words
// in all (about 1 MB); past that it starts again. A change of the installed
// fonts empties it.
std::shared_ptr<MarkupFontMeasures> markupFontMeasures(const QFont &font);

// Changes whenever the installed fonts change: measures kept from before may
// no longer hold.
int markupFontGeneration();

// A text of one line shaped in a font, as QPainter::drawText would shape
// it, kept per thread with the measures: a ward's rows draw the same few
// texts again and again, and shaping costs about half of drawing one. Glyph
// positions are relative to the start of the baseline. Null the first time
// a text is asked for (most are drawn once: an alarm's value, a time) and
// when the thread's cache is gone (its locals are being destroyed): the
// caller draws it itself. Bounded: 4096 texts per thread.
const QList<QGlyphRun> *markupShapedText(const QFont &font, const QString &text);

// What markup changes in a base font.
struct MarkupFontChange {
    QString family;
    int pixelSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Size and flags first: they tell most styles apart without comparing names.
    bool operator==(const MarkupFontChange &other) const
    {
        return pixelSize == other.pixelSize && bold == other.bold && italic == other.italic &&
               underline == other.underline && strike == other.strike && family == other.family;
    }
};

struct MarkupStyledFont {
    QFont font;
    std::shared_ptr<MarkupFontMeasures> measures;
};

// The base font with the change applied, and its measures. Every row makes
// the same few styles from the same base font, so the last 16 are kept per
// thread: building a font and finding it among the measured ones costs more
// than the rest of a style.
MarkupStyledFont markupStyledFont(const QFont &base, const MarkupFontChange &change);
