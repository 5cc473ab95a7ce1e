#pragma once
// A bed of the configuration dialog's panel list, dragged with the mouse onto
// the bed grid. The drag is followed by the panel itself (it holds the mouse
// while pressed) and handed to the dialog where the button is released.
#include <QLabel>

class TBedPanel : public QLabel {
    Q_OBJECT
public:
    TBedPanel(const QString &bed, QWidget *parent);

    const QString &Bed() const { return fBed; }
    void Assigned();    // the bed stands in the grid
    void NotAssigned(); // free to be dropped

Q_SIGNALS:
    void DroppedAt(const QString &bed, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString fBed;
    QPoint fPressedAt;
    bool fDragging = false;
};
