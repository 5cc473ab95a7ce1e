#pragma once
// How many whole days the journal keeps.

#include <QDate>

#include <optional>

inline constexpr int kDefaultJournalDays = 400;

// The first local day (Julian day number) that stays with aDays days kept,
// today included; nothing when aDays is 0 (keep everything).
inline std::optional<qint64> FirstJournalDayKept(const QDate &aToday, int aDays)
{
    if (aDays <= 0 || !aToday.isValid())
        return std::nullopt;
    return aToday.toJulianDay() - aDays + 1;
}
