/*
 * A draggable label for one bed. A left press records the point. Moving past the platform's
 * start-drag distance turns the press into a drag and shows a closed hand. Releasing a drag emits
 * DroppedAt with the bed and the global release point. Assigned hides and disables the panel, and
 * NotAssigned shows and enables it again.
 */
#include "config/dialogs/BedPanel.h"

#include <QApplication>
#include <QMouseEvent>

TBedPanel::TBedPanel(const QString &bed, QWidget *parent) : QLabel(bed, parent), fBed(bed)
{
    setObjectName(QStringLiteral("bedPanel_") + bed);
    setFixedHeight(40);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setStyleSheet(QStringLiteral("background: #d0d8e8; color: black; font-size: 14px;"));
    setCursor(Qt::OpenHandCursor);
}

void TBedPanel::Assigned()
{
    hide();
    setEnabled(false);
}

void TBedPanel::NotAssigned()
{
    setEnabled(true);
    show();
}

void TBedPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    fPressedAt = event->position().toPoint();
    fDragging = false;
}

void TBedPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Example: a press at 10,10 followed by a move to 13,12 gives a Manhattan length of 5, and the
    // drag starts only if 5 reaches startDragDistance.
    if (!fDragging &&
        (event->position().toPoint() - fPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        fDragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
}

void TBedPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a drag (a plain click) goes to QLabel and emits nothing.
    if (event->button() != Qt::LeftButton || !fDragging)
        return QLabel::mouseReleaseEvent(event);
    fDragging = false;
    setCursor(Qt::OpenHandCursor);
    Q_EMIT DroppedAt(fBed, event->globalPosition().toPoint());
}
