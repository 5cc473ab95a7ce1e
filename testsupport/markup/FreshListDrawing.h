#pragma once
// A list's viewport as drawing every row afresh from its text would show it,
// without the list's kept images: what its own painting must equal.

#include "bedview/markup/MarkupText.h"
#include "bedview/markup/THTMListBox.h"

#include <QImage>
#include <QPainter>

namespace markup_samples {

inline QImage FreshListDrawing(const THTMListBox &aList, QImage::Format aFormat)
{
    QImage image(aList.viewport()->size() * aList.devicePixelRatio(), aFormat);
    image.setDevicePixelRatio(aList.devicePixelRatio());
    image.fill(aList.palette().color(QPalette::Base));
    QPainter painter(&image);
    for (int i = 0; i < aList.count(); ++i)
        MarkupText(aList.itemText(i), aList.font())
            .paint(
                painter, QRectF(aList.itemRect(i)), 0, aList.PictureContainer(), aList.palette().color(QPalette::Text));
    return image;
}

} // namespace markup_samples
