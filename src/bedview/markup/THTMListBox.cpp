#include "bedview/markup/THTMListBox.h"

#include "bedview/markup/CachedScrollBar.h"
#include "bedview/markup/MarkupChange.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Opaque: a row paints every pixel of its place.
constexpr QImage::Format kRowImageFormat = QImage::Format_RGB32;

} // namespace

THTMListBox::THTMListBox(QWidget *parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBar(new TCachedScrollBar(Qt::Vertical, this));
    // Qt lays the scroll area out again (queued) after every change of the
    // bar's range, which a new row makes; updateScrollBar asks for it only when
    // the bar comes or goes, the one case where the layout changes.
    fOwnBarLayout =
        disconnect(verticalScrollBar(), SIGNAL(rangeChanged(int, int)), this, SLOT(_q_showOrHideScrollBars()));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Every pixel is painted (rows as opaque images, the rest filled): nothing
    // behind the viewport is painted again for a change in it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The station's lists are black with white text.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    fClock.start();
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { fSeen.clear(); });
}

THTMListBox::~THTMListBox() = default;

QString THTMListBox::itemText(int row) const
{
    return validRow(row) ? fRows[std::size_t(row)].text.text() : QString();
}

QStringList THTMListBox::items() const
{
    QStringList out;
    out.reserve(count());
    for (const Row &row : fRows)
        out.append(row.text.text());
    return out;
}

int THTMListBox::sortedPosition(const QString &html) const
{
    const auto it = std::upper_bound(fRows.begin(), fRows.end(), html, [](const QString &text, const Row &row) {
        return text.compare(row.text.text(), Qt::CaseInsensitive) < 0;
    });
    return int(it - fRows.begin());
}

int THTMListBox::insertRow(int row, const QString &html, std::unique_ptr<ItemObject> object)
{
    if (fSorted)
        row = sortedPosition(html);
    else if (row < 0 || row > count())
        row = count();
    Row entry;
    entry.text = MarkupText(html, font());
    entry.object = std::move(object);
    entry.id = fNextRowId++;
    fRows.insert(fRows.begin() + row, std::move(entry));
    if (fItemIndex >= row)
        ++fItemIndex;
    rowsMoved();
    return row;
}

void THTMListBox::setItemText(int row, const QString &html)
{
    setItemText(row, html, MarkupText::DocumentMaker());
}

void THTMListBox::setRowText(MarkupText &text, const QString &html, const MarkupText::DocumentMaker &parsed) const
{
    text.setText(html, font(), parsed);
}

void THTMListBox::setItemText(int row, const QString &html, const MarkupText::DocumentMaker &parsed)
{
    if (!validRow(row) || fRows[std::size_t(row)].text.text() == html)
        return;
    if (fSorted) {
        // Keep the order: move the row, with its object and selection, to its new place.
        Row moved = std::move(fRows[std::size_t(row)]);
        const bool selected = fItemIndex == row;
        fRows.erase(fRows.begin() + row);
        if (fItemIndex > row)
            --fItemIndex;
        setRowText(moved.text, html, parsed);
        const int target = sortedPosition(html);
        fRows.insert(fRows.begin() + target, std::move(moved));
        if (selected)
            fItemIndex = target;
        else if (fItemIndex >= target)
            ++fItemIndex;
        contentChanged();
    } else {
        Row &changed = fRows[std::size_t(row)];
        // A row with nothing drawn to keep (out of view, or painted straight
        // onto the window) takes its new text in place: keeping the one before
        // would cost a copy of its parse and layout for no image.
        if (changed.picture.image.isNull() && changed.previous.picture.image.isNull() &&
            changed.previous.text.text() != html) {
            setRowText(changed.text, html, parsed);
            rowChanged(changed.id);
            return;
        }
        std::optional<MarkupText> made; // the new text, once made
        // A change of background alone (a stripe) keeps the words and layout
        // of the text shown.
        const bool restriped =
            !changed.text.text().isEmpty() && bodyOnlyChange(changed.text.text(), html, font()).has_value();
        // Some pieces changed in place (a countdown's number): only their
        // band is drawn again on the picture shown.
        if (!changed.picture.image.isNull() && html != changed.previous.text.text() && !restriped) {
            made.emplace();
            setRowText(*made, html, parsed);
            if (const std::optional<QRect> part = redrawChangedPart(changed, *made)) {
                if (!part->isEmpty())
                    rowChanged(changed.id, *part);
                return;
            }
        }
        // A row often goes back to its text before (striped rows swap their
        // background each time one comes in above): that one is kept, parsed,
        // laid out and drawn.
        std::swap(changed.text, changed.previous.text);
        std::swap(changed.picture, changed.previous.picture);
        if (changed.text.text() != html) {
            const bool nothingBefore = changed.text.text().isEmpty() && !changed.previous.text.text().isEmpty();
            if (!made && (restriped || nothingBefore)) {
                made = changed.previous.text;
                made->setText(html, font());
            }
            if (!made) {
                made = changed.text;
                setRowText(*made, html, parsed);
            }
            // The picture of the text before needs only what changed since
            // (its countdown) drawn again.
            if (!redrawChangedPart(changed, *made)) {
                changed.text = std::move(*made);
                recycle(changed.picture.image);
            }
        }
        rowChanged(changed.id);
    }
}

