#include "journal/views/ChartScales.h"

#include <algorithm>
#include <cmath>

namespace {
// Around a label: the chart's padding on both sides and a gap.
constexpr int kLabelMargin = 12;
} // namespace

TCountAxis CountAxis(int aLargest)
{
    if (aLargest <= 0)
        return {};
    for (int power = 1;; power *= 10) {
        for (int nice : {1, 2, 5}) {
            const int step = nice * power;
            const int steps = (aLargest + step - 1) / step;
            if (steps <= kMaxCountSteps)
                return {steps * step, step};
        }
    }
}

int BarsPerLabel(int aLabelExtent, double aBarRoom)
{
    if (aBarRoom <= 0)
        return 1; // not laid out yet
    return std::max(1, int(std::ceil((aLabelExtent + kLabelMargin) / aBarRoom)));
}
