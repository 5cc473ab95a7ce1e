#include "bedview/markup/THTMListBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

THTMListBox::THTMListBox(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
}

THTMListBox::~THTMListBox() = default;

QString THTMListBox::itemText(int row) const { return validRow(row) ? fRows[std::size_t(row)].text.text() : QString(); }

QStringList THTMListBox::items() const {
  QStringList out;
  out.reserve(count());
  for (const Row& row : fRows) out.append(row.text.text());
  return out;
}

int THTMListBox::sortedPosition(const QString& html) const {
  const auto it = std::upper_bound(fRows.begin(), fRows.end(), html, [](const QString& text, const Row& row) {
    return text.compare(row.text.text(), Qt::CaseInsensitive) < 0;
  });
  return int(it - fRows.begin());
}

int THTMListBox::insertRow(int row, const QString& html, std::unique_ptr<ItemObject> object) {
  if (fSorted)
    row = sortedPosition(html);
  else if (row < 0 || row > count())
    row = count();
  Row entry{MarkupText(html, font()), std::move(object)};
  fRows.insert(fRows.begin() + row, std::move(entry));
  if (fItemIndex >= row) ++fItemIndex;
  contentChanged();
  return row;
}

void THTMListBox::setItemText(int row, const QString& html) {
  if (!validRow(row) || fRows[std::size_t(row)].text.text() == html) return;
  if (fSorted) {
    // Keep the order: move the row, with its object and selection, to its new place.
    Row moved = std::move(fRows[std::size_t(row)]);
    const bool selected = fItemIndex == row;
    fRows.erase(fRows.begin() + row);
    if (fItemIndex > row) --fItemIndex;
    moved.text.setText(html, font());
    const int target = sortedPosition(html);
    fRows.insert(fRows.begin() + target, std::move(moved));
    if (selected)
      fItemIndex = target;
    else if (fItemIndex >= target)
      ++fItemIndex;
  } else {
    fRows[std::size_t(row)].text.setText(html, font());
  }
  contentChanged();
}

void THTMListBox::removeItem(int row) {
  if (!validRow(row)) return;
  fRows.erase(fRows.begin() + row);
  if (fItemIndex == row)
    fItemIndex = -1;
  else if (fItemIndex > row)
    --fItemIndex;
  contentChanged();
}

void THTMListBox::clear() {
  fRows.clear();
  fItemIndex = -1;
  contentChanged();
}

THTMListBox::ItemObject* THTMListBox::holder(int row) const {
  return validRow(row) ? fRows[std::size_t(row)].object.get() : nullptr;
}

void THTMListBox::replaceHolder(int row, std::unique_ptr<ItemObject> object) {
  if (validRow(row)) fRows[std::size_t(row)].object = std::move(object);
}

void THTMListBox::setItemHeight(int height) {
  fItemHeight = std::max(0, height);
  contentChanged();
}

void THTMListBox::setSorted(bool sorted) {
  fSorted = sorted;
  if (!sorted) return;
  std::stable_sort(fRows.begin(), fRows.end(), [](const Row& a, const Row& b) {
    return a.text.text().compare(b.text.text(), Qt::CaseInsensitive) < 0;
  });
  fItemIndex = -1;
  contentChanged();
}

void THTMListBox::setItemIndex(int row) {
  const int next = validRow(row) ? row : -1;
  if (next == fItemIndex) return;
  fItemIndex = next;
  if (fUpdateDepth == 0) viewport()->update();
}

void THTMListBox::BeginUpdate() {
  if (fUpdateDepth++ == 0) viewport()->setUpdatesEnabled(false);
}

void THTMListBox::EndUpdate() {
  if (fUpdateDepth == 0) return;
  if (--fUpdateDepth == 0) {
    viewport()->setUpdatesEnabled(true);
    contentChanged();
  }
}

void THTMListBox::setPictureContainer(const TPictureContainer* pictures) {
  fPictures = pictures;
  contentChanged();
}

void THTMListBox::contentChanged() {
  fGeometryDirty = true;
  if (fUpdateDepth > 0) return;
  updateScrollBar();
  viewport()->update();
}

int THTMListBox::contentWidth() const { return std::max(1, viewport()->width()); }

int THTMListBox::rowHeight(const Row& row) const {
  if (fItemHeight > 0) return fItemHeight;
  const int height = int(std::ceil(row.text.height(contentWidth(), 0, fPictures)));
  return height > 0 ? height : fontMetrics().height();
}