// The row's picture, of its text, when `after` differs from that text only
// in some pieces in place: after becomes the row's text, and only those
// pieces' band is to be drawn again. Nothing when the whole row is to be
// drawn.
std::optional<QRect> THTMListBox::redrawChangedPart(Row &row, MarkupText &after)
{
    const QImage &image = row.picture.image;
    if (image.isNull() || row.text.text().isEmpty())
        return std::nullopt;
    const QSize size = image.deviceIndependentSize().toSize();
    const std::optional<MarkupChangedArea> part = changedMarkupArea(row.text.document(),
                                                                    row.text.layout(size.width(), 0, fPictures),
                                                                    after.document(),
                                                                    after.layout(size.width(), 0, fPictures),
                                                                    size.height());
    if (!part)
        return std::nullopt;
    row.text = std::move(after);
    row.picture.stale |= part->area;
    return part->area;
}

void THTMListBox::removeItem(int row)
{
    if (!validRow(row))
        return;
    recycle(fRows[std::size_t(row)].picture.image);
    recycle(fRows[std::size_t(row)].previous.picture.image);
    fRows.erase(fRows.begin() + row);
    if (fItemIndex == row)
        fItemIndex = -1;
    else if (fItemIndex > row)
        --fItemIndex;
    rowsMoved();
}

void THTMListBox::clear()
{
    fRows.clear();
    fItemIndex = -1;
    verticalScrollBar()->setValue(0); // a refill starts at the top
    rowsMoved();
}

int THTMListBox::indexOf(std::uint64_t id) const
{
    const auto it = std::find_if(fRows.begin(), fRows.end(), [id](const Row &row) { return row.id == id; });
    return it == fRows.end() ? -1 : int(it - fRows.begin());
}

THTMListBox::ItemObject *THTMListBox::holder(int row) const
{
    return validRow(row) ? fRows[std::size_t(row)].object.get() : nullptr;
}

// A row given another object stands for something else now: a press on it
// before the change is not reported on it after.
void THTMListBox::replaceHolder(int row, std::unique_ptr<ItemObject> object)
{
    if (!validRow(row))
        return;
    fRows[std::size_t(row)].object = std::move(object);
    fRows[std::size_t(row)].id = fNextRowId++;
}

void THTMListBox::setItemHeight(int height)
{
    fItemHeight = std::max(0, height);
    contentChanged();
}

void THTMListBox::setSorted(bool sorted)
{
    fSorted = sorted;
    if (!sorted)
        return;
    std::stable_sort(fRows.begin(), fRows.end(), [](const Row &a, const Row &b) {
        return a.text.text().compare(b.text.text(), Qt::CaseInsensitive) < 0;
    });
    fItemIndex = -1;
    contentChanged();
}

