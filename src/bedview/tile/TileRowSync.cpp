#include "bedview/tile/TileRowSync.h"

#include <algorithm>

namespace {

// A tile holds a few dozen rows at most: a sorted copy searched by halves
// costs less than a hash set built for each change.
std::vector<quint64> Sorted(std::vector<quint64> aKeys)
{
    std::sort(aKeys.begin(), aKeys.end());
    return aKeys;
}

bool Holds(const std::vector<quint64> &aSorted, quint64 aKey)
{
    return std::binary_search(aSorted.begin(), aSorted.end(), aKey);
}

} // namespace

TRowEdits RowEdits(const std::vector<quint64> &aShown, const std::vector<quint64> &aWanted)
{
    const std::vector<quint64> wanted = Sorted(aWanted);
    const std::vector<quint64> shown = Sorted(aShown);
    std::vector<quint64> keptShown, keptWanted;
    keptShown.reserve(aShown.size());
    keptWanted.reserve(aWanted.size());
    for (quint64 key : aShown)
        if (Holds(wanted, key))
            keptShown.push_back(key);
    for (quint64 key : aWanted)
        if (Holds(shown, key))
            keptWanted.push_back(key);
    const bool sameOrder = keptShown == keptWanted;

    TRowEdits edits;
    for (int i = int(aShown.size()) - 1; i >= 0; --i)
        if (!sameOrder || !Holds(wanted, aShown[size_t(i)]))
            edits.Removed.push_back(i);
    for (int i = 0; i < int(aWanted.size()); ++i)
        if (!sameOrder || !Holds(shown, aWanted[size_t(i)]))
            edits.Inserted.push_back(i);
    return edits;
}
