#pragma once

#include "bedview/markup/MarkupDocument.h"
#include "bedview/markup/MarkupLayout.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class TPictureContainer;

// One markup text as the widgets keep it: parsed when set, laid out again
// only when the width (or the picture set) changes. A new text that changes
// only the opening BODY tag keeps the parse and the layout.
class MarkupText {
public:
    MarkupText() = default;
    MarkupText(const QString &text, const QFont &font) { setText(text, font); }

    void setText(const QString &text, const QFont &font);
    // `parsed` is what parseMarkup(text, font) gives, made another way (MarkupShapes).
    void setText(const QString &text, const QFont &font, MarkupDocument parsed);
    // Makes that document only when the text needs one: not for a change of
    // the BODY tag alone. None from it: the text is parsed.
    using DocumentMaker = std::function<std::optional<MarkupDocument>()>;
    void setText(const QString &text, const QFont &font, const DocumentMaker &parsed);
    void setFont(const QFont &font);
    const QString &text() const { return fText; }
    const MarkupDocument &document() const { return fDoc; }

    const MarkupLayout &layout(qreal width, qreal fixedLineHeight, const TPictureContainer *pictures) const;
    qreal height(qreal width, qreal fixedLineHeight, const TPictureContainer *pictures) const
    {
        return layout(width, fixedLineHeight, pictures).height;
    }

    // Paints at `area`, laid out for the area's width.
    void paint(QPainter &painter, const QRectF &area, qreal fixedLineHeight, const TPictureContainer *pictures,
               const QColor &defaultColor) const;

    // The anchor text at a point relative to the text's top left, for a given width.
    QString anchorAt(QPointF point, qreal width, qreal fixedLineHeight, const TPictureContainer *pictures) const;

private:
    QString fText;
    QFont fFont;
    MarkupDocument fDoc;
    mutable std::optional<MarkupLayout> fLayout;
    mutable qreal fLayoutWidth = -1;
    mutable qreal fLayoutLineHeight = -1;
    mutable const TPictureContainer *fLayoutPictures = nullptr;
};