void THTMListBox::setItemIndex(int row)
{
    const int next = validRow(row) ? row : -1;
    if (next == fItemIndex)
        return;
    fItemIndex = next;
    if (fUpdateDepth == 0)
        viewport()->update();
}

// Nothing is painted before the event loop runs again, so suspending our
// own updates is enough: disabling the viewport's would repaint it whole.
void THTMListBox::BeginUpdate()
{
    ++fUpdateDepth;
}

void THTMListBox::EndUpdate()
{
    if (fUpdateDepth == 0)
        return;
    if (--fUpdateDepth == 0)
        showChanges();
}

void THTMListBox::setPictureContainer(const TPictureContainer *pictures)
{
    fPictures = pictures;
    dropImages();
    contentChanged();
}

void THTMListBox::dropImages()
{
    for (Row &row : fRows)
        row.dropImages();
}

// Every row may look different (font, pictures, heights, order): the whole
// viewport is repainted.
void THTMListBox::contentChanged()
{
    fGeometryDirty = true;
    fMoved = true;
    if (fUpdateDepth == 0)
        showChanges();
}

// Rows came or went: what moved is repainted (from the rows' images, which
// stay valid).
void THTMListBox::rowsMoved()
{
    fGeometryDirty = true;
    if (fUpdateDepth == 0)
        showChanges();
}

// A row's text changed: only that row is repainted, and the rows below when
// its height changed and moved them.
void THTMListBox::rowChanged(std::uint64_t id, QRect area)
{
    fGeometryDirty = true;
    fChangedRows.emplace_back(id, area);
    if (fUpdateDepth == 0)
        showChanges();
}

std::vector<THTMListBox::SeenRow> THTMListBox::places() const
{
    ensureGeometry();
    std::vector<SeenRow> out(fRows.size());
    for (std::size_t i = 0; i < fRows.size(); ++i)
        out[i] = {fRows[i].id, fTops[i], fTops[i + 1]};
    return out;
}

// The damage is what changed place since last shown: from the first row
// that moved, came or went down to the bottom, and each changed row.
void THTMListBox::showChanges()
{
    updateScrollBar();
    std::vector<SeenRow> now = places();
    const int offset = scrollOffset();
    fShiftSincePaint += firstRowShift(fShownPlaces, now);
    if (fMoved || offset != fShownOffset) {
        viewport()->update();
    } else {
        const auto [firstNew, firstOld] =
            std::mismatch(now.begin(), now.end(), fShownPlaces.begin(), fShownPlaces.end());
        int movedTop = std::numeric_limits<int>::max();
        if (firstNew != now.end())
            movedTop = firstNew->top;
        if (firstOld != fShownPlaces.end())
            movedTop = std::min(movedTop, firstOld->top);
        const int rowsBottom =
            std::max(now.empty() ? 0 : now.back().bottom, fShownPlaces.empty() ? 0 : fShownPlaces.back().bottom);
        if (movedTop < rowsBottom)
            viewport()->update(QRect(0, movedTop - offset, viewport()->width(), rowsBottom - movedTop));
        for (const auto &[id, area] : fChangedRows)
            if (const int row = indexOf(id); row >= 0) {
                const QRect rect = itemRect(row);
                viewport()->update(area.isEmpty() ? rect : area.translated(rect.topLeft()) & rect);
            }
    }
    fShownPlaces = std::move(now);
    fShownOffset = offset;
    fMoved = false;
    fChangedRows.clear();
}

int THTMListBox::firstRowShift(const std::vector<SeenRow> &before, const std::vector<SeenRow> &now)
{
    if (before.empty())
        return 0;
    const auto stayed =
        std::find_if(now.begin(), now.end(), [&](const SeenRow &row) { return row.id == before.front().id; });
    return stayed == now.end() ? 0 : stayed->top - before.front().top;
}

