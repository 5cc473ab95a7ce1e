/*
 * Turns a list of alarm facts into the huddle sheet's figures: the top beds and parameters, each
 * shift's load and the delay table. Each figure groups the alarms by a key and counts them with
 * TTally or a count array, then derives shares and percentiles. HuddleFigures runs all of them
 * over the same facts and period.
 */
#include "journal/huddle/HuddleFigures.h"

#include "journal/JournalStatsRules.h"

#include <algorithm>
#include <map>

namespace {
// Whole seconds, rounded as the statistics' summaries round them.
double WholeSeconds(qint64 aMs)
{
    // Adding 500 before integer division rounds half up for values that are not negative: 1499 ms
    // gives 1 s and 1500 ms gives 2 s.
    return double((aMs + 500) / 1000);
}

// What a group of alarms adds up to while its alarms are counted.
struct TTally {
    int Alarms = 0;
    int Audible = 0;
    int Escalations = 0;
    int SelfEnded = 0;
    std::vector<double> SecondsToInCharge;

    void Add(const TAlarmFacts &aAlarm)
    {
        ++Alarms;
        Audible += aAlarm.Audible ? 1 : 0;
        Escalations += aAlarm.Escalations;
        // The 15 s bound is inclusive. Only alarms taken in charge add a time, so the percentiles
        // cover those alone.
        if (aAlarm.EndedByItselfAfterMs && *aAlarm.EndedByItselfAfterMs <= kSelfEndedWithinMs)
            ++SelfEnded;
        if (aAlarm.InChargeAfterMs)
            SecondsToInCharge.push_back(WholeSeconds(*aAlarm.InChargeAfterMs));
    }
};

bool MostFirst(int aAlarms, const QString &aName, int bAlarms, const QString &bName)
{
    // More alarms come first and ties go by ascending name, so the sorted order is fully
    // determined.
    return aAlarms != bAlarms ? aAlarms > bAlarms : aName < bName;
}

bool MayWait(const QString &aSeverity)
{
    // high and any severity not named here are left out of the delay table.
    return aSeverity == u"medium" || aSeverity == u"low" || aSeverity == u"technical";
}
} // namespace

std::vector<TLoadRow> TopLoad(const std::vector<TAlarmFacts> &aFacts, TLoadKey aKey, int aTop)
{
    std::map<QString, TTally> tallies;
    for (const TAlarmFacts &alarm : aFacts)
        tallies[aKey == TLoadKey::Bed ? alarm.Bed : alarm.Parameter].Add(alarm);
    std::vector<TLoadRow> rows;
    // Each tally exists only because Add ran at least once, so the division by tally.Alarms never
    // divides by zero.
    for (auto &[name, tally] : tallies)
        rows.push_back(TLoadRow{name,
                                tally.Alarms,
                                tally.Audible,
                                Percentile(tally.SecondsToInCharge, 0.5),
                                Percentile(tally.SecondsToInCharge, 0.9),
                                tally.Escalations,
                                double(tally.SelfEnded) / double(tally.Alarms)});
    std::sort(rows.begin(), rows.end(), [](const TLoadRow &a, const TLoadRow &b) {
        return MostFirst(a.Alarms, a.Name, b.Alarms, b.Name);
    });
    // A negative aTop counts as 0 and gives an empty list.
    if (rows.size() > size_t(std::max(0, aTop)))
        rows.resize(size_t(std::max(0, aTop)));
    return rows;
}

std::vector<TShiftRow> ShiftLoad(const std::vector<TAlarmFacts> &aFacts, qint64 aFromMs, qint64 aToMs,
                                 const std::vector<QTime> &aStarts, const QTimeZone &aZone)
{
    const std::vector<TShiftSpan> spans = ShiftsOver(aFromMs, aToMs, aStarts, aZone);
    // The starts as instants once: a local time asked of each alarm would read the zone each time.
    std::vector<qint64> starts;
    for (const TShiftSpan &span : spans)
        starts.push_back(span.Start.toMSecsSinceEpoch());
    std::vector<TTally> tallies(spans.size());
    for (const TAlarmFacts &alarm : aFacts) {
        // Alarms outside the period are skipped; both bounds are inclusive.
        if (alarm.ReceivedMs < aFromMs || alarm.ReceivedMs > aToMs)
            continue;
        // upper_bound finds the first start after the reception, and the one before it is the
        // alarm's shift: with starts at 07:00 and 19:00, an alarm at exactly 19:00 goes to the
        // 19:00 shift. This relies on the starts being in ascending order. Alarms received before
        // the first start are not counted.
        const auto after = std::upper_bound(starts.begin(), starts.end(), alarm.ReceivedMs);
        if (after != starts.begin())
            tallies[size_t(after - starts.begin() - 1)].Add(alarm);
    }
    std::vector<TShiftRow> rows;
    for (size_t i = 0; i < spans.size(); ++i)
        rows.push_back(TShiftRow{spans[i],
                                 tallies[i].Alarms,
                                 Percentile(tallies[i].SecondsToInCharge, 0.5),
                                 Percentile(tallies[i].SecondsToInCharge, 0.9),
                                 tallies[i].Escalations});
    return rows;
}

std::vector<TDelayRow> DelaySavings(const std::vector<TAlarmFacts> &aFacts)
{
    // For each parameter: its alarm count and, for each delay, how many of those alarms closed by
    // themselves within it.
    std::map<QString, std::pair<int, std::array<int, kHuddleDelays.size()>>> counts;
    for (const TAlarmFacts &alarm : aFacts) {
        if (!MayWait(alarm.Severity))
            continue;
        auto &[alarms, quiet] = counts[alarm.Parameter];
        ++alarms;
        for (size_t i = 0; i < kHuddleDelays.size(); ++i)
            if (alarm.EndedByItselfAfterMs && *alarm.EndedByItselfAfterMs <= qint64(kHuddleDelays[i]) * 1000)
                ++quiet[i];
    }
    std::vector<TDelayRow> rows;
    for (const auto &[parameter, count] : counts) {
        TDelayRow row{parameter, count.first, {}};
        for (size_t i = 0; i < kHuddleDelays.size(); ++i)
            row.SelfEndedShare[i] = double(count.second[i]) / double(count.first);
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const TDelayRow &a, const TDelayRow &b) {
        return MostFirst(a.Alarms, a.Parameter, b.Alarms, b.Parameter);
    });
    return rows;
}

THuddleFigures HuddleFigures(const std::vector<TAlarmFacts> &aFacts, const QDateTime &aFrom, const QDateTime &aTo,
                             const std::vector<QTime> &aStarts, const QTimeZone &aZone)
{
    // Alarms counts every fact given, while ShiftLoad keeps only those inside the period. The two
    // top lists use the default kHuddleTop.
    return THuddleFigures{aFrom,
                          aTo,
                          int(aFacts.size()),
                          TopLoad(aFacts, TLoadKey::Bed),
                          TopLoad(aFacts, TLoadKey::Parameter),
                          ShiftLoad(aFacts, aFrom.toMSecsSinceEpoch(), aTo.toMSecsSinceEpoch(), aStarts, aZone),
                          DelaySavings(aFacts)};
}
