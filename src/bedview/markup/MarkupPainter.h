#pragma once

#include "bedview/markup/MarkupLayout.h"

#include <QColor>
#include <QRectF>

class QFont;
class QPainter;
class QPointF;
class QString;
class TPictureContainer;

// Paints a laid-out markup text into `area`: the BODY background over the
// whole area, then text, pictures and rules, clipped to the area. Text without
// a colour of its own takes `defaultColor`.
void paintMarkup(QPainter &painter, const MarkupDocument &doc, const MarkupLayout &layout, const QRectF &area,
                 const TPictureContainer *pictures, const QColor &defaultColor);

// Whether a piece drawn by paintMarkup could touch a pixel of `visible` (in
// the text's coordinates); false only when it surely cannot.
bool markupFragmentMayShow(const MarkupFragment &f, const QRectF &visible);

// Draws one line of text in `font` (the painter's font) exactly as
// QPainter::drawText does, from glyphs kept per thread where that is the same.
void drawMarkupText(QPainter &painter, const QFont &font, QPointF baseline, const QString &text);
