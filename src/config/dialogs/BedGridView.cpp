/*
 * Shows a TBedGrid in a read-only table with hidden headers, no scroll bars, no selection and no
 * focus, and maps desktop points to cells and back for the bed panels dragged onto it. Show
 * rebuilds every item from the grid and then calls FitCells, which splits the viewport evenly
 * among the cells. resizeEvent repeats that split, so the cells keep filling the view. CellAt and
 * CellCentre both work in global coordinates by going through the viewport.
 */
#include "config/dialogs/BedGridView.h"

#include <QHeaderView>

TBedGridView::TBedGridView(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("gridBeds"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum section size of 10 lets FitCells shrink the cells below the header's default size
    // when the grid has many rows or columns.
    horizontalHeader()->setMinimumSectionSize(10);
    verticalHeader()->setMinimumSectionSize(10);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
}

void TBedGridView::Show(const TBedGrid &grid)
{
    // clear() drops the items of the previous grid before the counts change, so no old text is
    // left in a cell.
    clear();
    setColumnCount(grid.Columns());
    setRowCount(grid.Rows());
    QFont font = this->font();
    font.setPointSize(16);
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.Columns(); ++column) {
            auto *item = new QTableWidgetItem(grid.Cell(column, row));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(font);
            // Only the 0,0 cell stands out from the rest.
            const bool first = row == 0 && column == 0;
            item->setBackground(first ? QColor(Qt::blue) : QColor(0xC0, 0xC0, 0xC0));
            item->setForeground(first ? QColor(Qt::white) : QColor(Qt::black));
            // With ItemIsEnabled alone, the items can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            setItem(row, column, item);
        }
    FitCells();
}

std::optional<std::pair<int, int>> TBedGridView::CellAt(const QPoint &globalPos) const
{
    const QPoint local = viewport()->mapFromGlobal(globalPos);
    // A point over the frame or outside the widget gives nothing.
    if (!viewport()->rect().contains(local))
        return std::nullopt;
    const int row = rowAt(local.y());
    const int column = columnAt(local.x());
    // rowAt and columnAt give -1 below the last row or right of the last column, where the
    // viewport is larger than the cells.
    if (row < 0 || column < 0)
        return std::nullopt;
    return std::make_pair(column, row);
}

QPoint TBedGridView::CellCentre(int column, int row) const
{
    return viewport()->mapToGlobal(visualRect(model()->index(row, column)).center());
}

void TBedGridView::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    FitCells();
}

void TBedGridView::FitCells()
{
    // An empty table returns early, which also keeps the divisions below from dividing by zero.
    if (columnCount() == 0 || rowCount() == 0)
        return;
    // Integer division spreads the size evenly, and any remainder stays empty at the right or
    // bottom. For example, a viewport 602 wide with 3 columns gives (602 - 2) / 3 = 200 per
    // column.
    const int width = (viewport()->width() - 2) / columnCount();
    const int height = (viewport()->height() - 2) / rowCount();
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, width);
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, height);
}