int THTMListBox::contentWidth() const
{
    return std::max(1, viewport()->width());
}

int THTMListBox::rowHeight(const Row &row) const
{
    const int height = int(std::ceil(row.text.height(contentWidth(), 0, fPictures)));
    if (fItemHeight > 0)
        return std::max(fItemHeight, height);
    return height > 0 ? height : fontMetrics().height();
}

void THTMListBox::ensureGeometry() const
{
    if (!fGeometryDirty)
        return;
    fTops.resize(fRows.size() + 1);
    int top = 0;
    for (std::size_t i = 0; i < fRows.size(); ++i) {
        fTops[i] = top;
        top += rowHeight(fRows[i]);
    }
    fTops[fRows.size()] = top;
    fGeometryDirty = false;
}

void THTMListBox::updateScrollBar()
{
    ensureGeometry();
    QScrollBar *bar = verticalScrollBar();
    const int page = viewport()->height();
    const bool neededBefore = bar->minimum() < bar->maximum();
    bar->setRange(0, std::max(0, fTops.back() - page));
    if (fOwnBarLayout && neededBefore != (bar->minimum() < bar->maximum()))
        QMetaObject::invokeMethod(this, "_q_showOrHideScrollBars", Qt::QueuedConnection);
    bar->setPageStep(page);
    bar->setSingleStep(std::max(1, fItemHeight > 0 ? fItemHeight : fontMetrics().height()));
}

int THTMListBox::scrollOffset() const
{
    return verticalScrollBar()->value();
}

QRect THTMListBox::itemRect(int row) const
{
    if (!validRow(row))
        return {};
    ensureGeometry();
    const std::size_t i = std::size_t(row);
    return QRect(0, fTops[i] - scrollOffset(), contentWidth(), fTops[i + 1] - fTops[i]);
}

int THTMListBox::itemAt(QPoint viewportPoint) const
{
    ensureGeometry();
    const int y = viewportPoint.y() + scrollOffset();
    if (viewportPoint.x() < 0 || viewportPoint.x() >= contentWidth() || y < 0 || y >= fTops.back())
        return -1;
    const auto it = std::upper_bound(fTops.begin(), fTops.end() - 1, y);
    return int(it - fTops.begin()) - 1;
}

QString THTMListBox::anchorAt(QPoint viewportPoint) const
{
    const int row = itemAt(viewportPoint);
    if (row < 0)
        return {};
    const QRect rect = itemRect(row);
    return fRows[std::size_t(row)].text.anchorAt(QPointF(viewportPoint - rect.topLeft()), rect.width(), 0, fPictures);
}

