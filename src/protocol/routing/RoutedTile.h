#pragma once
// A bed tile as the records routed to it reach it. Every OnStomp...
// operation that takes a record takes ownership of it.

#include "protocol/uStompReceivedMessages.h"

#include <QString>

#include <memory>

class IRoutedTile {
public:
    virtual ~IRoutedTile() = default;

    // The bed name the tile was created with; never changes.
    virtual QString BedName() const = 0;
    // The bed the tile shows alarms of ("-": an empty place).
    virtual QString Hint() const = 0;
    // The server's bed identifier; empty until a bed list named it.
    virtual QString BedID() const = 0;
    // Whether one of the tile's alarm rows carries the alarm id; answered
    // from the tile's own index, so asking every tile stays cheap.
    virtual bool ListsAlarm(const QString &aAlarmId) const = 0;

    virtual void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) = 0;
    virtual void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) = 0;
    virtual void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) = 0;
    virtual void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) = 0;
    virtual void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) = 0;
    virtual void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) = 0;
    // The comma-separated pager names now assigned to the bed.
    virtual void OnStompPagerList(const QString &aNurseName) = 0;
    // aReload: asked again by the tile itself, not a list from the server.
    virtual void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool aReload) = 0;
    virtual void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aRecord) = 0;
};
