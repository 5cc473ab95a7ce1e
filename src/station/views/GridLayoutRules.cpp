/*
 * Turns the configured "row,column" bed keys and the screen size into tile sizes and a slot plan,
 * and picks a monitor index and a popup position, all as arithmetic on plain values.
 * ComputeTileSizes counts the rows and the largest column, and its tile width is what
 * ScaleTileColumn uses to rescale column positions drawn for 640 pixels. PlanBedGrid walks the
 * grid row by row into at most kGridSlots slots. FreePopupPosition searches popup-sized cells
 * around the work area's centre. No function keeps state, so they can be called in any order.
 */
#include "station/views/GridLayoutRules.h"

#include <algorithm>
#include <map>

namespace {

// Only exactly two comma-separated integers pass, with spaces around each allowed: "3, 4" gives
// row 3, column 4, while "3", "3,4,5" or "a,4" give false.
bool ParsePosition(const QString &aKey, int &aRow, int &aColumn)
{
    const QStringList parts = aKey.split(u',');
    if (parts.size() != 2)
        return false;
    bool rowOk = false, columnOk = false;
    aRow = parts[0].trimmed().toInt(&rowOk);
    aColumn = parts[1].trimmed().toInt(&columnOk);
    return rowOk && columnOk;
}

} // namespace

TTileSizes ComputeTileSizes(const TTileSizeInput &aInput)
{
    TTileSizes sizes;
    for (const QString &key : aInput.Positions) {
        int row = 0, column = 0;
        // A malformed key is skipped, so it neither adds a row nor widens the grid.
        if (!ParsePosition(key, row, column))
            continue;
        // Each row is counted once; the linear search keeps rows in the order first met.
        if (std::find(sizes.Rows.begin(), sizes.Rows.end(), row) == sizes.Rows.end())
            sizes.Rows.push_back(row);
        sizes.LargestColumn = std::max(sizes.LargestColumn, column);
    }
    int bottom = aInput.BottomOffset;
    // Without border icons only half of a positive offset is taken, by integer division: 21
    // becomes 10.
    if (!aInput.BorderIcons && bottom > 0)
        bottom /= 2;
    const int rows = int(sizes.Rows.size());
    if (rows > 0)
        sizes.FrameHeight = aInput.Screen.height() / rows - aInput.HeaderHeight / rows - bottom;
    if (sizes.LargestColumn > 0) {
        // Each open side panel costs its width plus a 5-pixel gap, and 5 more pixels come off the
        // total: 1920 wide with a 300-pixel bed list and largest column 4 gives (1920 - 305 - 5) /
        // 4 = 402.
        const int extra = (aInput.BedListWidth > 0 ? aInput.BedListWidth + 5 : 0) +
                          (aInput.PumpsWidth > 0 ? aInput.PumpsWidth + 5 : 0);
        sizes.TileWidth = (aInput.Screen.width() - extra - 5) / sizes.LargestColumn;
    }
    return sizes;
}

int ScaleTileColumn(int aValue, int aTileWidth)
{
    // Multiplying before dividing keeps integer precision: 320 at tile width 402 gives 320 * 402 /
    // 640 = 201.
    return aTileWidth > 0 ? aValue * aTileWidth / 640 : aValue;
}

TGridPlan PlanBedGrid(const std::vector<std::pair<QString, QString>> &aPositions, int aMaxRow, int aMaxCol)
{
    // Duplicate positions keep only one name.
    std::map<QString, QString> byPosition(aPositions.begin(), aPositions.end());
    TGridPlan plan;
    // Keys are looked up exactly as built here ("1,2"), so a stored key with spaces or outside
    // aMaxRow and aMaxCol is never reached; slots come row by row, left to right.
    for (int row = 1; row <= aMaxRow; ++row)
        for (int column = 1; column <= aMaxCol; ++column) {
            const QString key = QString::number(row) + u',' + QString::number(column);
            const auto found = byPosition.find(key);
            if (found == byPosition.end() || found->second.isEmpty())
                continue;
            // Once the slots are full, each further bed is recorded as "row,column=name" instead.
            if (int(plan.Slots.size()) >= kGridSlots) {
                plan.Ignored << key + u'=' + found->second;
                continue;
            }
            // Rows 2 to 12 get their own panel; row 1 and any row above 12 go to panel 1.
            const int panel = row >= 2 && row <= kGridRowPanels ? row : 1;
            plan.Slots.push_back({row, column, panel, found->second, key});
        }
    return plan;
}

int FitBedWidth(int aClientWidth, int aColumnForBed, int aWidestRow)
{
    // The 1 keeps the division defined when both counts are zero: 1600 wide, COLUMN_FORBED 4 and a
    // widest row of 5 give 320.
    const int columns = std::max({aColumnForBed, aWidestRow, 1});
    return aClientWidth / columns;
}

int ConfiguredMonitorIndex(int aMonitor, int aMonitorCount)
{
    // With 2 monitors, MONITOR 3 gives index 1; no monitors at all also gives 0.
    if (aMonitor <= 0 || aMonitorCount <= 0)
        return 0;
    return std::min(aMonitor, aMonitorCount) - 1;
}

QPoint FreePopupPosition(const QRect &aWorkArea, const QSize &aPopup, const std::vector<QRect> &aOpen)
{
    constexpr int gap = 8;
    // The top-left corner that would centre the popup in the work area.
    const QPoint centre(aWorkArea.left() + (aWorkArea.width() - aPopup.width()) / 2,
                        aWorkArea.top() + (aWorkArea.height() - aPopup.height()) / 2);
    const int cellWidth = aPopup.width() + gap;
    const int cellHeight = aPopup.height() + gap;
    // Enough cells to cover the work area on each side of the centre, plus one; the max keeps a
    // zero-sized popup from dividing by zero.
    const int reachX = aWorkArea.width() / std::max(1, cellWidth) + 1;
    const int reachY = aWorkArea.height() / std::max(1, cellHeight) + 1;
    std::vector<QPoint> cells;
    for (int dy = -reachY; dy <= reachY; ++dy)
        for (int dx = -reachX; dx <= reachX; ++dx)
            if (aWorkArea.contains(QRect(centre + QPoint(dx * cellWidth, dy * cellHeight), aPopup)))
                cells.push_back(centre + QPoint(dx * cellWidth, dy * cellHeight));
    // Nearest first by squared distance; the stable sort keeps scan order (upper rows, then left)
    // among equal distances.
    std::stable_sort(cells.begin(), cells.end(), [&centre](const QPoint &a, const QPoint &b) {
        const QPoint da = a - centre, db = b - centre;
        return QPoint::dotProduct(da, da) < QPoint::dotProduct(db, db);
    });
    for (const QPoint &cell : cells)
        if (std::none_of(
                aOpen.begin(), aOpen.end(), [&](const QRect &open) { return open.intersects(QRect(cell, aPopup)); }))
            return cell;
    // The centre is clamped so a popup larger than the work area still starts at its top-left
    // corner.
    return {std::max(aWorkArea.left(), centre.x()), std::max(aWorkArea.top(), centre.y())};
}
