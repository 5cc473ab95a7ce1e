#include "bedview/markup/CachedScrollBar.h"

#include <QPainter>

namespace {

bool SameLook(const QStyleOptionSlider& a, const QStyleOptionSlider& b) {
  return a.rect == b.rect && a.minimum == b.minimum && a.maximum == b.maximum &&
         a.sliderPosition == b.sliderPosition && a.sliderValue == b.sliderValue && a.pageStep == b.pageStep &&
         a.singleStep == b.singleStep && a.orientation == b.orientation && a.upsideDown == b.upsideDown &&
         a.state == b.state && a.direction == b.direction && a.palette.cacheKey() == b.palette.cacheKey() &&
         a.palette.brush(QPalette::Window) == b.palette.brush(QPalette::Window);
}

}  // namespace

void TCachedScrollBar::paintEvent(QPaintEvent* event) {
  if (underMouse() || isSliderDown()) {
    fImage = QImage();
    return QScrollBar::paintEvent(event);
  }
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  option.activeSubControls = QStyle::SC_None;
  const qreal ratio = devicePixelRatioF();
  if (fImage.isNull() || fImage.devicePixelRatio() != ratio || !SameLook(option, fDrawn)) {
    // Opaque, on the background the bar stands on (its palette's, as the
    // lists' are black all through): edges blend as they would on screen.
    fImage = QImage(size() * ratio, QImage::Format_RGB32);
    fImage.setDevicePixelRatio(ratio);
    QPainter painter(&fImage);
    painter.fillRect(QRect(QPoint(0, 0), size()), palette().brush(backgroundRole()));
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    fDrawn = option;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, fImage);
}
