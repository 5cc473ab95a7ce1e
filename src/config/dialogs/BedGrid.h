#pragma once
// The bed arrangement of the configuration dialog as plain data: a grid of
// cells standing for the [row,column] position sections of the INI file,
// and the rules that fill it, check it and turn it into position writes.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TBedGrid {
public:
    // Position sections the station knows: rows 1 to 13, columns 1 to 9.
    static constexpr int MaxRows = 13;
    static constexpr int MaxColumns = 9;
    static inline const QString RemovedMark = QStringLiteral("-"); // a removed repeat
    static inline const QString HoleMark = QStringLiteral("_");    // a gap kept on the display

    // 4 columns above a setting of 3, else 3; rows (columns + 15) div columns.
    static int ColumnsFor(int columnSetting);
    static int RowsFor(int columns);
    static TBedGrid ForSetting(int columnSetting);

    TBedGrid(int columns, int rows);

    int Columns() const { return fColumns; }
    int Rows() const { return fRows; }
    const QString &Cell(int column, int row) const; // both 0-based
    void SetCell(int column, int row, const QString &text);
    bool Contains(int column, int row) const;
    // Grows (never shrinks) to at least the given size, keeping the cells.
    void GrowTo(int columns, int rows);
    static bool IsBed(const QString &cell) { return !cell.isEmpty() && cell != RemovedMark && cell != HoleMark; }
    QStringList Beds() const; // in row order
    bool operator==(const TBedGrid &other) const = default;

private:
    int fColumns;
    int fRows;
    QStringList fCells; // row by row
};

// A bed found a second time; positions as column,row, 0-based.
struct TRepeatedBed {
    QString bed;
    int column;
    int row;
    int firstColumn;
    int firstRow;
    bool operator==(const TRepeatedBed &) const = default;
};

// One BED value for the position section row,column (1-based).
struct TBedWrite {
    int row;
    int column;
    QString value;
    bool operator==(const TBedWrite &) const = default;
};

struct TGridLoad {
    TBedGrid grid;
    std::vector<TRepeatedBed> repeats; // left out of the grid
};

// Reads BED of every position section through `readBed(row, column)`
// (1-based). The grid is sized from the column setting and grown so that
// every configured position shows: a save must never erase a bed it did not
// show. A bed found twice keeps its first position only.
TGridLoad LoadGrid(int columnSetting, const std::function<QString(int row, int column)> &readBed);

// The identifiers of the parser's bed list entries: the text before the
// first "=".
QStringList BedIdentifiers(const QStringList &entries);

struct TPlacement {
    TBedGrid grid;
    int leftOut = 0; // beds beyond the last cell
};

// Places the beds row by row from the left of a grid sized for the setting;
// stops at the last cell.
TPlacement PlaceBeds(int columnSetting, const QStringList &beds);

// Replaces every later repeat of a bed in the grid by RemovedMark and
// reports it.
std::vector<TRepeatedBed> MarkRepeats(TBedGrid &grid);

// All the writes of a bed-list update, in order: an empty BED for every
// position 1,1 to 13,9, then every cell of the used rows ("-" as empty), then
// HoleMark for each empty cell left of its row's last bed.
std::vector<TBedWrite> PositionWrites(const TBedGrid &grid);

// "column,row" as the messages show a position.
QString PositionText(int column, int row);
