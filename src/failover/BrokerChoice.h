#pragma once
// The broker new connections of the station go to, shared across their
// threads. A connection that fails on the address in use moves the choice to
// the next one; others failing on the same address afterwards find it moved
// already. A working connection stays where it is: only a planned move
// (MoveTo, the way back to the preferred broker once it answered) asks every
// connection to follow, each opening its new session before leaving the old.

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
    // The address at aIndex of the list (0 <= aIndex < Count()).
    const TBrokerAddress &At(int aIndex) const { return FAddresses[size_t(aIndex)]; }
    bool OnPreferred() const { return Current().Index == 0; }

    // A connection to aIndex failed: moves on unless the choice has left
    // aIndex already. Answers the address to try next.
    TPick Failed(int aIndex);
    // Moves to aIndex (going back to the preferred broker) and asks every
    // connection to follow: PlannedMoves() counts these moves.
    void MoveTo(int aIndex);
    int PlannedMoves() const;
    void SetOnMoved(TOnMoved aOnMoved);

private:
    void Move(int aFrom, int aTo);

    std::vector<TBrokerAddress> FAddresses; // never empty, fixed after construction
    mutable std::mutex FMutex;
    int FIndex = 0;
    int FPlannedMoves = 0;
    TOnMoved FOnMoved;
};
