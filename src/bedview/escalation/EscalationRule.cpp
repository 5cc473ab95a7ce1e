/*
 * Decides, for one alarm at one moment, whether an escalation level fires now or when the next one
 * is due. FirstDelay gives the severity's first delay and LevelOn skips levels that are switched
 * off. NextEscalation places level n at Since + first + (n−1)·between. It then moves that time
 * later to keep the level delay after the last firing, and to the end of a silence that covers the
 * alarm.
 */
#include "bedview/escalation/EscalationRule.h"

#include <algorithm>

// Negative settings count as 0. asNone and asNoConnection also give 0, which NextEscalation reads
// as never escalating.
int FirstDelay(const TEscalationSettings &s, TAlarmSeverity aSeverity)
{
    switch (aSeverity) {
    case asHigh:
        return std::max(0, s.HighDelay);
    case asMedium:
        return std::max(0, s.MediumDelay);
    case asLow:
        return std::max(0, s.LowDelay);
    case asTechnical:
        return std::max(0, s.TechnicalDelay);
    case asNone:
    case asNoConnection:
        break;
    }
    return 0;
}

// The repeat is of the Help-Me: without level 2 there is nothing to repeat.
bool LevelOn(const TEscalationSettings &s, int aLevel)
{
    switch (aLevel) {
    case 1:
        return s.LocalLevel;
    case 2:
        return s.WardLevel;
    case 3:
        return s.WardLevel && s.RepeatLevel;
    default:
        return false;
    }
}

TEscalationStep NextEscalation(const TEscalationAlarm &aAlarm, const TEscalationSettings &s,
                               const TSilenceSpan &aSilence, const QDateTime &aNow)
{
    const int first = FirstDelay(s, aAlarm.Severity);
    if (!aAlarm.Open || first <= 0 || !aAlarm.Since.isValid())
        return {};
    // Starts just above the highest level fired and steps over levels that are off; past level 3
    // nothing is left to fire.
    int level = aAlarm.Fired + 1;
    while (level <= kEscalationLevels && !LevelOn(s, level))
        ++level;
    if (level > kEscalationLevels)
        return {};

    // At least one second between levels, even with a zero or negative setting.
    const int between = std::max(1, s.LevelDelay);
    // Example: first 60 and between 30 put level 3 at Since + 60 + 2·30 = Since + 120 s; a skipped
    // level 2 does not move level 3 earlier.
    QDateTime due = aAlarm.Since.addSecs(first + qint64(level - 1) * between);
    // Two levels never come closer than the level delay, also after a hold.
    if (aAlarm.Fired > 0 && aAlarm.LastFired.isValid())
        due = std::max(due, aAlarm.LastFired.addSecs(between));
    // Only alarms received no later than the button press are held, and only while now is before
    // Until.
    const bool silenced = aSilence.From.isValid() && aAlarm.Since <= aSilence.From && aNow < aSilence.Until;
    if (silenced)
        due = std::max(due, aSilence.Until);
    // When due, the level comes back with an invalid NextDue; otherwise no level, with the due
    // time.
    if (aNow >= due)
        return {level, {}};
    return {0, due};
}
