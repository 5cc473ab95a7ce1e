#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

// A scroll bar that keeps its last picture and draws it again as it is until
// its size, handle, ends, state or colours change: a list's bar then costs
// nothing for each row that comes in. Hovered or pressed, it draws as usual.
class TCachedScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool SameLook(const QStyleOptionSlider& option, const QRect& handle) const;

  QImage fImage;
  QStyleOptionSlider fDrawn;
  QRect fDrawnHandle;
};
