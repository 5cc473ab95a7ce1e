#pragma once
// The arithmetic behind the statistics, apart from the queries.

#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

// The p-th percentile (0..1) by linear interpolation between the sorted
// values; nothing for no values.
std::optional<double> Percentile(std::vector<double> aValues, double aP);

// The same over values given as value -> how many times it occurs.
std::optional<double> PercentileOfCounts(const std::map<qint64, qint64> &aCounts, double aP);

struct TConnectionMark {
    qint64 Ms = 0;
    enum Kind { Lost, Restored, RunEdge } What = Lost; // RunEdge: a start or a shutdown ends a loss
};

// Milliseconds without connection between aFrom and aTo, the marks in time
// order. A loss open at aFrom (the first mark is Restored) counts from aFrom;
// one still open at aTo counts to aTo.
qint64 DisconnectedMs(const std::vector<TConnectionMark> &aMarks, qint64 aFrom, qint64 aTo);
