/*
 * A scroll area that lays bed tiles out in a fixed set of row panels, all hidden until a plan uses
 * them, with a spare row below. CreateBedGrid asks aMakeTile for each planned slot, adds the tile
 * to its row and records it in FTiles and FSlots at the same index, while FListRow notes the rows
 * in use. FitBedWidths gives every visible tile one width taken from the viewport, and does so
 * again on each resize. ShowBedDetail hides every tile but one and stretches its row to the
 * viewport; RestoreGrid shows them all again.
 */
#include "station/views/WardGrid.h"

#include "bedview/markup/WidgetColors.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

TWardGrid::TWardGrid(QWidget *aParent) : QScrollArea(aParent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget;
    SetBackground(*content, Qt::black);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (int i = 0; i < kGridRowPanels; ++i) {
        auto *panel = new QWidget(content);
        panel->setObjectName(QStringLiteral("BedRowPanel%1").arg(i + 1));
        auto *line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->setAlignment(Qt::AlignLeft);
        panel->hide();
        rows->addWidget(panel);
        FRowPanels[i] = panel;
        FRowLayouts[i] = line;
    }
    FPanelRow = new QWidget(content);
    FPanelRow->setObjectName(QStringLiteral("PanelRow"));
    FPanelRow->hide();
    rows->addWidget(FPanelRow);
    rows->addStretch(1);
    setWidget(content);
}

void TWardGrid::ShowSpareRow(bool aShow)
{
    // A frame height below zero gives the spare row a height of 0.
    FPanelRow->setFixedHeight(std::max(0, FFrameHeight));
    FPanelRow->setVisible(aShow);
}

QStringList TWardGrid::CreateBedGrid(const TGridPlan &aPlan, int aFrameHeight, const TTileMaker &aMakeTile)
{
    FFrameHeight = aFrameHeight;
    // Every row is hidden first; only the rows the plan uses are shown again.
    ShowBedRow(0);
    FListRow.clear();
    for (const TGridSlot &slot : aPlan.Slots) {
        // slot.Panel counts from 1 and must lie within kGridRowPanels.
        QWidget *panel = FRowPanels[slot.Panel - 1];
        if (std::find(FListRow.begin(), FListRow.end(), slot.Panel) == FListRow.end()) {
            ShowBedRow(slot.Panel);
            FListRow.push_back(slot.Panel);
        }
        // FTiles and FSlots are appended to, so the index passed to aMakeTile is the tile's
        // position in both.
        QWidget *tile = aMakeTile(panel, slot, int(FTiles.size()));
        FRowLayouts[slot.Panel - 1]->addWidget(tile);
        FTiles.push_back(tile);
        FSlots.push_back(slot);
    }
    FitBedWidths();
    return aPlan.Ignored;
}

void TWardGrid::ShowBedRow(int aRow)
{
    if (aRow == 0) {
        for (QWidget *panel : FRowPanels)
            panel->hide();
        return;
    }
    if (QWidget *panel = RowPanel(aRow)) {
        // With no frame height set, the row keeps the height its layout gives it.
        if (FFrameHeight > 0)
            panel->setFixedHeight(FFrameHeight);
        panel->show();
    }
}

int TWardGrid::WidestRow() const
{
    // Example: slots in panels 1, 1 and 2 give counts {2, 1, 0, ...}, so the widest row holds 2.
    std::array<int, kGridRowPanels> count{};
    for (const TGridSlot &slot : FSlots)
        ++count[slot.Panel - 1];
    return *std::max_element(count.begin(), count.end());
}

void TWardGrid::FitBedWidths()
{
    if (FTiles.empty())
        return;
    const int client = viewport()->width();
    const int width = FDetailSlot >= 0 ? client : FitBedWidth(client, FColumnForBed, WidestRow());
    for (QWidget *tile : FTiles)
        if (!tile->isHidden())
            tile->setFixedWidth(std::max(1, width));
}

int TWardGrid::ShowBedDetail(const QString &aBedName)
{
    int match = -1;
    // The first slot with this bed name wins.
    for (int i = 0; i < TotalBeds() && match < 0; ++i)
        if (FSlots[i].BedName == aBedName)
            match = i;
    if (match < 0)
        return -1;
    FDetailSlot = match;
    ShowBedRow(0);
    for (int i = 0; i < TotalBeds(); ++i)
        FTiles[i]->setVisible(i == match);
    QWidget *panel = FRowPanels[FSlots[match].Panel - 1];
    // The row grows to at least the viewport's height, so the single tile fills the view.
    panel->setFixedHeight(std::max(FFrameHeight, viewport()->height()));
    panel->show();
    FitBedWidths();
    return match;
}

void TWardGrid::RestoreGrid()
{
    FDetailSlot = -1;
    for (QWidget *tile : FTiles)
        tile->show();
    for (int row : FListRow)
        ShowBedRow(row);
    FitBedWidths();
}

void TWardGrid::resizeEvent(QResizeEvent *aEvent)
{
    // The viewport width has changed, so the tiles are refitted after the base class resizes.
    QScrollArea::resizeEvent(aEvent);
    FitBedWidths();
}
