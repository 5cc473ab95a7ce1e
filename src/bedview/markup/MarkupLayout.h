#pragma once

#include "bedview/markup/MarkupDocument.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

class TPictureContainer;

// One placed piece of a laid-out markup text.
struct MarkupFragment {
    enum class Kind : std::uint8_t { Text, Image, Rule };
    Kind kind = Kind::Text;
    std::int16_t style = 0;
    std::int16_t anchor = -1;
    QRectF rect;        // Text: the glyph box; Image: the picture's box; Rule: the line
    qreal baseline = 0; // Text only
    QString text;       // Text: the words; Image: the picture name
    QColor color;       // Rule only
};

struct MarkupLayoutOptions {
    qreal width = 0;           // available width; 0 or less: no wrapping
    qreal fixedLineHeight = 0; // 0: each line as high as its content
};

// A markup text laid out for one width.
struct MarkupLayout {
    std::vector<MarkupFragment> fragments;
    qreal width = 0;  // the width laid out for
    qreal height = 0; // total height of the lines

    // The anchor text of the fragment under `point`; empty when there is none.
    QString anchorAt(const MarkupDocument &doc, QPointF point) const;
};

// Lays out a parsed text: words wrap at the width, IND continues the line at
// its column (and wrapped lines of that column start there too), text that
// already runs past a column moves that column's content to the next line
// instead of overprinting, P aligns its lines, HR takes a line of its own.
// Pictures take their own size unless the markup gives width and height.
MarkupLayout layoutMarkup(const MarkupDocument &doc, const MarkupLayoutOptions &options,
                          const TPictureContainer *pictures);
