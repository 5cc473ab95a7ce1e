/*
 * Turns per-bed alarm counts into tile loads and header markup. TileLoads finds the count at the
 * tenth place among the beds with alarms and marks every bed that reaches it. TileLoadMarkup
 * escapes the header text and puts the count in place of %1.
 */
#include "bedview/load/TileLoad.h"

#include "bedview/markup/MarkupEscape.h"

#include <algorithm>
#include <functional>
#include <vector>

std::map<QString, TTileLoad> TileLoads(const QStringList &aBeds, const std::map<QString, int> &aCounts)
{
    std::map<QString, TTileLoad> loads;
    std::vector<int> busy; // the counts of the beds with alarms
    for (const QString &bed : aBeds) {
        const auto found = aCounts.find(bed);
        const int alarms = found == aCounts.end() ? 0 : std::max(0, found->second);
        // A bed listed twice keeps its first entry and joins busy only once; negative counts
        // become 0.
        if (loads.emplace(bed, TTileLoad{alarms, false}).second && alarms > 0)
            busy.push_back(alarms);
    }
    if (busy.empty())
        return loads;
    // Example: 25 busy beds give 25/10 = 2, so the threshold is the second highest count. Counts
    // 9, 7, 7 then mark all three beds. Four busy beds give 1, the highest count.
    const std::size_t tenth = std::max<std::size_t>(1, busy.size() / 10);
    // Sorting in descending order puts the tenth-largest count at index tenth−1 without a full
    // sort.
    std::nth_element(busy.begin(), busy.begin() + std::ptrdiff_t(tenth - 1), busy.end(), std::greater<>());
    const int threshold = busy[tenth - 1];
    for (auto &[bed, load] : loads)
        load.Noisiest = load.Alarms >= threshold;
    return loads;
}

QString TileLoadMarkup(const std::optional<TTileLoad> &aLoad, const TTileLoadTexts &aTexts)
{
    if (!aLoad)
        return {};
    // Only the marked number in bold: a whole bold text would push it off a
    // narrow header's line.
    const QString count = QString::number(aLoad->Alarms);
    if (aLoad->Noisiest)
        return MarkupEscape(aTexts.Noisiest).replace(QStringLiteral("%1"), QStringLiteral("<B>%1</B>").arg(count));
    return MarkupEscape(aTexts.Plain).replace(QStringLiteral("%1"), count);
}
