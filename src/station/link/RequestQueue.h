#pragma once
// The order in which the request worker sends what was posted: a nurse's
// request goes ahead of every automatic one still waiting, so a click right
// after an alarm storm does not wait behind one receipt confirmation per
// alarm. Each kind keeps its own posting order, with one exception: requests
// with the same order key (one alarm's) leave in posting order whatever
// their kind, so an alarm's receipt confirmation still reaches the server
// before its take-in-charge. A request already on the network is never
// overtaken.

#include "protocol/uRequestPoster.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <utility>

template <typename T>
class TRequestQueue {
public:
    void Push(TRequestKind aKind, T aItem, QString aOrderKey = {})
    {
        Lane(aKind).push_back({std::move(aOrderKey), std::move(aItem)});
    }
    bool Empty() const { return FNurse.empty() && FAutomatic.empty(); }
    // The next request to send; only when not Empty().
    T Pop()
    {
        if (FNurse.empty())
            return Take(FAutomatic, FAutomatic.begin());
        const QString &key = FNurse.front().Key;
        if (!key.isEmpty()) {
            const auto earlier = std::find_if(
                FAutomatic.begin(), FAutomatic.end(), [&key](const TEntry &aEntry) { return aEntry.Key == key; });
            if (earlier != FAutomatic.end())
                return Take(FAutomatic, earlier);
        }
        return Take(FNurse, FNurse.begin());
    }
    void Clear()
    {
        FNurse.clear();
        FAutomatic.clear();
    }

private:
    struct TEntry {
        QString Key;
        T Item;
    };
    using TLane = std::deque<TEntry>;

    static T Take(TLane &aLane, typename TLane::iterator aAt)
    {
        T item = std::move(aAt->Item);
        aLane.erase(aAt);
        return item;
    }
    TLane &Lane(TRequestKind aKind) { return aKind == TRequestKind::Nurse ? FNurse : FAutomatic; }

    TLane FNurse;
    TLane FAutomatic;
};
