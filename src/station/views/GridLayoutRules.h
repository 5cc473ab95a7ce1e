#pragma once
// The grid's sizes and places, decided from the configured bed positions and
// the screen without touching a widget.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

inline constexpr int kGridSlots = 101;
inline constexpr int kGridRowPanels = 12;

struct TTileSizeInput {
    QStringList Positions; // "row,column" keys of the configured beds
    QSize Screen;          // size of the monitor the window is on
    int HeaderHeight = 57;
    int BottomOffset = 0;     // BOTTOM_OFFSET
    bool BorderIcons = false; // BORDER_ICONS
    int BedListWidth = 0;     // width of the bed list panel when open, else 0
    int PumpsWidth = 0;       // width of the pumps panel when shown, else 0
};

struct TTileSizes {
    std::vector<int> Rows; // rows holding beds, in the order first met
    int LargestColumn = 0;
    int FrameHeight = 0; // 0: no row counted
    int TileWidth = 0;   // 0: no column counted
};

TTileSizes ComputeTileSizes(const TTileSizeInput &aInput);

// A tile column position (COLALARM, COLPARAM ...) drawn for 640 pixels,
// scaled to the computed tile width; kept as it is without a width.
int ScaleTileColumn(int aValue, int aTileWidth);

struct TGridSlot {
    int Row = 0;
    int Column = 0;
    int Panel = 1; // row panel 1..12 that holds the tile
    QString BedName;
    QString Position; // "row,column"
};

struct TGridPlan {
    std::vector<TGridSlot> Slots; // slot index = place in this list
    QStringList Ignored;          // positions beyond the last slot
};

// Bed names by "row,column"; walks rows 1..aMaxRow and columns 1..aMaxCol.
// Rows outside 2..12 share panel 1. At most kGridSlots tiles.
TGridPlan PlanBedGrid(const std::vector<std::pair<QString, QString>> &aPositions, int aMaxRow, int aMaxCol);

// Width of each tile in a row: the row divided by the larger of COLUMN_FORBED
// and the number of tiles in the widest row, so no tile leaves the screen.
int FitBedWidth(int aClientWidth, int aColumnForBed, int aWidestRow);

// MONITOR is counted from 1; 0 or less means the first monitor and a number
// above the monitors present means the last one.
int ConfiguredMonitorIndex(int aMonitor, int aMonitorCount);

// Where a new popup goes: on a grid of popup-sized cells centred on the work
// area, the cell nearest the centre that covers none of the open popups (their
// buttons, an unanswered call); inside the work area. With every cell taken,
// the centre.
QPoint FreePopupPosition(const QRect &aWorkArea, const QSize &aPopup, const std::vector<QRect> &aOpen);
