#pragma once

#include "bedview/markup/MarkupDocument.h"
#include "bedview/markup/MarkupLayout.h"
#include "markup/MarkupSamples.h"

#include <QImage>
#include <QString>

#include <ostream>

class TPictureContainer;

// Failure messages show texts, not their bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QColor &color, std::ostream *os)
{
    *os << color.name(QColor::HexArgb).toStdString();
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << list.join(", ").toStdString();
}

namespace markup_test {

using markup_samples::AlarmSample;
using markup_samples::filledAlarmRow;

// The station's default templates, as the configuration ships them.
extern const QString kBedRefreshText;
extern const QString kPumpTile;
extern const QString kMessageErrorText;

struct Rendered {
    MarkupDocument doc;
    MarkupLayout layout;
    QImage image;
};

// Parses, lays out and paints a text into an image of `width` (and of the
// text's own height unless `height` is given) on a magenta canvas, so that
// any pixel the markup does not paint stands out.
Rendered render(const QString &html, int width, const TPictureContainer *pictures, int height = -1);

QFont testFont();

// Fragments of a kind, in layout order.
std::vector<MarkupFragment> fragments(const MarkupLayout &layout, MarkupFragment::Kind kind);
const MarkupFragment *textFragment(const MarkupLayout &layout, const QString &startsWith);

// Counts pixels of `color` (within a small tolerance) inside `rect`.
int countColor(const QImage &image, const QRect &rect, QColor color, int tolerance = 40);

} // namespace markup_test
