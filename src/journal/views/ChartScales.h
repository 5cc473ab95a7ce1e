#pragma once
// How the statistics' charts show their scales: count axes in whole numbers
// and category labels (beds, days, hours) that are never cut.

// A count axis from 0 to Max with a tick every Step, both whole numbers.
struct TCountAxis {
    int Max = 1;
    int Step = 1;
    bool operator==(const TCountAxis &) const = default;
};

// At most this many steps up a count axis: its labels stay apart.
inline constexpr int kMaxCountSteps = 6;

// The axis for counts up to aLargest: a step of 1, 2 or 5 times a power of
// ten, the top the first whole step at or above aLargest (1 when there is
// nothing to count, so the axis still reads 0 and 1).
TCountAxis CountAxis(int aLargest);

// Bars per label on a category axis: 1 when a label's extent along the axis
// (its width under bars that stand, its height beside bars that lie) fits
// the room of one bar; else a label every few bars, the first included, each
// label having the room of the bars up to the next one shown.
int BarsPerLabel(int aLabelExtent, double aBarRoom);
