#pragma once
// The grid area: twelve row panels in a scroll box, one tile per configured
// position, the full grid or one bed alone in detail.

#include "station/views/GridLayoutRules.h"

#include <QScrollArea>

#include <array>
#include <functional>
#include <vector>

class QHBoxLayout;

class TWardGrid final : public QScrollArea {
    Q_OBJECT
public:
    // Makes the tile of one slot inside its row panel.
    using TTileMaker = std::function<QWidget *(QWidget *aRowPanel, const TGridSlot &aSlot, int aSlotIndex)>;

    explicit TWardGrid(QWidget *aParent = nullptr);

    // Builds the tiles once; answers the positions left out beyond the last slot.
    QStringList CreateBedGrid(const TGridPlan &aPlan, int aFrameHeight, const TTileMaker &aMakeTile);

    // 0 hides every row panel; 1..12 shows that one.
    void ShowBedRow(int aRow);
    void FitBedWidths();
    void SetColumnForBed(int aColumnForBed) { FColumnForBed = aColumnForBed; }
    // The empty spare row below the beds (SHOW_PANEL), as high as a tile.
    void ShowSpareRow(bool aShow);
    QWidget *PanelRow() const { return FPanelRow; }

    // One bed alone; answers its slot, or -1 (and nothing changes) when no
    // tile carries exactly that name.
    int ShowBedDetail(const QString &aBedName);
    // Back to the full grid.
    void RestoreGrid();

    int TotalBeds() const { return int(FTiles.size()); }
    QWidget *Tile(int aSlot) const { return aSlot >= 0 && aSlot < TotalBeds() ? FTiles[aSlot] : nullptr; }
    QWidget *RowPanel(int aRow) const { return aRow >= 1 && aRow <= kGridRowPanels ? FRowPanels[aRow - 1] : nullptr; }
    const std::vector<int> &ListRow() const { return FListRow; }
    int DetailSlot() const { return FDetailSlot; }
    int WidestRow() const;

protected:
    void resizeEvent(QResizeEvent *aEvent) override;

private:
    std::array<QWidget *, kGridRowPanels> FRowPanels{};
    std::array<QHBoxLayout *, kGridRowPanels> FRowLayouts{};
    QWidget *FPanelRow = nullptr;
    std::vector<QWidget *> FTiles;
    std::vector<TGridSlot> FSlots;
    std::vector<int> FListRow;
    int FFrameHeight = 0;
    int FColumnForBed = 3;
    int FDetailSlot = -1;
};
