/*
 * Test the TMessageManager bus, which delivers each sent message to the handlers subscribed to
 * exactly that message class. Handlers run in subscription order and may take ownership of a
 * record through TakeValue, after which later handlers see null; data held by value stays with the
 * message, so a handler must copy it to keep it. Subscriptions may change while a send is running,
 * and the default manager is one shared instance.
 */
#include "protocol/uMessaging.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TStompNotificationAlarmMessage> Alarm(const char *id)
{
    return std::make_unique<TStompNotificationAlarmMessage>("G", "", "Bed 1", "low", id);
}

} // namespace

TEST(MessageBus, DeliversToHandlersOfExactlyThatClassInSubscriptionOrder)
{
    TMessageManager bus;
    std::vector<std::string> calls;
    // Two TAppTerminate handlers are subscribed with a TShowBedParams handler between them; they
    // still run one after the other, in the order they were subscribed.
    bus.SubscribeToMessage<TAppTerminate>([&](TAppTerminate &m) { calls.push_back("a1:" + m.Value().toStdString()); });
    bus.SubscribeToMessage<TShowBedParams>(
        [&](TShowBedParams &m) { calls.push_back("show:" + m.Value().toStdString()); });
    bus.SubscribeToMessage<TAppTerminate>([&](TAppTerminate &) { calls.push_back("a2"); });
    bus.SubscribeToMessage<TConfigurationMessage>([&](TConfigurationMessage &) { calls.push_back("conf"); });

    // A station command publishes the terminate message before the configuration.
    bus.SendMessage(TAppTerminate("2.4.1"));
    bus.SendMessage(TConfigurationMessage(std::make_unique<TStompConfigurationMessage>()));
    bus.SendMessage(TShowBedParams("Bed 3"));
    // Sending a class that no handler subscribed to does nothing and does not fail.
    bus.SendMessage(TDevicesForBed(std::make_unique<TStompDeviceListMessage>())); // nobody listens

    EXPECT_EQ(calls, (std::vector<std::string>{"a1:2.4.1", "a2", "conf", "show:Bed 3"}));
}

TEST(MessageBus, ReceiverTakesOverTheRecordAndTheRestDiesWithTheMessage)
{
    TMessageManager bus;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> tileAlarms;
    std::vector<bool> seenByLater;
    bus.SubscribeToMessage<TBedUpdateMessage>([&](TBedUpdateMessage &m) {
        // The first handler takes only the "keep" record, so the later handler sees null for that
        // send and the record for "drop", which then dies with the message: {false, true}.
        if (m.Value()->AlarmId() == "keep")
            tileAlarms.push_back(m.TakeValue());
    });
    bus.SubscribeToMessage<TBedUpdateMessage>(
        [&](TBedUpdateMessage &m) { seenByLater.push_back(m.Value() != nullptr); });

    bus.SendMessage(TBedUpdateMessage(Alarm("keep")));
    bus.SendMessage(TBedUpdateMessage(Alarm("drop")));

    ASSERT_EQ(tileAlarms.size(), 1u);
    EXPECT_EQ(tileAlarms[0]->AlarmId(), "keep");
    EXPECT_EQ(seenByLater, (std::vector<bool>{false, true}));
}

TEST(MessageBus, PumpListIsOwnedByTheMessageSoHandlersCopy)
{
    TMessageManager bus;
    std::vector<std::vector<TStompPump>> kept;
    // Value() is copied into kept, because the message owns the list and is destroyed once the
    // send returns.
    bus.SubscribeToMessage<TPumpListMessage>([&](TPumpListMessage &m) { kept.push_back(m.Value()); });

    {
        std::vector<TStompPump> pumps(2);
        pumps[0].SetDrug_Name("Heparin");
        pumps[1].SetDrug_Name("Insulin");
        bus.SendMessage(TPumpListMessage(std::move(pumps)));
    }
    bus.SendMessage(TPumpListMessage({})); // an empty list is still sent

    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(kept[0].size(), 2u);
    EXPECT_EQ(kept[0][1].Drug_Name(), "Insulin");
    EXPECT_TRUE(kept[1].empty());
}

TEST(MessageBus, HandlersMayUnsubscribeAndSubscribeDuringDelivery)
{
    TMessageManager bus;
    std::vector<std::string> calls;
    TMessageManager::TSubscriptionId self = 0, victim = 0;
    self = bus.SubscribeToMessage<TShowBedParams>([&](TShowBedParams &) {
        calls.push_back("self");
        // During the first send this handler removes itself and victim and adds late; victim is
        // skipped although it subscribed before the send, and late first runs on the next send.
        bus.Unsubscribe(self);
        bus.Unsubscribe(victim);
        bus.SubscribeToMessage<TShowBedParams>([&](TShowBedParams &) { calls.push_back("late"); });
    });
    victim = bus.SubscribeToMessage<TShowBedParams>([&](TShowBedParams &) { calls.push_back("victim"); });

    bus.SendMessage(TShowBedParams("Bed 1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    bus.SendMessage(TShowBedParams("Bed 1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "late"}));
}

TEST(MessageBus, DefaultManagerIsOneInstance)
{
    // Every call returns the same object, so all code using the default manager shares its
    // subscriptions.
    EXPECT_EQ(&TMessageManager::DefaultManager(), &TMessageManager::DefaultManager());
}
