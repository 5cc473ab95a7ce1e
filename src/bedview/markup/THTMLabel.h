#pragma once

#include "bedview/markup/MarkupText.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

class TPictureContainer;

// A label that shows one markup text. The BODY background paints the whole
// label; a click on an anchor reports the anchor's href text. The hint is a
// plain text property that other code may read (the bed header keeps its
// state summary there); it appears as a tooltip only when ShowHint is set.
// Black background and white text are the defaults (the palette's Window and
// WindowText). The label is drawn from an image of it, made again only when
// its text, size, colours, font or pictures change.
class THTMLabel : public QWidget {
    Q_OBJECT

public:
    explicit THTMLabel(QWidget *parent = nullptr);

    void setHTMLText(const QString &text);
    const QString &HTMLText() const { return fText.text(); }

    void setPictureContainer(const TPictureContainer *pictures);
    const TPictureContainer *PictureContainer() const { return fPictures; }

    void setHint(const QString &hint);
    const QString &Hint() const { return fHint; }
    void setShowHint(bool show);
    bool ShowHint() const { return fShowHint; }

    // Height of the text when laid out for `width`.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

    // The anchor under a point of the label; empty when there is none.
    QString anchorAt(QPoint point) const;

    // Times the label was drawn into its image: what changes cost it.
    std::uint64_t timesRendered() const { return fRendered; }

Q_SIGNALS:
    void anchorClicked(const QString &anchor);
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyHint();
    void dropImage();
    const QImage &image();
    void draw(const QRect &area); // into the image, the rest of it kept

    MarkupText fText;
    const TPictureContainer *fPictures = nullptr;
    QString fHint;
    bool fShowHint = false;
    QString fPressedAnchor;
    QImage fImage; // null when out of date
    QRect fStale;  // the part of the image out of date
    QColor fImageBase, fImageText;
    std::uint64_t fRendered = 0;
};