// Each row is drawn from an image of it, made again only when its text,
// size, colours, font or pictures change; rows out of view give theirs up,
// so the images never hold more than about one viewport of pixels.
void THTMListBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect damaged = event->rect();
    const QColor base = palette().color(QPalette::Base);
    ensureGeometry();
    // The rows' images are opaque: only the part below them needs the background.
    const int rowsBottom = fTops.back() - scrollOffset();
    painter.fillRect(damaged.intersected(QRect(0, rowsBottom, viewport()->width(), viewport()->height())), base);
    const QColor text = palette().color(QPalette::Text);
    const int offset = scrollOffset();
    const int bottom = viewport()->height();
    const bool refusedShown = fRefusedRow != 0 && fClock.elapsed() < fRefusedUntil;
    if (fShiftSincePaint != 0)
        fExpectedShift = std::exchange(fShiftSincePaint, 0);
    const bool straightAllowed = fExpectedShift > 0 && paintsLikeRowImages(painter);
    std::vector<SeenRow> seen;
    auto first = std::upper_bound(fTops.begin(), fTops.end() - 1, offset);
    const std::size_t firstShown = std::size_t(std::max<std::ptrdiff_t>(0, first - fTops.begin() - 1));
    std::size_t endShown = firstShown;
    for (std::size_t i = firstShown; i < fRows.size(); ++i, endShown = i) {
        const QRect rect(0, fTops[i] - offset, contentWidth(), fTops[i + 1] - fTops[i]);
        if (rect.top() >= bottom)
            break;
        seen.push_back({fRows[i].id, rect.top(), rect.top() + rect.height()});
        if (!rect.intersects(damaged))
            continue;
        Row &row = fRows[i];
        if (straightAllowed && shownOnlyOnce(rect) && !imageFits(row.picture, rect.size(), base, text)) {
            recycle(row.picture.image);
            paintRow(painter, row, QRectF(rect), base, text, viewport()->devicePixelRatioF());
        } else {
            const QRect shown = rect.intersected(viewport()->rect()).translated(-rect.topLeft());
            painter.drawImage(rect.topLeft(), rowImage(row, rect.size(), shown, base, text));
        }
        // Frames, so the row keeps its own (severity) background.
        painter.setBrush(Qt::NoBrush);
        if (int(i) == fItemIndex) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        }
        if (refusedShown && fRows[i].id == fRefusedRow) {
            painter.setPen(QPen(QColor(0xFF, 0x8C, 0x00), 3, Qt::DashLine));
            painter.drawRect(QRectF(rect).adjusted(2, 2, -2, -2));
        }
    }
    if (fMoveGuardMs > 0)
        recordSeen(std::move(seen));
    for (std::size_t i = 0; i < fRows.size(); ++i)
        if (i < firstShown || i >= endShown) {
            recycle(fRows[i].picture.image);
            recycle(fRows[i].previous.picture.image);
        }
}

// A row cut by the top or bottom of the view (a new row pushing the last
// one out) has only its shown part drawn: the rest is drawn if it comes into
// view.
const QImage &THTMListBox::rowImage(const Row &row, QSize size, QRect shown, const QColor &base,
                                    const QColor &text) const
{
    const qreal ratio = viewport()->devicePixelRatioF();
    Picture &picture = row.picture;
    if (imageFits(picture, size, base, text)) {
        if (picture.stale.intersects(shown)) {
            drawRow(row, picture.stale);
            picture.stale = QRect();
        }
        return picture.image;
    }
    // Opaque, at the screen's resolution: drawn as the viewport would draw it.
    picture.image = spareImage(size * ratio);
    picture.image.setDevicePixelRatio(ratio);
    picture.image.setDotsPerMeterX(qRound(viewport()->logicalDpiX() / 0.0254));
    picture.image.setDotsPerMeterY(qRound(viewport()->logicalDpiY() / 0.0254));
    picture.base = base;
    picture.text = text;
    const QRect whole(QPoint(0, 0), size);
    const bool cutBelow = shown.top() == 0 && shown.bottom() < whole.bottom();
    const bool cutAbove = shown.bottom() == whole.bottom() && shown.top() > 0;
    if (!cutBelow && !cutAbove)
        shown = whole;
    drawRow(row, shown);
    picture.stale = cutBelow   ? QRect(QPoint(0, shown.bottom() + 1), whole.bottomRight())
                    : cutAbove ? QRect(whole.topLeft(), QPoint(whole.right(), shown.top() - 1))
                               : QRect();
    return picture.image;
}

bool THTMListBox::imageFits(const Picture &picture, QSize size, const QColor &base, const QColor &text) const
{
    return !picture.image.isNull() && picture.image.deviceIndependentSize().toSize() == size && picture.base == base &&
           picture.text == text && picture.image.devicePixelRatio() == viewport()->devicePixelRatioF();
}

void THTMListBox::drawRow(const Row &row, QRect area) const
{
    Picture &picture = row.picture;
    QPainter painter(&picture.image);
    painter.setClipRect(area);
    paintRow(painter,
             row,
             QRectF(QPointF(0, 0), picture.image.deviceIndependentSize()),
             picture.base,
             picture.text,
             picture.image.devicePixelRatio());
}

