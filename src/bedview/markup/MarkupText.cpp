/*
 * Keeps one markup text together with its parsed document and a layout that is built only when
 * first needed, so painting, measuring and anchor lookup all share one layout per width, line
 * height and picture set. Setting a text tries three ways in order: a change of BODY alone, which
 * keeps the document and the layout; then a document made by the caller; then a full parse. Any
 * new document throws the layout away.
 */
#include "bedview/markup/MarkupText.h"

#include "bedview/markup/MarkupPainter.h"

void MarkupText::setText(const QString &text, const QFont &font)
{
    setText(text, font, DocumentMaker());
}

void MarkupText::setText(const QString &text, const QFont &font, const DocumentMaker &parsed)
{
    // The shortcut needs the same font and a text before it to compare with. Only the background
    // is taken from the new text, and fLayout is kept.
    if (font == fFont && !fText.isEmpty()) {
        if (const auto background = bodyOnlyChange(fText, text, font)) {
            fText = text;
            fDoc.background = *background;
            return;
        }
    }
    if (parsed) {
        if (std::optional<MarkupDocument> doc = parsed()) {
            setText(text, font, std::move(*doc));
            return;
        }
    }
    fText = text;
    setFont(font);
}

void MarkupText::setText(const QString &text, const QFont &font, MarkupDocument parsed)
{
    fText = text;
    fFont = font;
    fDoc = std::move(parsed);
    fLayout.reset();
}

void MarkupText::setFont(const QFont &font)
{
    fFont = font;
    fDoc = parseMarkup(fText, font);
    fLayout.reset();
}

const MarkupLayout &MarkupText::layout(qreal width, qreal fixedLineHeight, const TPictureContainer *pictures) const
{
    // The cached layout is rebuilt when any of its three inputs differs from the ones it was made
    // for.
    if (!fLayout || fLayoutWidth != width || fLayoutLineHeight != fixedLineHeight || fLayoutPictures != pictures) {
        fLayout = layoutMarkup(fDoc, MarkupLayoutOptions{width, fixedLineHeight}, pictures);
        fLayoutWidth = width;
        fLayoutLineHeight = fixedLineHeight;
        fLayoutPictures = pictures;
    }
    return *fLayout;
}

void MarkupText::paint(QPainter &painter, const QRectF &area, qreal fixedLineHeight, const TPictureContainer *pictures,
                       const QColor &defaultColor) const
{
    paintMarkup(painter, fDoc, layout(area.width(), fixedLineHeight, pictures), area, pictures, defaultColor);
}

QString MarkupText::anchorAt(QPointF point, qreal width, qreal fixedLineHeight, const TPictureContainer *pictures) const
{
    return layout(width, fixedLineHeight, pictures).anchorAt(fDoc, point);
}
