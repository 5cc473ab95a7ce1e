#pragma once
// Where the station's window goes: the monitor a setting numbers, and a
// window filling a monitor's work area.

class QScreen;
class QWidget;

// The screen of MONITOR (as ConfiguredMonitorIndex reads it), or the
// primary screen when none is listed.
QScreen *ScreenNumber(int aMonitor);

// The window covers the monitor's work area, and is maximised there once
// shown. Without a window manager (a kiosk session) maximising does nothing,
// hence the geometry; the screen goes first, as maximising fills the screen
// the window is on.
void FillMonitor(QWidget &aWindow, QScreen &aScreen);
