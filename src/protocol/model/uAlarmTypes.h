#pragma once
// Alarm severity and status as the central service codes them.

enum TAlarmSeverity : int {
    asHigh = 0,
    asMedium = 1,
    asLow = 2,
    asTechnical = 3,
    asNone = 4,
    asNoConnection = 5,
};

enum TAlarmStatus : int {
    asNormal = 0,
    asSilence = 1,
    asSoundOff = 2,
    asPause = 3,
    asAlarmOff = 4,
    asSolved = 5,
    asNoAlarm = 6,
};

// A closed alarm is one that is switched off or solved.
constexpr bool IsAlarmClosed(TAlarmStatus aStatus)
{
    return aStatus == asAlarmOff || aStatus == asSolved;
}
