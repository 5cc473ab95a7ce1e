/*
 * Shared helpers for the markup tests. They provide the station's default templates, a fixed test
 * font, and render, which runs parse, layout and paint in that order and keeps all three results.
 * They also filter layout fragments and count pixels of a colour in a painted area.
 */
#include "markup_fixtures.h"

#include "bedview/markup/MarkupPainter.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace markup_test {

// The %…% placeholders are left unfilled, so the tests see them as literal text.
const QString kBedRefreshText = QStringLiteral(
    "<BODY bgcolor=\"%BGSEVERITY%\"><IMG src=\"%SEVERITY%\" align=\"middle\"[width=\"30\"][height=\"30\"]></BODY>");
const QString kPumpTile = QStringLiteral(
    "<BODY bgcolor=\"clBlack\"><p align=\"left\"><FONT size=\"20\" color=\"%PRIORITYCOLOR%\">%BEDNAME%</FONT></p>"
    "<p align=\"left\"><FONT size=\"14\" color=\"clwhite\"><B>%DRUGNAME%</B></FONT></p></BODY><p align=\"left\">"
    "<FONT size=\"12\" color=\"clwhite\">Pump: %PUMPNUMBER% Empty: %TIMEREMAING% (min)</FONT></p>");
const QString kMessageErrorText = QStringLiteral(
    "<BODY bgcolor=\"clRed\"><FONT color=\"clwhite\" size=\"16\"><B>%TITLE%</B></FONT><FONT color=\"clwhite\" "
    "size=\"14\">  %DETAIL%</FONT></BODY>");
QFont testFont()
{
    // A named family at a fixed pixel size keeps measured widths independent of the platform's
    // default font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

Rendered render(const QString &html, int width, const TPictureContainer *pictures, int height)
{
    Rendered out;
    out.doc = parseMarkup(html, testFont());
    out.layout = layoutMarkup(out.doc, MarkupLayoutOptions{qreal(width), 0}, pictures);
    // Without a given height, the layout's height is rounded up and never below 1. For example,
    // 37.2 gives 38.
    const int h = height > 0 ? height : std::max(1, int(std::ceil(out.layout.height)));
    out.image = QImage(width, h, QImage::Format_ARGB32_Premultiplied);
    // Magenta shows through wherever the markup paints nothing.
    out.image.fill(Qt::magenta);
    QPainter painter(&out.image);
    paintMarkup(painter, out.doc, out.layout, QRectF(0, 0, width, h), pictures, Qt::white);
    return out;
}

std::vector<MarkupFragment> fragments(const MarkupLayout &layout, MarkupFragment::Kind kind)
{
    std::vector<MarkupFragment> out;
    for (const MarkupFragment &f : layout.fragments)
        if (f.kind == kind)
            out.push_back(f);
    return out;
}

// Returns the first text fragment whose text starts as given, or nullptr. The pointer is into
// layout and lives only as long as it.
const MarkupFragment *textFragment(const MarkupLayout &layout, const QString &startsWith)
{
    for (const MarkupFragment &f : layout.fragments)
        if (f.kind == MarkupFragment::Kind::Text && f.text.startsWith(startsWith))
            return &f;
    return nullptr;
}

int countColor(const QImage &image, const QRect &rect, QColor color, int tolerance)
{
    int count = 0;
    // Only the part of rect inside the image is scanned, so a rect running off the edge is safe.
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each of red, green and blue must be within tolerance on its own. Alpha is not
            // compared.
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    return count;
}

} // namespace markup_test
