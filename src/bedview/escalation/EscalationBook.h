#pragma once
// The escalation clocks of one bed's alarms, by alarm id. A clock starts
// when an alarm is first received open, and keeps running while the alarm
// stays open, also when the server lists it again (after a reconnection); an
// alarm that was answered and comes again starts a new one. A row that left
// the bed (cleared, pushed out) takes its clock with it.

#include "bedview/escalation/EscalationRule.h"

#include <QString>

#include <map>
#include <vector>

// A bed row as the clocks need it.
struct TEscalationRow {
    QString AlarmId;
    QString Guid;
    TAlarmSeverity Severity = asHigh;
    QDateTime Received;
    bool Open = true;
};

struct TEscalationFired {
    QString AlarmId;
    QString Guid;
    int Level = 0;
    qint64 DelaySecs = 0; // from the alarm's first reception
};

// What a row shows: its seconds left while it waits, its level once escalated.
struct TEscalationMark {
    int SecondsLeft = -1; // -1: no countdown
    int Level = 0;
    bool operator==(const TEscalationMark &) const = default;
};

class TEscalationBook {
public:
    void Sync(const std::vector<TEscalationRow> &aRows);
    // Fires every level now due, at most one per alarm, and notes it fired.
    std::vector<TEscalationFired> Advance(const TEscalationSettings &aSettings, const TSilenceSpan &aSilence,
                                          const QDateTime &aNow);
    // The earliest moment any mark changes: a level falls due, or a countdown
    // reaches its next whole second (each alarm's own, as received); invalid:
    // none waits.
    QDateTime NextChange(const TEscalationSettings &aSettings, const TSilenceSpan &aSilence,
                         const QDateTime &aNow) const;
    TEscalationMark Mark(const QString &aAlarmId, const TEscalationSettings &aSettings, const TSilenceSpan &aSilence,
                         const QDateTime &aNow) const;
    // The bed's header: the highest level of its open alarms, or else the
    // soonest countdown.
    TEscalationMark Header(const TEscalationSettings &aSettings, const TSilenceSpan &aSilence,
                           const QDateTime &aNow) const;
    // An open alarm escalated at this station: its row and header flash and
    // its sound is the next one up.
    bool LocallyEscalated(const TEscalationSettings &aSettings) const;
    bool Empty() const { return FClocks.empty(); }

private:
    struct TClock {
        QString Guid;
        TEscalationAlarm Alarm;
    };
    std::map<QString, TClock> FClocks;
};

// Whole seconds from aNow to aDue, rounded up, never below 0.
int SecondsLeft(const QDateTime &aNow, const QDateTime &aDue);
