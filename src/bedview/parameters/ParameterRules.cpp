/*
 * Derives the parameter tree's column percentages from the longest id, value and type texts.
 */
#include "bedview/parameters/ParameterRules.h"

#include <algorithm>

std::array<int, 3> ParameterColumnShares(const TParameterDevices &aDevices)
{
    std::array<qsizetype, 3> counters{10, 5, 10};
    for (const TParameterDevice &device : aDevices)
        for (const TParameterData &p : device.Parameters()) {
            counters[0] = std::max(counters[0], p.Id().size());
            counters[1] = std::max(counters[1], p.Value().size());
            counters[2] = std::max(counters[2], p.Type().size());
        }
    const qsizetype sum = counters[0] + counters[1] + counters[2];
    // The shares are truncated, so they may sum below 100: with no parameters the floors 10, 5 and
    // 10 give 40, 20 and 40.
    return {int(counters[0] * 100 / sum), int(counters[1] * 100 / sum), int(counters[2] * 100 / sum)};
}
