#include "bedview/markup/MarkupPainter.h"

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
    for (const MarkupFragment &f : layout.fragments) {
        if (f.rect.top() > area.height())
            continue; // below the visible area
        if (!visible.contains(f.rect) && !markupFragmentMayShow(f, visible))
            continue;
        switch (f.kind) {
        case MarkupFragment::Kind::Text: {
            const MarkupStyle &style = doc.styles[std::size_t(f.style)];
            if (f.style != currentStyle) {
                painter.setFont(style.font);
                painter.setPen(style.color.isValid() ? style.color : defaultColor);
                currentStyle = f.style;
            }
            painter.drawText(QPointF(f.rect.left(), f.baseline), f.text);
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
