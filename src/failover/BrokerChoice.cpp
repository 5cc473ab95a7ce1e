/*
 * Keeps the index of the broker address in use behind a mutex and reports each move to one
 * callback. Failed advances round the list only while the reported index is still the current one,
 * so several connections failing on the same address move the choice once. MoveTo jumps to a given
 * index and counts the jump. Both change the index under the lock and then call Move. Move reads
 * the address list without the lock, because the list is not changed after construction.
 */
#include "failover/BrokerChoice.h"

#include "failover/FailoverPolicy.h"

#include <utility>

TBrokerChoice::TBrokerChoice(std::vector<TBrokerAddress> aAddresses) : FAddresses(std::move(aAddresses))
{
    // An empty list gets one default address (empty host, port 0), so that index 0 always names an
    // element.
    if (FAddresses.empty())
        FAddresses.push_back({});
}

TBrokerChoice::TPick TBrokerChoice::Current() const
{
    std::lock_guard lock(FMutex);
    return {FIndex, FAddresses[size_t(FIndex)]};
}

TBrokerChoice::TPick TBrokerChoice::Failed(int aIndex)
{
    int from = 0;
    int to = 0;
    {
        std::lock_guard lock(FMutex);
        // A stale report (the choice has already left aIndex) or a list of one changes nothing,
        // answers the current pick and runs no callback.
        if (FIndex != aIndex || FAddresses.size() < 2)
            return {FIndex, FAddresses[size_t(FIndex)]};
        from = FIndex;
        // With three addresses, a failure at index 2 wraps round to 0.
        to = FIndex = NextBrokerIndex(FIndex, Count());
    }
    // Move takes the lock itself, so it must run after the block above has released the
    // non-recursive mutex.
    Move(from, to);
    return {to, FAddresses[size_t(to)]};
}

void TBrokerChoice::MoveTo(int aIndex)
{
    int from = 0;
    {
        std::lock_guard lock(FMutex);
        // An out-of-range index or the current one is ignored and not counted.
        if (aIndex < 0 || aIndex >= Count() || aIndex == FIndex)
            return;
        from = std::exchange(FIndex, aIndex);
        // Only planned moves are counted; moves made by Failed are not.
        ++FPlannedMoves;
    }
    Move(from, aIndex);
}

int TBrokerChoice::PlannedMoves() const
{
    std::lock_guard lock(FMutex);
    return FPlannedMoves;
}

void TBrokerChoice::SetOnMoved(TOnMoved aOnMoved)
{
    std::lock_guard lock(FMutex);
    FOnMoved = std::move(aOnMoved);
}

void TBrokerChoice::Move(int aFrom, int aTo)
{
    TOnMoved onMoved;
    {
        std::lock_guard lock(FMutex);
        // The copy lets the callback run outside the lock while SetOnMoved may replace it.
        onMoved = FOnMoved;
    }
    if (onMoved)
        onMoved({aFrom, FAddresses[size_t(aFrom)]}, {aTo, FAddresses[size_t(aTo)]});
}
