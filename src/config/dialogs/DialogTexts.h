#pragma once
// Notices of the configuration dialog that the string table has no text
// for yet, and the filling of the table's "%s" placeholders.
#include "config/dialogs/BedGrid.h"

#include <QString>
#include <QStringList>

namespace dialog_texts {

// Replaces each "%s" in turn by the next value.
inline QString FillS(QString text, const QStringList &values)
{
    for (const QString &value : values) {
        const auto at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

inline QString Section(int column, int row)
{
    return QStringLiteral("[%1,%2]").arg(row + 1).arg(column + 1);
}

inline QString RepeatedOnOpen(const TRepeatedBed &r)
{
    return QStringLiteral("Bed %1 is configured in %2 and again in %3; it is shown in %2 only.")
        .arg(r.bed, Section(r.firstColumn, r.firstRow), Section(r.column, r.row));
}

inline QString BedsLeftOut(int count)
{
    return QStringLiteral("The grid is full: %1 bed(s) of the list were left out. Choose more columns to place them.")
        .arg(count);
}

inline QString EmptyGridQuestion()
{
    return QStringLiteral("No bed is placed in the grid: saving removes every bed from the ward display.\n"
                          "Save an empty bed grid?");
}

inline QString PositionsNotWritten(const QString &fileName)
{
    return QStringLiteral("Unable to write to %1").arg(fileName);
}

} // namespace dialog_texts
