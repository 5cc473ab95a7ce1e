#include "bedview/markup/MarkupPainter.h"

#include "bedview/markup/MarkupMeasures.h"
#include "bedview/markup/PictureContainer.h"

#include <QPainter>

#include <algorithm>

// A glyph may reach past its box (overhangs, accents) by less than the
// font's height; a picture never leaves its box, nor a rule its line.
bool markupFragmentMayShow(const MarkupFragment &f, const QRectF &visible)
{
    const qreal margin = f.kind == MarkupFragment::Kind::Text ? std::max<qreal>(f.rect.height(), 1) : 1;
    return f.rect.adjusted(-margin, -margin, margin, margin).intersects(visible);
}

namespace {

// Text that draws the same from kept glyphs as from QPainter::drawText: one
// line of Latin script (left to right whether the painter's direction is
// that or automatic), without the lines drawText adds (underline, strike),
// by a painter that only moves and does not lay out right to left.
bool drawnFromKeptGlyphs(const QPainter &painter, const QFont &font, const QString &text)
{
    if (font.underline() || font.strikeOut() || font.overline() || painter.layoutDirection() == Qt::RightToLeft ||
        painter.worldTransform().type() > QTransform::TxTranslate)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x250; });
}

} // namespace

void drawMarkupText(QPainter &painter, const QFont &font, QPointF baseline, const QString &text)
{
    const QList<QGlyphRun> *runs = drawnFromKeptGlyphs(painter, font, text) ? markupShapedText(font, text) : nullptr;
    if (!runs)
        return painter.drawText(baseline, text);
    for (const QGlyphRun &run : *runs)
        painter.drawGlyphRun(baseline, run);
}

void paintMarkup(QPainter &painter, const MarkupDocument &doc, const MarkupLayout &layout, const QRectF &area,
                 const TPictureContainer *pictures, const QColor &defaultColor)
{
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    if (doc.background)
        painter.fillRect(area, *doc.background);
    painter.translate(area.topLeft());
    // A row cut by the view is drawn only where it shows: pieces wholly
    // outside the clip would touch no pixel.
    const QRectF visible = painter.clipBoundingRect();
    int currentStyle = -1;
    // Styles often differ in colour alone: the painter's font is set again
    // only when it changes, which costs resolving it each time.
    const QFont *currentFont = nullptr;
    for (const MarkupFragment &f : layout.fragments) {
        if (f.rect.top() > area.height())
            continue; // below the visible area
        if (!visible.contains(f.rect) && !markupFragmentMayShow(f, visible))
            continue;
        switch (f.kind) {
        case MarkupFragment::Kind::Text: {
            const MarkupStyle &style = doc.styles[std::size_t(f.style)];
            if (f.style != currentStyle) {
                if (!currentFont || !(style.font == *currentFont) ||
                    style.font.resolveMask() != currentFont->resolveMask())
                    painter.setFont(style.font);
                painter.setPen(style.color.isValid() ? style.color : defaultColor);
                currentStyle = f.style;
                currentFont = &style.font;
            }
            drawMarkupText(painter, style.font, QPointF(f.rect.left(), f.baseline), f.text);
            break;
        }
        case MarkupFragment::Kind::Image:
            if (pictures)
                pictures->draw(painter, f.text, f.rect);
            break;
        case MarkupFragment::Kind::Rule:
            painter.fillRect(f.rect, f.color);
            break;
        }
    }
    painter.restore();
}
