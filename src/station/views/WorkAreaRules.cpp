/*
 * Holds the work-area panel's decisions as plain functions: which keys close the page, which
 * events count as activity, which alarm note takes the strip, the note's text, and the text colour
 * that reads on a tile colour.
 */
#include "station/views/WorkAreaRules.h"

bool ClosesWorkArea(int aKey, Qt::KeyboardModifiers aModifiers)
{
    // The keypad flag is masked off, so only exactly Ctrl or Alt counts. Ctrl+Shift+W does not
    // close, while Esc closes with any modifiers.
    const Qt::KeyboardModifiers held = aModifiers & ~Qt::KeypadModifier;
    return aKey == Qt::Key_Escape || (aKey == Qt::Key_W && held == Qt::ControlModifier) ||
           (aKey == Qt::Key_F4 && held == Qt::AltModifier);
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

// Notes less severe than asTechnical never take the strip.
bool TakesWardAlarmNote(const TWardAlarmNote &aNew, const std::optional<TWardAlarmNote> &aShown)
{
    // asHigh is 0: a lower number is the more severe.
    return aNew.Severity <= asTechnical && (!aShown || aNew.Severity <= aShown->Severity);
}

QString WardAlarmNoteText(const QString &aTemplate, const TWardAlarmNote &aNote)
{
    // One arg() call: a "%1" in a bed name or a description stays as it is.
    return aTemplate.arg(aNote.Bed, aNote.Description.simplified());
}

QColor ReadableOn(const QColor &aBackground)
{
    if (!aBackground.isValid())
        return Qt::white;
    // Weighted brightness from 0 to 1. Pure red gives 0.299, so the text is white; yellow (1, 1,
    // 0) gives 0.886, so the text is black.
    const double luminance = 0.299 * aBackground.redF() + 0.587 * aBackground.greenF() + 0.114 * aBackground.blueF();
    return luminance > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
}
