#pragma once
// A page in the grid's place (the alarm history, the statistics): what
// closes it and what keeps it open.

#include <QEvent>

#include <chrono>

// Without input in the page for this long, the ward's grid comes back.
inline constexpr std::chrono::milliseconds kWorkAreaIdleTimeout = std::chrono::minutes(3);

// Esc, Ctrl+W and Alt+F4 close the page: a kiosk session has no window
// manager to do it.
bool ClosesWorkArea(int aKey, Qt::KeyboardModifiers aModifiers);

// A nurse's input keeps the page open; the pointer merely passing over it
// does not, so a nudged mouse cannot keep the ward hidden.
bool KeepsWorkAreaOpen(QEvent::Type aType, Qt::MouseButtons aButtonsHeld);
