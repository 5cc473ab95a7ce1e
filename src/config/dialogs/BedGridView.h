#pragma once
// The bed grid as shown: one text cell per position, cells sized to fill the
// view, the first cell white on blue and the others black on silver.
#include "config/dialogs/BedGrid.h"

#include <QTableWidget>

class TBedGridView : public QTableWidget {
    Q_OBJECT
public:
    explicit TBedGridView(QWidget *parent);

    void Show(const TBedGrid &grid);
    // The cell under a point of the desktop; nothing outside the cells.
    std::optional<std::pair<int, int>> CellAt(const QPoint &globalPos) const; // column, row
    QPoint CellCentre(int column, int row) const;                             // in global coordinates

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitCells();
};
