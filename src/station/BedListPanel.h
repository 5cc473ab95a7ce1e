#pragma once
// The bed list beside the grid: the ward's beds with their alarms, opened and
// closed from the header; a click on a bed shows it alone with its devices.

#include "station/StationTile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IStationPrompts;
class QWidget;
class TConfiguration;
class THTMListBox;
class TPictureContainer;
class TStationAlarmList;
class TWardGrid;
class TWorkAreaPanel;

class TBedListPanel final : public QObject {
public:
    struct TTargets {
        const TConfiguration &Configuration; // the list's width, entry template and column
        TWardGrid &Grid;
        const TStationTiles &Tiles;
        TWorkAreaPanel &WorkArea;
        IStationPrompts &Prompts;
        const TPictureContainer &Pictures;
        std::function<void(const QString &aBedId)> RequestDevices;
    };
    TBedListPanel(QWidget &aParent, TTargets aTargets);
    ~TBedListPanel() override;

    QWidget &Widget() const { return *FPanel; }
    THTMListBox &ListBox() const { return *FListBox; }
    const TStationAlarmList &Alarms() const { return *FAlarms; }
    bool IsOpen() const;

    // Once the tiles are made: their beds in ward order.
    void Fill();
    // Each second: the entries, refilled when open and changed.
    void Update(bool aJustOpened);
    // The header's bed-list button.
    void Toggle();
    void Click(int aRow);
    // One bed alone; false (nothing changes) when no tile has that name.
    bool ShowBedDetail(const QString &aBedName);
    // A tile's header double click: with the list closed, open it and show
    // that bed (its name matched exactly); an unknown name does nothing.
    void ShowBedParams(const QString &aBedName);

private:
    void ShowDeviceRequestOrNone(int aSlot);

    TTargets FTargets;
    QWidget *FPanel = nullptr;
    THTMListBox *FListBox = nullptr;
    std::unique_ptr<TStationAlarmList> FAlarms;
};
