#pragma once
// The header's commands: the menu button, bed list and refresh on the left;
// pumps, silence, sound and web icons on the right. Hidden icons take no room.

#include <QString>

#include <functional>

class QHBoxLayout;
class QMenu;
class QToolButton;
class QWidget;

struct THeaderIcons {
    QToolButton *imgDownDetail = nullptr;
    QToolButton *imgBedDetail = nullptr;
    QToolButton *imgRefresh = nullptr;
    QToolButton *ImagePumpsList = nullptr;
    QToolButton *ImageSilenceOff = nullptr;
    QToolButton *ImageSilenceOn = nullptr;
    QToolButton *ImageSoundOff = nullptr;
    QToolButton *ImageSoundOn = nullptr;
    QToolButton *ImageWeb = nullptr;

    // Makes the icons in aHeader; the left ones go at the start of aLayout,
    // the right ones at its end.
    static THeaderIcons Build(QWidget &aHeader, QHBoxLayout &aLayout, bool aSoundActive);
};

// puMenu: Configuration, Matching Device (hidden), Multiple Monitor (only
// with more than one monitor), Clear all alarms, About, ShutDown.
struct TStationMenuCommands {
    std::function<void()> Configuration, MultipleMonitor, ClearAllAlarms, About, ShutDown;
};

QMenu *BuildStationMenu(QWidget &aParent, bool aSeveralMonitors, const TStationMenuCommands &aCommands);

// Pops the menu up at the icon's left edge, 2 pixels below it.
void PopupStationMenu(QMenu &aMenu, const QToolButton &aIcon);
