#pragma once
// In-process publish/subscribe bus keyed by message class. Sending runs every
// handler subscribed to exactly that class at once, on the sending thread, in
// subscription order, and releases the message when they have all run.
// Messages are sent on the main thread only; the bus takes no locks.

#include "protocol/uStompReceivedMessages.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

class TMessageBase {
public:
    virtual ~TMessageBase() = default;
};

// A message that hands one record to its receiver. The handler that keeps the
// record takes it with TakeValue(); a record nobody takes is released with the
// message.
template <class TRecord>
class TRecordMessage : public TMessageBase {
public:
    explicit TRecordMessage(std::unique_ptr<TRecord> aValue) : FValue(std::move(aValue)) {}
    // The record, or nullptr once a handler has taken it.
    TRecord *Value() const { return FValue.get(); }
    std::unique_ptr<TRecord> TakeValue() { return std::move(FValue); }

private:
    std::unique_ptr<TRecord> FValue;
};

// A message carrying one text.
class TTextMessage : public TMessageBase {
public:
    explicit TTextMessage(QString aValue) : FValue(std::move(aValue)) {}
    const QString &Value() const { return FValue; }

private:
    QString FValue;
};

// The devices of one bed.
class TDevicesForBed final : public TRecordMessage<TStompDeviceListMessage> {
    using TRecordMessage::TRecordMessage;
};

// Live values of one device.
class TParamFromDevice final : public TRecordMessage<TStompDeviceRealTime> {
    using TRecordMessage::TRecordMessage;
};

// An alarm notification, from the alarm destination or the alarm list.
class TBedUpdateMessage final : public TRecordMessage<TStompNotificationAlarmMessage> {
    using TRecordMessage::TRecordMessage;
};

// A change of an alarm's status, addressed to this station: for the tiles
// listing that alarm.
class TStatusChangeMessage final : public TRecordMessage<TStompStatusAlarmMessage> {
    using TRecordMessage::TRecordMessage;
};

// An alarm taken in charge, addressed to this station: for the tiles
// listing that alarm.
class TTakeInChargeMessage final : public TRecordMessage<TStompTakeInChargeAlarm> {
    using TRecordMessage::TRecordMessage;
};

// A Help-Me or Code Blue call (BlueCode() tells which) for the tile of its bed.
class THelpCallMessage final : public TRecordMessage<TStompHelpMeAlarm> {
    using TRecordMessage::TRecordMessage;
};

// A Help-Me or Code Blue call taken in charge by a nurse, at any station.
struct THelpTaken {
    QString AlarmGuid;
    QString AlarmId;
    bool CodeBlue = false;
    QString BedName;
    QString UserInfo; // "PIN,name" of the nurse who took it
    QString DateTime;
};
class THelpTakenMessage final : public TMessageBase {
public:
    explicit THelpTakenMessage(THelpTaken aValue) : FValue(std::move(aValue)) {}
    const THelpTaken &Value() const { return FValue; }

private:
    THelpTaken FValue;
};

// The pagers of each bed named in a pager list: bed name to the
// comma-separated pager names.
class TPagerListMessage final : public TMessageBase {
public:
    explicit TPagerListMessage(QHash<QString, QString> aPagersOfBed) : FPagersOfBed(std::move(aPagersOfBed)) {}
    const QHash<QString, QString> &Value() const { return FPagersOfBed; }

private:
    QHash<QString, QString> FPagersOfBed;
};

// The beds of one bed list, in its order. AutoLayout: a bed no tile shows
// asks for the automatic bed layout over every bed named.
class TBedListMessage final : public TMessageBase {
public:
    TBedListMessage(std::vector<std::unique_ptr<TStompBedList>> aBeds, bool aAutoLayout)
        : FBeds(std::move(aBeds)), FAutoLayout(aAutoLayout)
    {
    }
    std::vector<std::unique_ptr<TStompBedList>> &Beds() { return FBeds; }
    bool AutoLayout() const { return FAutoLayout; }

private:
    std::vector<std::unique_ptr<TStompBedList>> FBeds;
    bool FAutoLayout;
};

// The server's station configuration.
class TConfigurationMessage final : public TRecordMessage<TStompConfigurationMessage> {
    using TRecordMessage::TRecordMessage;
};

// The station version the server requires.
class TAppTerminate final : public TTextMessage {
    using TTextMessage::TTextMessage;
};

// A bed whose parameters are to be shown, by name.
class TShowBedParams final : public TTextMessage {
    using TTextMessage::TTextMessage;
};

// The nearly-empty pumps. The message owns them: they are gone once the
// message has been delivered, so a handler copies what it keeps.
class TPumpListMessage final : public TMessageBase {
public:
    explicit TPumpListMessage(std::vector<TStompPump> aPumps) : FPumps(std::move(aPumps)) {}
    const std::vector<TStompPump> &Value() const { return FPumps; }

private:
    std::vector<TStompPump> FPumps;
};

class TMessageManager {
public:
    using TSubscriptionId = std::uint64_t;

    TMessageManager() = default;
    TMessageManager(const TMessageManager &) = delete;
    TMessageManager &operator=(const TMessageManager &) = delete;

    // The process-wide bus of the station.
    static TMessageManager &DefaultManager();

    template <class TMessage>
    TSubscriptionId SubscribeToMessage(std::function<void(TMessage &)> aHandler)
    {
        return Subscribe(typeid(TMessage), [handler = std::move(aHandler)](TMessageBase &aMessage) {
            handler(static_cast<TMessage &>(aMessage));
        });
    }

    // Safe from inside a handler: the removed handler is not called again.
    void Unsubscribe(TSubscriptionId aId);

    template <class TMessage>
    void SendMessage(TMessage aMessage)
    {
        Deliver(typeid(TMessage), aMessage);
    }

private:
    struct TSubscription {
        TSubscriptionId Id;
        std::function<void(TMessageBase &)> Handler;
        // Marked rather than erased, so that a handler may unsubscribe itself.
        bool Removed = false;
    };
    // A deque keeps running handlers in place when a handler subscribes more.
    using THandlers = std::deque<TSubscription>;

    TSubscriptionId Subscribe(std::type_index aClass, std::function<void(TMessageBase &)> aHandler);
    void Deliver(std::type_index aClass, TMessageBase &aMessage);
    void DropUnsubscribed();

    std::unordered_map<std::type_index, THandlers> FHandlers;
    TSubscriptionId FNextId = 1;
    int FDeliveryDepth = 0;
    bool FHasUnsubscribed = false;
};
