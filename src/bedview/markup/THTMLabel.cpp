/*
 * Shows one markup text by painting an opaque image of the whole label that is kept between
 * paints. setHTMLText compares the old layout with the new one so that only a changed band is
 * marked stale. image() then redraws just that band, or makes the image again when the size, the
 * pixel ratio or either palette colour differs. A change of font or of pictures drops the image. A
 * press and a release on the same anchor emit anchorClicked; any other left release inside the
 * label emits clicked.
 */
#include "bedview/markup/THTMLabel.h"

#include "bedview/markup/MarkupChange.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

THTMLabel::THTMLabel(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The tiles' labels are black with white text; BODY bgcolor paints over.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // The image covers the label: nothing behind it is painted for it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A text that changes only some of its pieces (a countdown's number) has
// only their band drawn again into the kept image, and repainted; when they
// kept their places, the label's size is what it was and its layout is left
// alone.
void THTMLabel::setHTMLText(const QString &text)
{
    if (text == fText.text())
        return;
    // The old text is copied before the new one is set, so that both documents and both layouts,
    // at the current width, can be compared.
    const MarkupText before = fText;
    fText.setText(text, font());
    const std::optional<MarkupChangedArea> changed = changedMarkupArea(before.document(),
                                                                       before.layout(width(), 0, fPictures),
                                                                       fText.document(),
                                                                       fText.layout(width(), 0, fPictures),
                                                                       height());
    // The geometry is asked for again unless every piece kept its place. Without an image to
    // patch, or with no usable change, the whole label is redrawn.
    if (!changed || !changed->samePlaces)
        updateGeometry();
    if (!changed || fImage.isNull()) {
        dropImage();
        update();
        return;
    }
    // Stale areas gather as their bounding rectangle until the next paint, and image() draws it in
    // one pass.
    fStale |= changed->area;
    update(changed->area);
}

void THTMLabel::setPictureContainer(const TPictureContainer *pictures)
{
    fPictures = pictures;
    dropImage();
    updateGeometry();
    update();
}

void THTMLabel::setHint(const QString &hint)
{
    fHint = hint;
    applyHint();
}

void THTMLabel::setShowHint(bool show)
{
    fShowHint = show;
    applyHint();
}

void THTMLabel::applyHint()
{
    setToolTip(fShowHint ? fHint : QString());
}

int THTMLabel::heightForWidth(int width) const
{
    return int(std::ceil(fText.height(width, 0, fPictures)));
}

QSize THTMLabel::sizeHint() const
{
    // Before the label has a width, 200 is assumed. The height is at least one line of the font,
    // so an empty text still takes a line.
    const int width = this->width() > 0 ? this->width() : 200;
    return QSize(width, std::max(heightForWidth(width), fontMetrics().height()));
}

QString THTMLabel::anchorAt(QPoint point) const
{
    return fText.anchorAt(QPointF(point), width(), 0, fPictures);
}

void THTMLabel::dropImage()
{
    fImage = QImage();
    fStale = QRect();
}

const QImage &THTMLabel::image()
{
    const QColor base = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    const qreal ratio = devicePixelRatioF();
    // The kept image is used only when its logical size, its pixel ratio and both colours all
    // match.
    if (!fImage.isNull() && fImage.deviceIndependentSize().toSize() == size() && fImage.devicePixelRatio() == ratio &&
        fImageBase == base && fImageText == text) {
        if (!fStale.isEmpty())
            draw(fStale);
        return fImage;
    }
    // Opaque, at the screen's resolution: drawn as the label would draw itself.
    fImage = QImage(size() * ratio, QImage::Format_RGB32);
    fImage.setDevicePixelRatio(ratio);
    // logicalDpi is per inch, and dividing by 0.0254 gives dots per metre: 96 dpi gives
    // qRound(3779.5), which is 3780.
    fImage.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    fImage.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    fImageBase = base;
    fImageText = text;
    draw(rect());
    return fImage;
}

void THTMLabel::draw(const QRect &area)
{
    QPainter painter(&fImage);
    // The text is painted over the whole rect, but the clip confines the change to the area, so
    // pixels outside it keep what was drawn before.
    painter.setClipRect(area);
    painter.fillRect(area, fImageBase);
    fText.paint(painter, QRectF(rect()), 0, fPictures, fImageText);
    fStale = QRect();
    ++fRendered;
}

void THTMLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image());
}

void THTMLabel::mousePressEvent(QMouseEvent *event)
{
    fPressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    event->accept();
}

void THTMLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QString anchor = anchorAt(event->position().toPoint());
    // The anchor under the release must equal the one under the press. A release on another
    // anchor, or off any anchor, still inside the label counts as a plain click.
    const bool onAnchor = !anchor.isEmpty() && anchor == fPressedAnchor;
    fPressedAnchor.clear();
    if (onAnchor)
        Q_EMIT anchorClicked(anchor);
    else if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void THTMLabel::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void THTMLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        fText.setFont(font());
        dropImage();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