void THTMListBox::ensureGeometry() const {
  if (!fGeometryDirty) return;
  fTops.resize(fRows.size() + 1);
  int top = 0;
  for (std::size_t i = 0; i < fRows.size(); ++i) {
    fTops[i] = top;
    top += rowHeight(fRows[i]);
  }
  fTops[fRows.size()] = top;
  fGeometryDirty = false;
}

void THTMListBox::updateScrollBar() {
  ensureGeometry();
  QScrollBar* bar = verticalScrollBar();
  const int page = viewport()->height();
  bar->setRange(0, std::max(0, fTops.back() - page));
  bar->setPageStep(page);
  bar->setSingleStep(std::max(1, fItemHeight > 0 ? fItemHeight : fontMetrics().height()));
}

int THTMListBox::scrollOffset() const { return verticalScrollBar()->value(); }

QRect THTMListBox::itemRect(int row) const {
  if (!validRow(row)) return {};
  ensureGeometry();
  const std::size_t i = std::size_t(row);
  return QRect(0, fTops[i] - scrollOffset(), contentWidth(), fTops[i + 1] - fTops[i]);
}

int THTMListBox::itemAt(QPoint viewportPoint) const {
  ensureGeometry();
  const int y = viewportPoint.y() + scrollOffset();
  if (viewportPoint.x() < 0 || viewportPoint.x() >= contentWidth() || y < 0 || y >= fTops.back()) return -1;
  const auto it = std::upper_bound(fTops.begin(), fTops.end() - 1, y);
  return int(it - fTops.begin()) - 1;
}

QString THTMListBox::anchorAt(QPoint viewportPoint) const {
  const int row = itemAt(viewportPoint);
  if (row < 0) return {};
  const QRect rect = itemRect(row);
  return fRows[std::size_t(row)].text.anchorAt(QPointF(viewportPoint - rect.topLeft()), rect.width(), 0, fPictures);
}

void THTMListBox::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  ensureGeometry();
  const QColor text = palette().color(QPalette::Text);
  const int offset = scrollOffset();
  const int bottom = viewport()->height();
  auto first = std::upper_bound(fTops.begin(), fTops.end() - 1, offset);
  for (std::size_t i = std::size_t(std::max<std::ptrdiff_t>(0, first - fTops.begin() - 1)); i < fRows.size(); ++i) {
    const QRect rect(0, fTops[i] - offset, contentWidth(), fTops[i + 1] - fTops[i]);
    if (rect.top() >= bottom) break;
    fRows[i].text.paint(painter, QRectF(rect), 0, fPictures, text);
    if (int(i) == fItemIndex) {
      // A frame, so the row keeps its own (severity) background.
      painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    }
  }
}

void THTMListBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  fGeometryDirty = true;
  if (fUpdateDepth == 0) updateScrollBar();
}

void THTMListBox::scrollContentsBy(int, int) { viewport()->update(); }

void THTMListBox::mousePressEvent(QMouseEvent* event) {
  fPressedRow = -1;
  fPressedAnchor.clear();
  if (event->button() == Qt::LeftButton) {
    const QPoint point = event->position().toPoint();
    fPressedRow = itemAt(point);
    fPressedAnchor = anchorAt(point);
    if (fPressedRow >= 0) setItemIndex(fPressedRow);
  }
  event->accept();
}

void THTMListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  const QPoint point = event->position().toPoint();
  const int row = itemAt(point);
  const QString anchor = anchorAt(point);
  const int pressedRow = fPressedRow;
  const QString pressedAnchor = fPressedAnchor;
  fPressedRow = -1;
  fPressedAnchor.clear();
  if (row < 0 || row != pressedRow) return;
  if (!anchor.isEmpty() && anchor == pressedAnchor)
    emit anchorClicked(row, anchor);
  else
    emit itemClicked(row);
}

void THTMListBox::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  QAbstractScrollArea::mouseMoveEvent(event);
}

void THTMListBox::keyPressEvent(QKeyEvent* event) {
  if (count() > 0 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    const int step = event->key() == Qt::Key_Up ? -1 : 1;
    const int row = std::clamp(fItemIndex < 0 ? 0 : fItemIndex + step, 0, count() - 1);
    setItemIndex(row);
    const QRect rect = itemRect(row);
    if (rect.top() < 0) verticalScrollBar()->setValue(scrollOffset() + rect.top());
    if (rect.bottom() > viewport()->height())
      verticalScrollBar()->setValue(scrollOffset() + rect.bottom() - viewport()->height());
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void THTMListBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    for (Row& row : fRows) row.text.setFont(font());
    contentChanged();
  }
  QAbstractScrollArea::changeEvent(event);
}
