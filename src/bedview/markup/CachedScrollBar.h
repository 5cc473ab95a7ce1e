#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

// A scroll bar that draws a kept picture while its size, handle, ends, state,
// colours and style are those the picture was drawn for: a list's bar then
// costs nothing for each row that comes in. The pictures are shared by the
// bars of a thread (a ward's lists are alike), at most 32 of them (about
// 300 KB for a tile's bar); the least recently used goes first. Hovered or
// pressed, a bar draws as usual.
class TCachedScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit TCachedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    // The last bar of a thread takes the pictures with it: they hold colours
    // and font metrics, which must not outlive the application.
    ~TCachedScrollBar() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage Picture(const QStyleOptionSlider &option, const QRect &handle);
};
