/*
 * Places the station's window: ScreenNumber turns the MONITOR setting into a listed screen through
 * ConfiguredMonitorIndex, and FillMonitor moves and sizes a window onto that screen's work area.
 */
#include "station/MonitorPlacement.h"

#include "station/views/GridLayoutRules.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QScreen *ScreenNumber(int aMonitor)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QGuiApplication::primaryScreen();
    return screens[ConfiguredMonitorIndex(aMonitor, int(screens.size()))];
}

void FillMonitor(QWidget &aWindow, QScreen &aScreen)
{
    // Whether the window is visible, read before maximising is cleared, decides whether it is
    // maximised again afterwards; a hidden window only gets the geometry.
    const bool maximised = aWindow.isVisible();
    aWindow.setWindowState(aWindow.windowState() & ~Qt::WindowMaximized);
    aWindow.setScreen(&aScreen);
    aWindow.setGeometry(aScreen.availableGeometry());
    if (maximised)
        aWindow.setWindowState(aWindow.windowState() | Qt::WindowMaximized);
}
