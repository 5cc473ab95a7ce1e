/*
 * Handlers are stored per exact message type in subscription order, with ids counting up from 1.
 * Unsubscribing only marks an entry. Marked entries are erased once no delivery is running,
 * tracked by a depth counter, so handlers may send, subscribe or unsubscribe during delivery.
 */
#include "protocol/uMessaging.h"

#include <algorithm>

TMessageManager &TMessageManager::DefaultManager()
{
    static TMessageManager manager;
    return manager;
}

TMessageManager::TSubscriptionId TMessageManager::Subscribe(std::type_index aClass,
                                                            std::function<void(TMessageBase &)> aHandler)
{
    const TSubscriptionId id = FNextId++;
    FHandlers[aClass].push_back({id, std::move(aHandler), false});
    return id;
}

void TMessageManager::Unsubscribe(TSubscriptionId aId)
{
    for (auto &[type, handlers] : FHandlers) {
        for (auto &subscription : handlers) {
            if (subscription.Id == aId && !subscription.Removed) {
                subscription.Removed = true;
                FHasUnsubscribed = true;
                // Outside any delivery the entry is erased at once.
                if (FDeliveryDepth == 0)
                    DropUnsubscribed();
                return;
            }
        }
    }
}

void TMessageManager::Deliver(std::type_index aClass, TMessageBase &aMessage)
{
    const auto found = FHandlers.find(aClass);
    if (found == FHandlers.end())
        return;
    THandlers &handlers = found->second;
    // Handlers subscribed while this message is delivered wait for the next one.
    const std::size_t count = handlers.size();
    struct TDepthGuard {
        TMessageManager &Manager;
        explicit TDepthGuard(TMessageManager &aManager) : Manager(aManager) { ++Manager.FDeliveryDepth; }
        ~TDepthGuard()
        {
            // Only the outermost delivery erases, after nested sends finish.
            if (--Manager.FDeliveryDepth == 0 && Manager.FHasUnsubscribed)
                Manager.DropUnsubscribed();
        }
    } guard(*this);
    for (std::size_t i = 0; i < count; ++i) {
        if (!handlers[i].Removed)
            handlers[i].Handler(aMessage);
    }
}

void TMessageManager::DropUnsubscribed()
{
    for (auto &[type, handlers] : FHandlers) {
        handlers.erase(
            std::remove_if(handlers.begin(), handlers.end(), [](const TSubscription &s) { return s.Removed; }),
            handlers.end());
    }
    FHasUnsubscribed = false;
}
