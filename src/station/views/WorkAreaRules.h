#pragma once
// A page over the ward's body (the alarm history, the statistics): where it
// lies, what closes it and what keeps it open.

#include <QEvent>
#include <QRect>

#include <chrono>

// Without input in the page for this long, the ward's grid comes back.
inline constexpr std::chrono::milliseconds kWorkAreaIdleTimeout = std::chrono::minutes(3);

// The body below the header: the header, where the lost connection shows,
// is never covered. Both in the same widget's coordinates.
QRect WorkAreaBelow(const QRect &aWindowBody, const QRect &aHeader);

// Esc, Ctrl+W and Alt+F4 close the page: a kiosk session has no window
// manager to do it.
bool ClosesWorkArea(int aKey, Qt::KeyboardModifiers aModifiers);

// A nurse's input keeps the page open; the pointer merely passing over it
// does not, so a nudged mouse cannot keep the ward hidden.
bool KeepsWorkAreaOpen(QEvent::Type aType, Qt::MouseButtons aButtonsHeld);
