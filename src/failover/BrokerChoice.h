#pragma once
// The one broker every connection of the station uses now, shared across
// their threads. A connection that fails on the address in use moves the
// choice to the next one; others failing on the same address afterwards find
// it moved already and follow, so the station ends up on one broker.

#include "failover/BrokerList.h"

#include <functional>
#include <mutex>
#include <vector>

class TBrokerChoice {
public:
    struct TPick {
        int Index = 0;
        TBrokerAddress Address;
    };
    // Runs on the thread that caused the move, outside the lock.
    using TOnMoved = std::function<void(const TPick &aFrom, const TPick &aTo)>;

    explicit TBrokerChoice(std::vector<TBrokerAddress> aAddresses);

    TPick Current() const;
    int Count() const { return int(FAddresses.size()); }
    bool OnPreferred() const { return Current().Index == 0; }

    // A connection to aIndex failed: moves on unless the choice has left
    // aIndex already. Answers the address to try next.
    TPick Failed(int aIndex);
    // Moves to aIndex (going back to the preferred broker).
    void MoveTo(int aIndex);
    void SetOnMoved(TOnMoved aOnMoved);

private:
    void Move(int aFrom, int aTo);

    std::vector<TBrokerAddress> FAddresses; // never empty, fixed after construction
    mutable std::mutex FMutex;
    int FIndex = 0;
    TOnMoved FOnMoved;
};