// The same pixels into the row's image as onto the window: the painter's
// clip limits what is drawn.
void THTMListBox::paintRow(QPainter &painter, const Row &row, const QRectF &whole, const QColor &base,
                           const QColor &text, qreal ratio) const
{
    // A row with an opaque BODY colour (a striped row) paints every pixel of
    // it: filling the list's colour first would be overwritten whole.
    const std::optional<QColor> &own = row.text.document().background;
    if (!own || own->alpha() != 255 || ratio != std::floor(ratio))
        painter.fillRect(whole, base);
    row.text.paint(painter, whole, 0, fPictures, text);
    ++fRowsRendered;
}

// A row needs no image when it will not be painted again as it is: another
// batch of rows like the last one pushes it mostly out of view (a busy tile
// in an alarm storm). Its image would cost drawing it and copying it to the
// window, where painting it there costs the drawing alone.
bool THTMListBox::shownOnlyOnce(QRect rect) const
{
    return rect.top() + fExpectedShift + rect.height() / 2 >= viewport()->height();
}

// Straight onto the window only where that draws the very pixels the row's
// image would show: a window buffer of the images' format and resolution.
bool THTMListBox::paintsLikeRowImages(const QPainter &painter) const
{
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image &&
           static_cast<const QImage *>(device)->format() == kRowImageFormat &&
           device->devicePixelRatioF() == viewport()->devicePixelRatioF();
}

namespace {

// Images of rows that left a view or changed, kept for the next rows of
// their size (rows are mostly one height): a new row then needs no fresh
// memory, which the system hands out zeroed page by page. Shared by the
// lists (all on the main thread) and bounded: at most a few rows' pixels.
constexpr std::size_t kSpareImages = 8;
std::vector<QImage> &SpareImages()
{
    static std::vector<QImage> spares;
    return spares;
}

} // namespace

void THTMListBox::recycle(QImage &image)
{
    std::vector<QImage> &spares = SpareImages();
    if (!image.isNull() && image.isDetached() && spares.size() < kSpareImages)
        spares.push_back(std::move(image));
    image = QImage();
}

QImage THTMListBox::spareImage(QSize pixels)
{
    std::vector<QImage> &spares = SpareImages();
    const auto spare =
        std::find_if(spares.begin(), spares.end(), [pixels](const QImage &image) { return image.size() == pixels; });
    if (spare == spares.end())
        return QImage(pixels, kRowImageFormat);
    QImage image = std::move(*spare);
    spares.erase(spare);
    return image;
}

void THTMListBox::setMoveGuard(int milliseconds)
{
    fMoveGuardMs = std::max(0, milliseconds);
    fSeen.clear();
}

void THTMListBox::recordSeen(std::vector<SeenRow> rows)
{
    const qint64 now = fClock.elapsed();
    if (fSeen.empty() || fSeen.back().rows != rows)
        fSeen.push_back({now, std::move(rows)});
    // A picture replaced before the guard began can no longer have been aimed at.
    while (fSeen.size() > 1 && fSeen[1].since <= now - fMoveGuardMs)
        fSeen.pop_front();
}

THTMListBox::SeenRow THTMListBox::currentRowAt(QPoint viewportPoint) const
{
    const int row = itemAt(viewportPoint);
    if (row < 0)
        return {};
    const QRect rect = itemRect(row);
    return {fRows[std::size_t(row)].id, rect.top(), rect.top() + rect.height()};
}

// Each picture shown within the guard must have had this row, at this place,
// under the point.
bool THTMListBox::pressWouldCount(QPoint viewportPoint) const
{
    if (fMoveGuardMs <= 0)
        return true;
    const SeenRow now = currentRowAt(viewportPoint);
    const qint64 guardStart = fClock.elapsed() - fMoveGuardMs;
    for (std::size_t i = 0; i < fSeen.size(); ++i) {
        if (i + 1 < fSeen.size() && fSeen[i + 1].since <= guardStart)
            continue;
        const auto &rows = fSeen[i].rows;
        const auto hit = std::find_if(rows.begin(), rows.end(), [&](const SeenRow &r) {
            return viewportPoint.y() >= r.top && viewportPoint.y() < r.bottom;
        });
        if ((hit == rows.end() ? SeenRow{} : *hit) != now)
            return false;
    }
    return true;
}

