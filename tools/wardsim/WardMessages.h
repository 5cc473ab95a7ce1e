#pragma once
#include "WardMessage.h"
#include "WardState.h"

// Builders of every frame the server sends to the stations: the "f" field
// lists and numbered headers the station's parser reads.
namespace WardMessages {

// The server's keep-alive "f" value.
inline constexpr const char *KeepAliveF = "1||||-1|0|||||";

// A value made safe for one "|"-separated field: no field separator and no
// line break (header values are not escaped on the wire).
QString field(const QString &text);
// The same for a sub-field that also may not hold the given separators.
QString subField(const QString &text, const QString &separators);

WardMessage keepAlive(const WardDestinations &d);
// A frame damaged in transit, on the alarm topic: a NUL inside its first
// header value, which the broker forwards as it is. Stations drop it and go
// on with the frames behind it.
WardMessage malformedFrame(const WardDestinations &d);

// Registration answers on the installation topic: type 10 and type 11.
WardMessage departmentList(const WardDestinations &d, const QStringList &departments, const QString &mode);
WardMessage pinAnswer(const WardDestinations &d, const QString &pin);

// Type 12 to one station: the version the server expects and the pumps-list settings.
struct PumpsListSettings {
    bool show = true;
    int refreshSeconds = 30;
    int perPage = 6;
    int pageSeconds = 10;
};
WardMessage stationCommand(const WardDestinations &d, const QString &pin, const QString &expectedVersion,
                           const PumpsListSettings &pumps);

WardMessage bedList(const WardDestinations &d, const QList<WardBed> &beds, const QString &requestCode,
                    const QString &department);
WardMessage deviceList(const WardDestinations &d, const QString &pin, const WardBed &bed);
// Real-time values of one device; bed or device may be missing (then no data).
WardMessage deviceRealTime(const WardDestinations &d, const QString &pin, const WardBed *bed, const QString &deviceId,
                           QRandomGenerator &random);
WardMessage alarmList(const WardDestinations &d, const QString &pin, const QString &department,
                      const QList<const WardAlarm *> &alarms);
WardMessage pumpsList(const WardDestinations &d, const QString &pin, const QString &department,
                      const QList<WardState::PumpRef> &pumps);
WardMessage pagerList(const WardDestinations &d, const QList<WardNurse> &nurses);

// Alarm destination, type 0: a new or repeated alarm.
WardMessage alarmNotification(const WardDestinations &d, const WardAlarm &alarm);
// Type 7: status change of a known alarm.
WardMessage alarmStatus(const WardDestinations &d, const WardAlarm &alarm);
// Type 1: an alarm taken in charge by a station.
WardMessage takeInCharge(const WardDestinations &d, const WardAlarm &alarm, const QString &pin, const QString &user,
                         const QString &time);
// Types 3 (help me) and 14 (code blue), addressed to pinList (empty: every station).
WardMessage helpMeRequest(const WardDestinations &d, const WardHelpCall &call, const QString &pinList);
// Type 1 carrying "help_me" or "code_blue": a help call taken in charge.
WardMessage helpMeInCharge(const WardDestinations &d, const WardHelpCall &call, const QString &takerPin,
                           const QString &takerUser, const QString &time);

// Sets one destination by the station's configuration key (ECHO_QUEUE,
// ALARM_QUEUE ...); false for an unknown key or an empty name.
bool setDestination(WardDestinations &d, const QString &key, const QString &name);

// The fields 1..42 of an alarm as notification and alarm-list item share them.
QStringList alarmFields(const WardAlarm &alarm);

} // namespace WardMessages
