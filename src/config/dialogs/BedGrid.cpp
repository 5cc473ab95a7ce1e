/*
 * Holds the bed layout as a row-major grid of cell texts and converts it from and to (row, column)
 * positions counted from 1. LoadGrid reads positions, grows the grid to the furthest bed and
 * reports repeats. PlaceBeds fills a fresh grid in reading order. MarkRepeats swaps later copies
 * of a bed for RemovedMark, and PositionWrites turns the grid back into position writes.
 */
#include "config/dialogs/BedGrid.h"

#include <algorithm>
#include <map>

namespace {
const QString NoText;
}

int TBedGrid::ColumnsFor(int columnSetting)
{
    // Any setting above 3 gives 4 columns; every other value, zero and negatives included, gives
    // 3.
    return columnSetting > 3 ? 4 : 3;
}

int TBedGrid::RowsFor(int columns)
{
    // Enough rows for 16 beds, rounded up: 3 columns give 18 / 3 = 6 rows, 4 columns give 19 / 4 =
    // 4.
    return (columns + 15) / columns;
}

TBedGrid TBedGrid::ForSetting(int columnSetting)
{
    const int columns = ColumnsFor(columnSetting);
    return TBedGrid(columns, RowsFor(columns));
}

TBedGrid::TBedGrid(int columns, int rows)
    : fColumns(std::clamp(columns, 1, MaxColumns)), fRows(std::clamp(rows, 1, MaxRows))
{
    fCells.resize(qsizetype(fColumns) * fRows);
}

bool TBedGrid::Contains(int column, int row) const
{
    return column >= 0 && row >= 0 && column < fColumns && row < fRows;
}

const QString &TBedGrid::Cell(int column, int row) const
{
    // Outside the grid a read gives an empty text and SetCell does nothing.
    return Contains(column, row) ? fCells[row * fColumns + column] : NoText;
}

void TBedGrid::SetCell(int column, int row, const QString &text)
{
    if (Contains(column, row))
        fCells[row * fColumns + column] = text;
}

void TBedGrid::GrowTo(int columns, int rows)
{
    // Never shrinks: each side keeps the larger size, and old cells keep their place. LoadGrid's
    // GrowTo(0, 0) when no bed was found leaves the ForSetting grid as it is.
    TBedGrid grown(std::max(columns, fColumns), std::max(rows, fRows));
    for (int row = 0; row < fRows; ++row)
        for (int column = 0; column < fColumns; ++column)
            grown.SetCell(column, row, Cell(column, row));
    *this = grown;
}

QStringList TBedGrid::Beds() const
{
    QStringList beds;
    for (const QString &cell : fCells)
        if (IsBed(cell))
            beds << cell;
    return beds;
}

QString PositionText(int column, int row)
{
    return QString::number(column) + QLatin1Char(',') + QString::number(row);
}

TGridLoad LoadGrid(int columnSetting, const std::function<QString(int row, int column)> &readBed)
{
    TGridLoad load{TBedGrid::ForSetting(columnSetting), {}};
    struct Found {
        QString bed;
        int column;
        int row;
    };
    std::vector<Found> found;
    int columns = 0;
    int rows = 0;
    // Scans every position row by row; columns and rows end as the largest 1-based indices of a
    // bed, which is the size the grid needs.
    for (int row = 1; row <= TBedGrid::MaxRows; ++row)
        for (int column = 1; column <= TBedGrid::MaxColumns; ++column) {
            const QString bed = readBed(row, column).trimmed();
            if (!TBedGrid::IsBed(bed))
                continue;
            found.push_back({bed, column - 1, row - 1});
            columns = std::max(columns, column);
            rows = std::max(rows, row);
        }
    load.grid.GrowTo(columns, rows);
    for (const Found &f : found) {
        // Finds the first entry in scan order with the same bed; any later one is reported with
        // both positions and left out of the grid.
        const auto first = std::find_if(found.begin(), found.end(), [&](const Found &o) { return o.bed == f.bed; });
        if (&*first != &f) {
            load.repeats.push_back({f.bed, f.column, f.row, first->column, first->row});
            continue;
        }
        load.grid.SetCell(f.column, f.row, f.bed);
    }
    return load;
}