void THTMListBox::refusePress(int row, QPoint globalPoint)
{
    fRefusedRow = fRows[std::size_t(row)].id;
    fRefusedUntil = fClock.elapsed() + std::max(fMoveGuardMs, 1000);
    viewport()->update();
    QTimer::singleShot(int(fRefusedUntil - fClock.elapsed()) + 20, viewport(), [this] { viewport()->update(); });
    QToolTip::showText(globalPoint, fRefusedClickText, viewport());
    Q_EMIT clickRefused(row);
}

void THTMListBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    fGeometryDirty = true;
    fMoved = true;
    if (fUpdateDepth == 0)
        updateScrollBar();
}

void THTMListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

void THTMListBox::mousePressEvent(QMouseEvent *event)
{
    fPress = Press{};
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = itemAt(point);
    if (row < 0)
        return;
    if (!pressWouldCount(point))
        return refusePress(row, event->globalPosition().toPoint());
    const Row &pressed = fRows[std::size_t(row)];
    fPress.row = pressed.id;
    fPress.rowRect = itemRect(row);
    const MarkupLayout &layout = pressed.text.layout(fPress.rowRect.width(), 0, fPictures);
    const QPointF inRow = QPointF(point - fPress.rowRect.topLeft());
    for (const MarkupFragment &f : layout.fragments) {
        if (f.anchor >= 0 && f.anchor < pressed.text.document().anchors.size() && f.rect.contains(inRow)) {
            fPress.anchor = pressed.text.document().anchors[f.anchor];
            fPress.anchorRect = f.rect.translated(fPress.rowRect.topLeft());
            break;
        }
    }
    setItemIndex(row);
}

void THTMListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const Press press = std::exchange(fPress, Press{});
    if (press.row != 0)
        emitClick(press, event->position().toPoint());
}

// The release is judged against what the user saw at the press: the pressed
// row's place then, and the anchor's piece then. The list may have changed in
// between; the row that was pressed is what is reported, never the one that
// took its place.
void THTMListBox::emitClick(const Press &press, QPoint releasePoint)
{
    const int row = indexOf(press.row);
    if (row < 0 || !press.rowRect.contains(releasePoint))
        return;
    if (press.anchor.isEmpty()) {
        Q_EMIT itemClicked(row);
    } else if (!press.anchorRect.contains(releasePoint)) {
        Q_EMIT itemClicked(row); // slid off the anchor: a click on the row
    } else if (fRows[std::size_t(row)].text.document().anchors.contains(press.anchor)) {
        Q_EMIT anchorClicked(row, press.anchor);
    }
    // A pressed anchor that the row no longer holds (the alarm was taken
    // meanwhile, its button is gone) reports nothing.
}

void THTMListBox::mouseMoveEvent(QMouseEvent *event)
{
    viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void THTMListBox::keyPressEvent(QKeyEvent *event)
{
    if (count() > 0 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        moveSelection(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void THTMListBox::moveSelection(int step)
{
    const int row = std::clamp(fItemIndex < 0 ? 0 : fItemIndex + step, 0, count() - 1);
    if (row == fItemIndex)
        return;
    setItemIndex(row);
    const QRect rect = itemRect(row);
    if (rect.top() < 0)
        verticalScrollBar()->setValue(scrollOffset() + rect.top());
    if (rect.bottom() > viewport()->height())
        verticalScrollBar()->setValue(scrollOffset() + rect.bottom() - viewport()->height());
    Q_EMIT itemClicked(row);
}

void THTMListBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        for (Row &row : fRows) {
            row.text.setFont(font());
            row.previous.text = MarkupText();
        }
        dropImages();
        contentChanged();
    }
    QAbstractScrollArea::changeEvent(event);
}
