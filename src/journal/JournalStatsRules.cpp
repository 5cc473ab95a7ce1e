/*
 * Plain arithmetic for the statistics. It has two interpolated percentiles, one over a list and
 * one over a value-to-count map, and the length of connection loss within a window, taken from
 * time-ordered marks.
 */
#include "journal/JournalStatsRules.h"

#include <algorithm>
#include <cmath>

std::optional<double> Percentile(std::vector<double> aValues, double aP)
{
    if (aValues.empty())
        return std::nullopt;
    std::sort(aValues.begin(), aValues.end());
    // Example: the sorted values 10, 20, 30 and 40 at p 0.9 give rank 2.7, so the result is 30 +
    // (40 - 30) * 0.7 = 37.
    const double rank = std::clamp(aP, 0.0, 1.0) * double(aValues.size() - 1);
    const auto below = std::size_t(std::floor(rank));
    const auto above = std::min(below + 1, aValues.size() - 1);
    return aValues[below] + (aValues[above] - aValues[below]) * (rank - double(below));
}

std::optional<double> PercentileOfCounts(const std::map<qint64, qint64> &aCounts, double aP)
{
    qint64 total = 0;
    for (const auto &[value, count] : aCounts)
        total += std::max<qint64>(0, count);
    if (total == 0)
        return std::nullopt;
    // Negative counts count as none, and the ranks index the expanded values. Example: {5: 3, 9:
    // 1} at p 0.9 gives rank 2.7. Rank 2 falls on 5 and rank 3 falls on 9, so the result is 5 + 4
    // * 0.7 = 7.8.
    const double rank = std::clamp(aP, 0.0, 1.0) * double(total - 1);
    const auto below = qint64(std::floor(rank));
    const qint64 above = std::min(below + 1, total - 1);
    // The values at the two ranks, walking the counts once.
    std::optional<double> atBelow, atAbove;
    qint64 seen = 0;
    for (const auto &[value, count] : aCounts) {
        seen += std::max<qint64>(0, count);
        if (!atBelow && below < seen)
            atBelow = double(value);
        if (above < seen) {
            atAbove = double(value);
            break;
        }
    }
    return *atBelow + (*atAbove - *atBelow) * (rank - double(below));
}

qint64 DisconnectedMs(const std::vector<TConnectionMark> &aMarks, qint64 aFrom, qint64 aTo)
{
    qint64 total = 0;
    // A first mark of Restored means the loss began before the window, so it is open from aFrom.
    bool lost = !aMarks.empty() && aMarks.front().What == TConnectionMark::Restored;
    qint64 lostSince = aFrom;
    for (const TConnectionMark &mark : aMarks) {
        if (mark.What == TConnectionMark::Lost) {
            if (!lost)
                lostSince = mark.Ms;
            lost = true;
        } else if (lost) {
            // Restored and RunEdge both end a loss. Each span is clipped to aFrom..aTo, and a span
            // wholly outside the window adds zero; repeated Lost marks keep the first start.
            total += std::max<qint64>(0, std::min(mark.Ms, aTo) - std::max(lostSince, aFrom));
            lost = false;
        }
    }
    if (lost)
        total += std::max<qint64>(0, aTo - std::max(lostSince, aFrom));
    return total;
}