QStringList BedIdentifiers(const QStringList &entries)
{
    QStringList beds;
    for (const QString &entry : entries)
        beds << entry.section(QLatin1Char('='), 0, 0);
    return beds;
}

TPlacement PlaceBeds(int columnSetting, const QStringList &beds)
{
    TPlacement placement{TBedGrid::ForSetting(columnSetting), 0};
    const int cells = placement.grid.Columns() * placement.grid.Rows();
    for (int i = 0; i < beds.size(); ++i) {
        if (i >= cells) {
            // Beds beyond the grid are counted, not placed: 20 beds in a 3 by 6 grid leave 2 out.
            placement.leftOut = int(beds.size()) - cells;
            break;
        }
        // Reading order: with 4 columns, index 5 goes to column 1, row 1.
        placement.grid.SetCell(i % placement.grid.Columns(), i / placement.grid.Columns(), beds[i]);
    }
    return placement;
}

namespace {

// Any non-empty text counts, marks included, not only beds.
bool RowUsed(const TBedGrid &grid, int row)
{
    for (int column = 0; column < grid.Columns(); ++column)
        if (!grid.Cell(column, row).isEmpty())
            return true;
    return false;
}

// Gives -1 for a row without a bed, so no hole is marked there.
int LastBed(const TBedGrid &grid, int row)
{
    for (int column = grid.Columns() - 1; column >= 0; --column)
        if (TBedGrid::IsBed(grid.Cell(column, row)))
            return column;
    return -1;
}

} // namespace

std::vector<TRepeatedBed> MarkRepeats(TBedGrid &grid)
{
    std::vector<TRepeatedBed> repeats;
    struct Seen {
        int column;
        int row;
    };
    std::map<QString, Seen> seen;
    for (int row = 0; row < grid.Rows(); ++row) {
        if (!RowUsed(grid, row))
            continue;
        for (int column = 0; column < grid.Columns(); ++column) {
            const QString bed = grid.Cell(column, row);
            if (!TBedGrid::IsBed(bed))
                continue;
            // try_emplace keeps the first position of each bed; rows are scanned top down, so the
            // earlier copy stays.
            const auto [it, isNew] = seen.try_emplace(bed, Seen{column, row});
            if (isNew)
                continue;
            repeats.push_back({bed, column, row, it->second.column, it->second.row});
            grid.SetCell(column, row, TBedGrid::RemovedMark);
        }
    }
    return repeats;
}

std::vector<TBedWrite> PositionWrites(const TBedGrid &grid)
{
    std::vector<TBedWrite> writes;
    // Every possible position is cleared first, so beds outside the current grid are erased; the
    // grid's own writes come later in the list.
    for (int row = 1; row <= TBedGrid::MaxRows; ++row)
        for (int column = 1; column <= TBedGrid::MaxColumns; ++column)
            writes.push_back({row, column, QString()});
    std::vector<TBedWrite> holes;
    for (int row = 0; row < grid.Rows(); ++row) {
        if (!RowUsed(grid, row))
            continue;
        const int last = LastBed(grid, row);
        for (int column = 0; column < grid.Columns(); ++column) {
            const QString &cell = grid.Cell(column, row);
            // RemovedMark is written as an empty text, which erases the repeated bed's position.
            writes.push_back({row + 1, column + 1, cell == TBedGrid::RemovedMark ? QString() : cell});
            // Only gaps left of the row's last bed become holes: cells A, empty, B give a hole at
            // row 1, column 2; empties after B stay empty.
            if (cell.isEmpty() && column < last)
                holes.push_back({row + 1, column + 1, TBedGrid::HoleMark});
        }
    }
    // The holes come last, after the empty write of the same position.
    writes.insert(writes.end(), holes.begin(), holes.end());
    return writes;
}
