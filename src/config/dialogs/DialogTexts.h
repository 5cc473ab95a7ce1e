/*
 * Builds the configuration dialog's notices from string-table numbers 255 to 258, filling in bed
 * names, position sections and file names with QString::arg. FillS fills "%s" placeholders from
 * left to right.
 */
#pragma once
// Notices of the configuration dialog, and the filling of the table's "%s"
// placeholders.
#include "config/dialogs/BedGrid.h"
#include "l10n/fmResourceLocalizer.h"

#include <QString>
#include <QStringList>

namespace dialog_texts {

inline constexpr int kBedRepeatedOnOpenText = 255;
inline constexpr int kBedsLeftOutText = 256;
inline constexpr int kEmptyGridText = 257;
inline constexpr int kPositionsNotWrittenText = 258;

// Replaces each "%s" in turn by the next value.
inline QString FillS(QString text, const QStringList &values)
{
    for (const QString &value : values) {
        // Surplus values are ignored and unfilled placeholders stay as they are: FillS("%s and
        // %s", {"a"}) gives "a and %s".
        const auto at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

inline QString Section(int column, int row)
{
    // Sections are written row first and 1-based, as in the INI file: column 2, row 0 gives
    // "[1,3]".
    return QStringLiteral("[%1,%2]").arg(row + 1).arg(column + 1);
}

inline QString RepeatedOnOpen(const TRepeatedBed &r)
{
    // %1 is the bed, %2 the position where it was first found, and %3 the position of the repeat.
    return TDAResourceLocalizer::Text(kBedRepeatedOnOpenText)
        .arg(r.bed, Section(r.firstColumn, r.firstRow), Section(r.column, r.row));
}

inline QString BedsLeftOut(int count)
{
    return TDAResourceLocalizer::Text(kBedsLeftOutText).arg(count);
}

inline QString EmptyGridQuestion()
{
    return TDAResourceLocalizer::MessageText(TDAResourceLocalizer::Text(kEmptyGridText));
}

inline QString PositionsNotWritten(const QString &fileName)
{
    return TDAResourceLocalizer::Text(kPositionsNotWrittenText).arg(fileName);
}

} // namespace dialog_texts
