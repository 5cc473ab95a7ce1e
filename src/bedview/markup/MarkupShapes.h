#pragma once
// Rows filled from one template differ mostly in their texts (an alarm's
// description, value and time) and their alarm's id; their tags, colours,
// columns and pictures repeat from row to row. A shape is such a filled row
// with a gap character where each of those values goes: parsed once, it
// gives every row of that shape its document without parsing the row.

#include "bedview/markup/MarkupDocument.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>

inline constexpr int kMarkupGaps = 8;

// The character that stands for value `index` (0 to kMarkupGaps - 1) in a
// shape: one of Unicode's private use, which no template or value needs.
constexpr QChar markupGap(int index)
{
    return QChar(char16_t(0xE000 + index));
}
bool containsMarkupGap(QStringView text);

// The shape with each gap replaced by its value: the filled text, when
// nothing else in the shape (its template, its other values) holds a gap.
QString fillMarkupGaps(QStringView shape, std::span<const QString> values);

// Shapes parsed once, on the thread that owns the tiles. Bounded: 128
// shapes, after which it starts again; a change of font or of the installed
// fonts starts it again too.
class MarkupShapes {
public:
    MarkupShapes();
    ~MarkupShapes();
    MarkupShapes(const MarkupShapes &) = delete;
    MarkupShapes &operator=(const MarkupShapes &) = delete;

    // The document parseMarkup(fillMarkupGaps(shape, values), font) gives.
    // None when the shape alone cannot tell it: a value with markup, with
    // blanks at its ends or empty, an entity running past its value, a gap
    // the parser would not keep as text or as an anchor's href, a tag whose
    // end a value could move. Values of gaps in text are escaped text
    // (MarkupEscape); values of gaps in an href are plain.
    std::optional<MarkupDocument> document(const QString &shape, std::span<const QString> values, const QFont &font);

private:
    struct Shape;
    std::shared_ptr<const Shape> parsed(const QString &shape, const QFont &font);

    QHash<QString, std::shared_ptr<const Shape>> fShapes;
    QFont fFont;
    int fGeneration = -1;
};
