#include "bedview/markup/CachedScrollBar.h"

#include <QPainter>

#include <array>

namespace {

bool SameFrame(const QStyleOptionSlider& a, const QStyleOptionSlider& b) {
  return a.rect == b.rect && a.orientation == b.orientation && a.upsideDown == b.upsideDown && a.state == b.state &&
         a.direction == b.direction && a.palette.cacheKey() == b.palette.cacheKey() &&
         a.palette.brush(QPalette::Window) == b.palette.brush(QPalette::Window);
}

// Where the bar stands at an end, its arrow there is drawn differently.
bool SameEnds(const QStyleOptionSlider& a, const QStyleOptionSlider& b) {
  const auto ends = [](const QStyleOptionSlider& o) {
    return std::array{o.sliderValue == o.minimum, o.sliderValue == o.maximum, o.sliderPosition == o.minimum,
                      o.sliderPosition == o.maximum, o.minimum == o.maximum};
  };
  return ends(a) == ends(b);
}

}  // namespace

// Rows of different heights change the range with nearly every alarm while
// the handle stays where it was: the picture is kept while the handle's place
// and the ends are the same.
bool TCachedScrollBar::SameLook(const QStyleOptionSlider& option, const QRect& handle) const {
  return SameFrame(option, fDrawn) && SameEnds(option, fDrawn) && handle == fDrawnHandle;
}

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
  const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  if (fImage.isNull() || fImage.devicePixelRatio() != ratio || !SameLook(option, handle)) {
    // Opaque, on the background the bar stands on (its palette's, as the
    // lists' are black all through): edges blend as they would on screen.
    fImage = QImage(size() * ratio, QImage::Format_RGB32);
    fImage.setDevicePixelRatio(ratio);
    QPainter painter(&fImage);
    painter.fillRect(QRect(QPoint(0, 0), size()), palette().brush(backgroundRole()));
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    fDrawn = option;
    fDrawnHandle = handle;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, fImage);
}
