#include "station/views/WorkAreaRules.h"

bool ClosesWorkArea(int aKey, Qt::KeyboardModifiers aModifiers)
{
    const Qt::KeyboardModifiers held = aModifiers & ~Qt::KeypadModifier;
    return aKey == Qt::Key_Escape || (aKey == Qt::Key_W && held == Qt::ControlModifier)
           || (aKey == Qt::Key_F4 && held == Qt::AltModifier);
}

bool KeepsWorkAreaOpen(QEvent::Type aType, Qt::MouseButtons aButtonsHeld)
{
    switch (aType) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        return true;
    case QEvent::MouseMove:
        return aButtonsHeld != Qt::NoButton; // a drag
    default:
        return false;
    }
}
