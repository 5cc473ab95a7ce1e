#pragma once
// How an alarm nobody answers is escalated, as the [ESCALATION] section
// holds it. Plain values, so the rule can be driven with literal settings.

struct TEscalationSettings {
    // Seconds from reception to the first level, by severity; 0: never.
    int HighDelay = 20;
    int MediumDelay = 60;
    int LowDelay = 0;
    int TechnicalDelay = 0;
    // Seconds from one level to the next.
    int LevelDelay = 20;
    // 1: at this station, the countdown, the flashing row and header and
    //    the next sound up.
    bool LocalLevel = true;
    // 2: a Help-Me for the bed to the ward's other stations. A ward chooses it.
    bool WardLevel = false;
    // 3: that Help-Me once more, a level delay later.
    bool RepeatLevel = false;

    bool operator==(const TEscalationSettings &) const = default;
};
