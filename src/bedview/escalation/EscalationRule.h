#pragma once
// The escalation rule for one alarm: which level is due, and when the next
// one will be. Levels: 1 at this station, 2 a Help-Me to the ward's other
// stations, 3 that Help-Me once more. A level that is off is skipped; the
// others keep their place in time.

#include "config/EscalationSettings.h"
#include "protocol/model/uAlarmTypes.h"

#include <QDateTime>

inline constexpr int kEscalationLevels = 3;

// The nurse's silence button: alarms already received when it was pressed
// are held until the silence period ends.
struct TSilenceSpan {
    QDateTime From;  // when the button was pressed; invalid: never
    QDateTime Until; // From plus the silence period
};

// One alarm as the rule sees it.
struct TEscalationAlarm {
    TAlarmSeverity Severity = asHigh;
    // When the station first received it; a listing again keeps it.
    QDateTime Since;
    // Neither taken in charge (here or elsewhere), closed nor dismissed.
    bool Open = true;
    int Fired = 0;       // the highest level fired, 0: none
    QDateTime LastFired; // when that level fired
};

struct TEscalationStep {
    int Fire = 0;      // the level to fire now, 0: none
    QDateTime NextDue; // when the next level is due; invalid: no further level
};

// Seconds before the first level for a severity; 0: never escalated.
int FirstDelay(const TEscalationSettings &aSettings, TAlarmSeverity aSeverity);
bool LevelOn(const TEscalationSettings &aSettings, int aLevel);

TEscalationStep NextEscalation(const TEscalationAlarm &aAlarm, const TEscalationSettings &aSettings,
                               const TSilenceSpan &aSilence, const QDateTime &aNow);
