#pragma once
// The ward's shifts: the local times they start at ([SETTING] SHIFT_STARTS)
// and the span of wall-clock time each one covers in a time zone, so a night
// shift across midnight or a daylight-saving change is one shift of its true
// length.

#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <optional>
#include <vector>

inline constexpr const char *kDefaultShiftStarts = "07:00,15:00,23:00";

// "07:00,15:00,23:00": HH:mm times, any order, blanks allowed; nothing for an
// empty list, a time that does not read or one given twice.
std::optional<std::vector<QTime>> ParseShiftStarts(const QString &aText);

// The setting's shifts, the default ones when it is empty or does not read.
std::vector<QTime> ShiftStartsOrDefault(const QString &aSetting);

struct TShiftSpan {
    QDateTime Start; // in the zone given
    QDateTime End;   // the next shift's start

    bool operator==(const TShiftSpan &) const = default;
};

// The shift holding the instant aMs. aStarts sorted, not empty.
TShiftSpan ShiftAt(qint64 aMs, const std::vector<QTime> &aStarts, const QTimeZone &aZone);

// Every shift overlapping [aFromMs, aToMs], in time order.
std::vector<TShiftSpan> ShiftsOver(qint64 aFromMs, qint64 aToMs, const std::vector<QTime> &aStarts,
                                   const QTimeZone &aZone);
