#pragma once

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <memory>

class QPainter;
class QSvgRenderer;

// Named pictures that markup texts show through IMG src. Names are matched
// without regard to letter case. A picture is either stretched to the box the
// markup gives it or drawn at its own size, centred in that box.
class TPictureContainer {
public:
    TPictureContainer();
    ~TPictureContainer();
    TPictureContainer(const TPictureContainer &) = delete;
    TPictureContainer &operator=(const TPictureContainer &) = delete;

    // Adds (or replaces) a picture read from an SVG file or Qt resource.
    void addPicture(const QString &name, const QString &svgPath, QSize ownSize, bool stretched);

    bool contains(QStringView name) const;
    QSize pictureSize(QStringView name) const; // invalid when the name is unknown
    bool isStretched(QStringView name) const;
    QStringList names() const;

    // Draws the picture into `box`; an unknown name draws nothing.
    void draw(QPainter &painter, QStringView name, const QRectF &box) const;

private:
    struct Picture;
    const Picture *find(QStringView name) const;
    const Picture *lookUp(QStringView name) const;
    struct Rendered {
        QImage image;
        bool blank = false; // every pixel transparent
    };
    Rendered rendered(const Picture &picture, QSize pixels) const;
    static bool clipNeeded(const QPainter &painter, const QRectF &box, const QRectF &target);

    QHash<QString, std::shared_ptr<Picture>> fPictures; // key: upper-case name
    // The names last looked up, as asked for, with what they found: rows ask
    // for the same few pictures to lay them out and again to draw them.
    struct Recent {
        QString name;
        const Picture *picture = nullptr;
    };
    mutable std::array<Recent, 8> fRecent;
    mutable std::size_t fNextRecent = 0;
};
