#pragma once
// How a list that shows rows by key becomes one that shows another sequence
// of keys, each row that stays being kept (never re-used for another key):
// a click judged on a row then always lands on the alarm that row showed.

#include <QtGlobal>

#include <vector>

struct TRowEdits {
    std::vector<int> Removed;  // indices in the shown list, highest first
    std::vector<int> Inserted; // indices in the wanted list, lowest first
};

// Rows kept are those whose key is in both; when they are not in the same
// order in both, every row is made again.
TRowEdits RowEdits(const std::vector<quint64> &aShown, const std::vector<quint64> &aWanted);
