#pragma once
// A page in the grid's place (the alarm history, the statistics): what
// closes it and what keeps it open.

#include "protocol/model/uAlarmTypes.h"

#include <QColor>
#include <QEvent>
#include <QString>

#include <chrono>
#include <optional>

// Without input in the page for this long, the ward's grid comes back.
inline constexpr std::chrono::milliseconds kWorkAreaIdleTimeout = std::chrono::minutes(3);

// Esc, Ctrl+W and Alt+F4 close the page: a kiosk session has no window
// manager to do it.
bool ClosesWorkArea(int aKey, Qt::KeyboardModifiers aModifiers);

// A nurse's input keeps the page open; the pointer merely passing over it
// does not, so a nudged mouse cannot keep the ward hidden.
bool KeepsWorkAreaOpen(QEvent::Type aType, Qt::MouseButtons aButtonsHeld);

// An alarm heard while a page hides the grid, named in the page's title strip
// so that the nurse sees which bed sounds.
struct TWardAlarmNote {
    QString Bed;
    TAlarmSeverity Severity = asNone;
    QString Description;
    QColor Background; // the tile's colour for it
};

// Whether aNew takes the strip from aShown: more severe, or as severe and later.
bool TakesWardAlarmNote(const TWardAlarmNote &aNew, const std::optional<TWardAlarmNote> &aShown);

// aTemplate ("New alarm at %1: %2 ...") filled with the bed and the alarm's
// text on one line; the texts stay text.
QString WardAlarmNoteText(const QString &aTemplate, const TWardAlarmNote &aNote);

// Black or white, whichever reads on aBackground.
QColor ReadableOn(const QColor &aBackground);
