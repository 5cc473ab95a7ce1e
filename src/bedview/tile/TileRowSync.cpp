#include "bedview/tile/TileRowSync.h"

#include <unordered_set>

TRowEdits RowEdits(const std::vector<quint64> &aShown, const std::vector<quint64> &aWanted)
{
    const std::unordered_set<quint64> wanted(aWanted.begin(), aWanted.end());
    const std::unordered_set<quint64> shown(aShown.begin(), aShown.end());
    std::vector<quint64> keptShown, keptWanted;
    for (quint64 key : aShown)
        if (wanted.count(key))
            keptShown.push_back(key);
    for (quint64 key : aWanted)
        if (shown.count(key))
            keptWanted.push_back(key);
    const bool sameOrder = keptShown == keptWanted;

    TRowEdits edits;
    for (int i = int(aShown.size()) - 1; i >= 0; --i)
        if (!sameOrder || !wanted.count(aShown[size_t(i)]))
            edits.Removed.push_back(i);
    for (int i = 0; i < int(aWanted.size()); ++i)
        if (!sameOrder || !shown.count(aWanted[size_t(i)]))
            edits.Inserted.push_back(i);
    return edits;
}
