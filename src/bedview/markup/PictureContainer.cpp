#include "bedview/markup/PictureContainer.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

struct TPictureContainer::Picture {
    QString name;
    QString path;
    QSize ownSize;
    bool stretched = false;
    mutable std::unique_ptr<QSvgRenderer> renderer; // loaded on first draw
    // Rendered images by pixel size; bound: 16 of at most 256 x 256 pixels
    // (4 MiB) per picture, emptied whole when full.
    mutable QHash<quint64, Rendered> cache;
};

namespace {

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return false;
    }
    return true;
}

} // namespace

TPictureContainer::TPictureContainer() = default;
TPictureContainer::~TPictureContainer() = default;

void TPictureContainer::addPicture(const QString &name, const QString &svgPath, QSize ownSize, bool stretched)
{
    auto picture = std::make_shared<Picture>();
    picture->name = name;
    picture->path = svgPath;
    picture->ownSize = ownSize;
    picture->stretched = stretched;
    fPictures.insert(name.toUpper(), std::move(picture));
    fRecent.fill({});
}

// Every row's pictures are looked up when it is laid out and again when it is
// drawn: a name asked for lately is found by comparing it, without hashing.
const TPictureContainer::Picture *TPictureContainer::find(QStringView name) const
{
    if (name.isEmpty() || name.size() > 128)
        return nullptr;
    for (const Recent &recent : fRecent)
        if (recent.name.size() == name.size() && QStringView(recent.name) == name)
            return recent.picture;
    const Picture *found = lookUp(name);
    fRecent[fNextRecent++ % fRecent.size()] = {name.toString(), found};
    return found;
}

// An ASCII name (all of the station's) is upper-cased on the stack.
const TPictureContainer::Picture *TPictureContainer::lookUp(QStringView name) const
{
    char16_t upper[128];
    bool ascii = true;
    for (qsizetype i = 0; i < name.size() && ascii; ++i) {
        const char16_t c = name[i].unicode();
        ascii = c < 0x80;
        upper[i] = c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
    }
    const QString key =
        ascii ? QString::fromRawData(reinterpret_cast<const QChar *>(upper), name.size()) : name.toString().toUpper();
    const auto it = fPictures.constFind(key);
    return it == fPictures.constEnd() ? nullptr : it->get();
}

bool TPictureContainer::contains(QStringView name) const
{
    return find(name) != nullptr;
}

QSize TPictureContainer::pictureSize(QStringView name) const
{
    const Picture *picture = find(name);
    return picture ? picture->ownSize : QSize();
}

bool TPictureContainer::isStretched(QStringView name) const
{
    const Picture *picture = find(name);
    return picture && picture->stretched;
}

QStringList TPictureContainer::names() const
{
    QStringList out;
    for (const auto &picture : fPictures)
        out.append(picture->name);
    out.sort(Qt::CaseInsensitive);
    return out;
}

TPictureContainer::Rendered TPictureContainer::rendered(const Picture &picture, QSize pixels) const
{
    const quint64 key = (quint64(quint32(pixels.width())) << 32) | quint32(pixels.height());
    if (auto it = picture.cache.constFind(key); it != picture.cache.constEnd())
        return *it;
    if (!picture.renderer)
        picture.renderer = std::make_unique<QSvgRenderer>(picture.path);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (picture.renderer->isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    const Rendered made{image, isBlank(image)};
    // A few small sizes per picture are normal; odd large ones are not kept.
    if (pixels.width() <= 256 && pixels.height() <= 256) {
        if (picture.cache.size() >= 16)
            picture.cache.clear();
        picture.cache.insert(key, made);
    }
    return made;
}

void TPictureContainer::draw(QPainter &painter, QStringView name, const QRectF &box) const
{
    const Picture *picture = find(name);
    if (!picture || box.isEmpty())
        return;
    QRectF target = box;
    if (!picture->stretched) {
        target = QRectF(QPointF(0, 0), QSizeF(picture->ownSize));
        target.moveCenter(box.center());
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(std::max(1, int(std::lround(target.width() * ratio))),
                       std::max(1, int(std::lround(target.height() * ratio))));
    if (pixels.width() > 4096 || pixels.height() > 4096)
        return;
    const Rendered made = rendered(*picture, pixels);
    // A blank picture (EMPTY, in every open alarm's row) drawn over changes
    // no pixel: it is not drawn.
    if (made.blank && painter.compositionMode() == QPainter::CompositionMode_SourceOver)
        return;
    const QImage &image = made.image;
    if (!clipNeeded(painter, box, target)) {
        painter.drawImage(target, image);
        return;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(target, image);
    painter.restore();
}

// A picture whose every touched pixel lies inside its box (the usual case: an
// icon centred in a larger box, on whole pixels) needs no clip; setting one
// and taking it away again costs more than drawing the icon.
bool TPictureContainer::clipNeeded(const QPainter &painter, const QRectF &box, const QRectF &target)
{
    const QTransform &world = painter.worldTransform();
    if (world.type() > QTransform::TxTranslate || world.dx() != std::floor(world.dx()) ||
        world.dy() != std::floor(world.dy()))
        return true;
    return !box.contains(QRectF(target.toAlignedRect()));
}
