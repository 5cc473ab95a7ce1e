#pragma once
// The order in which the request worker sends what was posted: a nurse's
// request goes ahead of every automatic one still waiting, so a click right
// after an alarm storm does not wait behind one receipt confirmation per
// alarm. Each kind keeps its own posting order; a request already on the
// network is never overtaken.

#include "protocol/uRequestPoster.h"

#include <deque>
#include <utility>

template <typename T>
class TRequestQueue {
public:
    void Push(TRequestKind aKind, T aItem) { Lane(aKind).push_back(std::move(aItem)); }
    bool Empty() const { return FNurse.empty() && FAutomatic.empty(); }
    // The next request to send; only when not Empty().
    T Pop()
    {
        std::deque<T> &lane = FNurse.empty() ? FAutomatic : FNurse;
        T item = std::move(lane.front());
        lane.pop_front();
        return item;
    }
    void Clear()
    {
        FNurse.clear();
        FAutomatic.clear();
    }

private:
    std::deque<T> &Lane(TRequestKind aKind) { return aKind == TRequestKind::Nurse ? FNurse : FAutomatic; }

    std::deque<T> FNurse;
    std::deque<T> FAutomatic;
};
