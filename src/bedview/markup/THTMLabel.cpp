#include "bedview/markup/THTMLabel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

THTMLabel::THTMLabel(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The tiles' labels are black with white text; BODY bgcolor paints over.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  colours.setColor(QPalette::WindowText, Qt::white);
  setPalette(colours);
}

void THTMLabel::setHTMLText(const QString& text) {
  if (text == fText.text()) return;
  fText.setText(text, font());
  updateGeometry();
  update();
}

void THTMLabel::setPictureContainer(const TPictureContainer* pictures) {
  fPictures = pictures;
  updateGeometry();
  update();
}

void THTMLabel::setHint(const QString& hint) {
  fHint = hint;
  applyHint();
}

void THTMLabel::setShowHint(bool show) {
  fShowHint = show;
  applyHint();
}

void THTMLabel::applyHint() { setToolTip(fShowHint ? fHint : QString()); }

int THTMLabel::heightForWidth(int width) const {
  return int(std::ceil(fText.height(width, 0, fPictures)));
}

QSize THTMLabel::sizeHint() const {
  const int width = this->width() > 0 ? this->width() : 200;
  return QSize(width, std::max(heightForWidth(width), fontMetrics().height()));
}

QString THTMLabel::anchorAt(QPoint point) const {
  return fText.anchorAt(QPointF(point), width(), 0, fPictures);
}

void THTMLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  fText.paint(painter, QRectF(rect()), 0, fPictures, palette().color(QPalette::WindowText));
}

void THTMLabel::mousePressEvent(QMouseEvent* event) {
  fPressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
  event->accept();
}

void THTMLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const QString anchor = anchorAt(event->position().toPoint());
  const bool onAnchor = !anchor.isEmpty() && anchor == fPressedAnchor;
  fPressedAnchor.clear();
  if (onAnchor)
    emit anchorClicked(anchor);
  else if (rect().contains(event->position().toPoint()))
    emit clicked();
}

void THTMLabel::mouseMoveEvent(QMouseEvent* event) {
  setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  QWidget::mouseMoveEvent(event);
}

void THTMLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    fText.setFont(font());
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}
