#include "journal/huddle/ShiftClock.h"

#include <QStringList>

#include <algorithm>

std::optional<std::vector<QTime>> ParseShiftStarts(const QString &aText)
{
    std::vector<QTime> starts;
    for (const QString &part : aText.split(u',', Qt::SkipEmptyParts)) {
        const QTime time = QTime::fromString(part.trimmed(), QStringLiteral("HH:mm"));
        if (!time.isValid())
            return std::nullopt;
        starts.push_back(time);
    }
    std::sort(starts.begin(), starts.end());
    if (starts.empty() || std::adjacent_find(starts.begin(), starts.end()) != starts.end())
        return std::nullopt;
    return starts;
}

std::vector<QTime> ShiftStartsOrDefault(const QString &aSetting)
{
    if (auto starts = ParseShiftStarts(aSetting))
        return *starts;
    return *ParseShiftStarts(QString::fromLatin1(kDefaultShiftStarts));
}

TShiftSpan ShiftAt(qint64 aMs, const std::vector<QTime> &aStarts, const QTimeZone &aZone)
{
    // The starts of the day before, the day and the day after as instants:
    // a start that a clock change skips or repeats still has one instant,
    // and the shift is simply shorter or longer that night.
    const QDate day = QDateTime::fromMSecsSinceEpoch(aMs, aZone).date();
    std::vector<QDateTime> instants;
    for (int offset = -1; offset <= 1; ++offset)
        for (const QTime &start : aStarts)
            instants.emplace_back(day.addDays(offset), start, aZone);
    std::sort(instants.begin(), instants.end());
    const auto after = std::upper_bound(instants.begin(), instants.end(), aMs, [](qint64 ms, const QDateTime &t) {
        return ms < t.toMSecsSinceEpoch();
    });
    return {*(after - 1), *after};
}

std::vector<TShiftSpan> ShiftsOver(qint64 aFromMs, qint64 aToMs, const std::vector<QTime> &aStarts,
                                   const QTimeZone &aZone)
{
    std::vector<TShiftSpan> spans;
    for (qint64 at = aFromMs; at <= aToMs;) {
        spans.push_back(ShiftAt(at, aStarts, aZone));
        at = spans.back().End.toMSecsSinceEpoch();
    }
    return spans;
}
