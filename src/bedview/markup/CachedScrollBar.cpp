#include "bedview/markup/CachedScrollBar.h"

#include <QPainter>
#include <QStyle>

#include <array>
#include <deque>

namespace {

constexpr std::size_t kKeptPictures = 32;

struct TKeptPicture {
    QStyleOptionSlider Option;
    QRect Handle;
    const QStyle *Style = nullptr;
    qreal Ratio = 1;
    QImage Image;
};

std::deque<TKeptPicture> &KeptPictures()
{
    thread_local std::deque<TKeptPicture> kept;
    return kept;
}

thread_local int tLiveBars = 0;

bool SameColours(const QPalette &a, const QPalette &b)
{
    return a.isCopyOf(b) || a == b;
}

bool SameFrame(const QStyleOptionSlider &a, const QStyleOptionSlider &b)
{
    return a.rect == b.rect && a.orientation == b.orientation && a.upsideDown == b.upsideDown && a.state == b.state &&
           a.direction == b.direction && SameColours(a.palette, b.palette);
}

// Where the bar stands at an end, its arrow there is drawn differently.
bool SameEnds(const QStyleOptionSlider &a, const QStyleOptionSlider &b)
{
    const auto ends = [](const QStyleOptionSlider &o) {
        return std::array{o.sliderValue == o.minimum,
                          o.sliderValue == o.maximum,
                          o.sliderPosition == o.minimum,
                          o.sliderPosition == o.maximum,
                          o.minimum == o.maximum};
    };
    return ends(a) == ends(b);
}

} // namespace

TCachedScrollBar::TCachedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    ++tLiveBars;
}

TCachedScrollBar::~TCachedScrollBar()
{
    if (--tLiveBars == 0)
        KeptPictures().clear();
}

// Rows of different heights change the range with nearly every alarm while
// the handle stays where it was: a picture serves while the handle's place
// and the ends are the same.
QImage TCachedScrollBar::Picture(const QStyleOptionSlider &option, const QRect &handle)
{
    std::deque<TKeptPicture> &kept = KeptPictures();
    const qreal ratio = devicePixelRatioF();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->Handle != handle || it->Style != style() || it->Ratio != ratio || !SameEnds(option, it->Option) ||
            !SameFrame(option, it->Option))
            continue;
        if (it != kept.begin()) {
            TKeptPicture found = std::move(*it);
            kept.erase(it);
            kept.push_front(std::move(found));
        }
        return kept.front().Image;
    }
    // Opaque, on the background the bar stands on (its palette's, as the lists'
    // are black all through): edges blend as they would on screen.
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size()), palette().brush(backgroundRole()));
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.end();
    kept.push_front({option, handle, style(), ratio, image});
    kept.front().Option.styleObject = nullptr; // the bar may go; its picture stays
    if (kept.size() > kKeptPictures)
        kept.pop_back();
    return image;
}

void TCachedScrollBar::paintEvent(QPaintEvent *event)
{
    if (underMouse() || isSliderDown())
        return QScrollBar::paintEvent(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    QPainter painter(this);
    painter.drawImage(0, 0, Picture(option, handle));
}
