/*
 * Keeps one escalation clock per alarm id in FClocks and works out from it what fires, what a row
 * and the bed header show, and when that next changes. Sync reconciles the clocks with the bed's
 * rows by adding, restarting, updating and dropping them. Advance, NextChange, Mark and Header
 * each convert their times to UTC and ask NextEscalation for the alarm's step. Only Advance writes
 * back, recording the level fired and the moment it fired.
 */
#include "bedview/escalation/EscalationBook.h"

#include <algorithm>
#include <set>

// The clocks count in UTC: a local time's arithmetic asks the system's time
// zone on every step, several times per row and second.
namespace {
QDateTime Utc(const QDateTime &aMoment)
{
    // An invalid moment is passed through unconverted, because toUTC is only applied to a valid
    // one.
    return aMoment.isValid() ? aMoment.toUTC() : aMoment;
}

TSilenceSpan Utc(const TSilenceSpan &aSilence)
{
    return {Utc(aSilence.From), Utc(aSilence.Until)};
}
} // namespace

int SecondsLeft(const QDateTime &aNow, const QDateTime &aDue)
{
    const qint64 ms = aNow.msecsTo(aDue);
    // Rounds up to whole seconds: 1001 ms gives 2, 1000 ms gives 1, and 0 ms or a due time already
    // past gives 0.
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

void TEscalationBook::Sync(const std::vector<TEscalationRow> &aRows)
{
    std::set<QString> present;
    for (const TEscalationRow &row : aRows) {
        present.insert(row.AlarmId);
        auto found = FClocks.find(row.AlarmId);
        if (found == FClocks.end()) {
            // A row first seen closed gets no clock; a new clock starts at level 0 with no
            // last-fired moment.
            if (row.Open)
                FClocks.emplace(row.AlarmId, TClock{row.Guid, {row.Severity, Utc(row.Received), true, 0, {}}});
            continue;
        }
        TEscalationAlarm &alarm = found->second.Alarm;
        // Answered before and open again: a new alarm for the rule.
        if (row.Open && !alarm.Open)
            alarm = {row.Severity, Utc(row.Received), true, 0, {}};
        alarm.Open = row.Open;
        alarm.Severity = row.Severity;
        found->second.Guid = row.Guid;
    }
    // Clocks whose ids no row lists are dropped, so an empty row list empties the book.
    std::erase_if(FClocks, [&](const auto &aEntry) { return !present.contains(aEntry.first); });
}

std::vector<TEscalationFired> TEscalationBook::Advance(const TEscalationSettings &aSettings,
                                                       const TSilenceSpan &aSilence, const QDateTime &aNow)
{
    const QDateTime now = Utc(aNow);
    const TSilenceSpan silence = Utc(aSilence);
    std::vector<TEscalationFired> fired;
    for (auto &[id, clock] : FClocks) {
        const TEscalationStep step = NextEscalation(clock.Alarm, aSettings, silence, now);
        if (step.Fire == 0)
            continue;
        clock.Alarm.Fired = step.Fire;
        clock.Alarm.LastFired = now;
        fired.push_back({id, clock.Guid, step.Fire, clock.Alarm.Since.secsTo(now)});
    }
    return fired;
}

QDateTime TEscalationBook::NextChange(const TEscalationSettings &aSettings, const TSilenceSpan &aSilence,
                                      const QDateTime &aNow) const
{
    const QDateTime now = Utc(aNow);
    const TSilenceSpan silence = Utc(aSilence);
    qint64 soonest = -1; // ms from now
    for (const auto &[id, clock] : FClocks) {
        const TEscalationStep step = NextEscalation(clock.Alarm, aSettings, silence, now);
        // A level already due is a change now, so the scan stops there.
        if (step.Fire)
            return now;
        if (!step.NextDue.isValid())
            continue;
        // SecondsLeft rounds up: the number shown drops as the time left
        // crosses a whole second.
        const qint64 ms = std::max<qint64>(0, now.msecsTo(step.NextDue));
        // With 2500 ms left the shown 3 drops to 2 in 500 ms; with exactly 3000 ms left it drops
        // in 1000 ms; with 0 ms left the change is now.
        const qint64 change = ms % 1000 == 0 ? std::min<qint64>(ms, 1000) : ms % 1000;
        if (soonest < 0 || change < soonest)
            soonest = change;
    }
    return soonest < 0 ? QDateTime() : now.addMSecs(soonest);
}

TEscalationMark TEscalationBook::Mark(const QString &aAlarmId, const TEscalationSettings &aSettings,
                                      const TSilenceSpan &aSilence, const QDateTime &aNow) const
{
    const auto found = FClocks.find(aAlarmId);
    if (found == FClocks.end())
        return {};
    const TEscalationAlarm &alarm = found->second.Alarm;
    // Once fired, the row shows its level and no countdown, without asking NextEscalation.
    if (alarm.Fired > 0)
        return {-1, alarm.Fired};
    const QDateTime now = Utc(aNow);
    const TEscalationStep step = NextEscalation(alarm, aSettings, Utc(aSilence), now);
    // A level that is due but not yet advanced shows a countdown of 0 at level 0.
    if (step.Fire)
        return {0, 0};
    return {step.NextDue.isValid() ? SecondsLeft(now, step.NextDue) : -1, 0};
}

TEscalationMark TEscalationBook::Header(const TEscalationSettings &aSettings, const TSilenceSpan &aSilence,
                                        const QDateTime &aNow) const
{
    const QDateTime now = Utc(aNow);
    const TSilenceSpan silence = Utc(aSilence);
    TEscalationMark header;
    for (const auto &[id, clock] : FClocks) {
        // Closed alarms are skipped, so they never raise the level or set the countdown.
        if (!clock.Alarm.Open)
            continue;
        const TEscalationMark mark = Mark(id, aSettings, silence, now);
        header.Level = std::max(header.Level, mark.Level);
        if (mark.SecondsLeft >= 0 && (header.SecondsLeft < 0 || mark.SecondsLeft < header.SecondsLeft))
            header.SecondsLeft = mark.SecondsLeft;
    }
    // Any escalated alarm hides the countdown, so a header never shows a level and seconds
    // together.
    if (header.Level > 0)
        header.SecondsLeft = -1;
    return header;
}

bool TEscalationBook::LocallyEscalated(const TEscalationSettings &aSettings) const
{
    // With LocalLevel off this is false whatever the clocks hold.
    return aSettings.LocalLevel && std::any_of(FClocks.begin(), FClocks.end(), [](const auto &aEntry) {
               return aEntry.second.Alarm.Open && aEntry.second.Alarm.Fired > 0;
           });
}
