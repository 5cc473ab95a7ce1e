// The huddle figures and the shifts by table, on facts made here: no
// journal, no painting.

#include "journal/huddle/HuddleFigures.h"

#include <gtest/gtest.h>

namespace {

// A zone with daylight saving: in 2026 its clocks go forward on 29 March and back on 25 October,
// the dates the cases below use.
const QTimeZone kZurich("Europe/Zurich");

QDateTime Zurich(int aMonth, int aDay, int aHour, int aMinute = 0)
{
    return QDateTime(QDate(2026, aMonth, aDay), QTime(aHour, aMinute), kZurich);
}

std::vector<QTime> DefaultShifts()
{
    // An empty text is no valid list of starts, so this yields the default 07:00, 15:00, 23:00.
    return ShiftStartsOrDefault(QString());
}

TEST(HuddleShifts, StartsAsWritten)
{
    struct Case {
        QString text;
        std::optional<std::vector<QTime>> expected;
    };
    // Spaces are trimmed and starts come back sorted; empty text, other forms than HH:MM, hours
    // past 23 and duplicates give nullopt.
    const Case cases[] = {
        {"07:00,15:00,23:00", std::vector<QTime>{QTime(7, 0), QTime(15, 0), QTime(23, 0)}},
        {" 19:30 , 07:30 ", std::vector<QTime>{QTime(7, 30), QTime(19, 30)}},
        {"06:00", std::vector<QTime>{QTime(6, 0)}},
        {"", std::nullopt},
        {"7h,15h", std::nullopt},
        {"07:00,25:00", std::nullopt},
        {"07:00,07:00", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseShiftStarts(c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(ShiftStartsOrDefault("nonsense"), DefaultShifts());
    EXPECT_EQ(DefaultShifts(), (std::vector<QTime>{QTime(7, 0), QTime(15, 0), QTime(23, 0)}));
}

TEST(HuddleShifts, SpanAcrossMidnightAndClockChanges)
{
    struct Case {
        const char *what;
        QDateTime at;
        QDateTime start;
        QDateTime end;
        qint64 hours;
    };
    // A span runs from the latest start at or before the instant to the next start, so 15:00 opens
    // the 15:00 shift and 02:00 belongs to the night begun at 23:00 the day before.
    const Case cases[] = {
        {"day", Zurich(6, 10, 12), Zurich(6, 10, 7), Zurich(6, 10, 15), 8},
        {"a shift's first instant", Zurich(6, 10, 15), Zurich(6, 10, 15), Zurich(6, 10, 23), 8},
        {"last minute before midnight", Zurich(6, 10, 23, 59), Zurich(6, 10, 23), Zurich(6, 11, 7), 8},
        {"after midnight: the night before", Zurich(6, 11, 2), Zurich(6, 10, 23), Zurich(6, 11, 7), 8},
        {"the night the clocks go forward", Zurich(3, 29, 3, 30), Zurich(3, 28, 23), Zurich(3, 29, 7), 7},
        {"before the change that night", Zurich(3, 29, 1, 30), Zurich(3, 28, 23), Zurich(3, 29, 7), 7},
        {"the night the clocks go back", Zurich(10, 25, 2, 30), Zurich(10, 24, 23), Zurich(10, 25, 7), 9},
        {"the day after goes back to 8 h", Zurich(10, 25, 8), Zurich(10, 25, 7), Zurich(10, 25, 15), 8},
    };
    for (const Case &c : cases) {
        const TShiftSpan span = ShiftAt(c.at.toMSecsSinceEpoch(), DefaultShifts(), kZurich);
        EXPECT_EQ(span.Start, c.start) << c.what;
        EXPECT_EQ(span.End, c.end) << c.what;
        // Elapsed seconds, not wall-clock hours: the spring night lasts 7 h and the autumn night 9
        // h.
        EXPECT_EQ(span.Start.secsTo(span.End), c.hours * 3600) << c.what;
    }
    // The hour repeated in October: both instants of 02:30 lie in the one night shift.
    const qint64 firstTwoThirty = Zurich(10, 25, 0, 30).toMSecsSinceEpoch() + 2 * 3600 * 1000;
    EXPECT_EQ(ShiftAt(firstTwoThirty, DefaultShifts(), kZurich).Start, Zurich(10, 24, 23));
    EXPECT_EQ(ShiftAt(firstTwoThirty + 3600 * 1000, DefaultShifts(), kZurich).Start, Zurich(10, 24, 23));
}

TEST(HuddleShifts, ShiftsOverAPeriodFollowOneAnotherWithoutGap)
{
    // A week over the spring change, and a shift that starts in the skipped hour.
    for (const auto &starts : {DefaultShifts(), *ParseShiftStarts("02:30,14:30")}) {
        const auto spans =
            ShiftsOver(Zurich(3, 26, 0).toMSecsSinceEpoch(), Zurich(4, 1, 0).toMSecsSinceEpoch(), starts, kZurich);
        // Six days of at least two shifts each give at least 12 spans.
        ASSERT_GE(spans.size(), 12u);
        qint64 covered = 0;
        for (size_t i = 0; i + 1 < spans.size(); ++i) {
            EXPECT_EQ(spans[i].End, spans[i + 1].Start);
            covered += spans[i].Start.msecsTo(spans[i].End);
        }
        covered += spans.back().Start.msecsTo(spans.back().End);
        EXPECT_EQ(covered, spans.front().Start.msecsTo(spans.back().End));
        EXPECT_LE(spans.front().Start, Zurich(3, 26, 0));
        EXPECT_GT(spans.back().End, Zurich(4, 1, 0));
    }
}

TAlarmFacts Alarm(const QString &aBed, const QString &aParameter, const QString &aSeverity, qint64 aReceivedMs = 0)
{
    TAlarmFacts alarm;
    alarm.ReceivedMs = aReceivedMs, alarm.Bed = aBed, alarm.Parameter = aParameter, alarm.Severity = aSeverity;
    return alarm;
}

// These helpers take the alarm by value and return a changed copy, so one base alarm can be
// reused.
TAlarmFacts Taken(TAlarmFacts aAlarm, qint64 aAfterMs)
{
    aAlarm.InChargeAfterMs = aAfterMs;
    return aAlarm;
}

TAlarmFacts EndedAlone(TAlarmFacts aAlarm, qint64 aAfterMs)
{
    aAlarm.EndedByItselfAfterMs = aAfterMs;
    return aAlarm;
}

TEST(HuddleFigures, BedsAndParametersWithTheMostAlarms)
{
    std::vector<TAlarmFacts> facts;
    // BED 1: five alarms, two heard, answered after 10, 20, 30 and 40 s, one escalation,
    // two ended alone: at 15 s (counts) and 15.001 s (does not).
    TAlarmFacts heard = Alarm("BED 1", "SpO2", "high");
    heard.Audible = true;
    heard.Escalations = 1;
    facts.push_back(Taken(heard, 10'000));
    heard.Escalations = 0;
    facts.push_back(Taken(heard, 19'600)); // rounds to 20 s as the statistics round
    facts.push_back(Taken(Alarm("BED 1", "HR", "medium"), 30'000));
    facts.push_back(Taken(Alarm("BED 1", "HR", "medium"), 40'000));
    facts.push_back(EndedAlone(Alarm("BED 1", "HR", "low"), 15'000));
    facts.push_back(EndedAlone(Alarm("BED 1", "HR", "low"), 15'001));
    // Eleven more beds of one alarm each: only nine of them fit; equal counts go by name.
    for (int bed = 2; bed <= 12; ++bed)
        facts.push_back(Alarm(QStringLiteral("BED %1").arg(bed, 2, 10, QLatin1Char('0')), "NIBP", "technical"));

    const auto beds = TopLoad(facts, TLoadKey::Bed);
    // At most ten rows: BED 1 with six alarms, then nine of the eleven one-alarm beds by name;
    // zero padding puts BED 02 first and leaves BED 11 and BED 12 out.
    ASSERT_EQ(beds.size(), 10u);
    // Answers at 10, 20, 30 and 40 s (19.6 s rounded) give 25 s midway and 37 s, 0.7 of the way
    // from 30 to 40, as an interpolated 90th percentile; of six alarms only the one ended at 15 s
    // counts, so 1/6.
    EXPECT_EQ(beds[0], (TLoadRow{"BED 1", 6, 2, 25.0, 37.0, 1, 1.0 / 6.0}));
    EXPECT_EQ(beds[1].Name, "BED 02");
    EXPECT_EQ(beds[9].Name, "BED 10");
    EXPECT_EQ(beds[9], (TLoadRow{"BED 10", 1, 0, std::nullopt, std::nullopt, 0, 0.0}));

    const auto parameters = TopLoad(facts, TLoadKey::Parameter);
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0].Name, "NIBP");
    // HR's answers at 30 and 40 s give 35 and 39 s, and one of four alarms ended alone within 15
    // s; SpO2's 10 and 20 s give 15 and 19 s.
    EXPECT_EQ(parameters[1], (TLoadRow{"HR", 4, 0, 35.0, 39.0, 0, 0.25}));
    EXPECT_EQ(parameters[2], (TLoadRow{"SpO2", 2, 2, 15.0, 19.0, 1, 0.0}));
}

TEST(HuddleFigures, WhatADelayWouldHaveSaved)
{
    const std::vector<TAlarmFacts> facts{
        EndedAlone(Alarm("B", "HR", "medium"), 4'000), // within every delay
        EndedAlone(Alarm("B", "HR", "low"), 5'000),    // 5 s exactly still counts
        EndedAlone(Alarm("B", "HR", "technical"), 12'000),
        EndedAlone(Alarm("B", "HR", "medium"), 21'000), // closed alone, but after 20 s
        Taken(Alarm("B", "HR", "medium"), 2'000),       // someone answered: no saving
        EndedAlone(Alarm("B", "HR", "high"), 1'000),    // high alarms never wait
        EndedAlone(Alarm("B", "SpO2", "high"), 1'000),
        EndedAlone(Alarm("B", "NIBP", "no connection"), 1'000),
        EndedAlone(Alarm("B", "Lead", "technical"), 19'999),
    };
    // HR counts five alarms with its high one left out; SpO2 has only a high alarm and NIBP only a
    // "no connection" one, so neither gets a row. HR's 4 s and 5 s endings fall within every
    // delay, 12 s only within the last two and 21 s within none: 0.4, 0.4, 0.6, 0.6; Lead's 19.999
    // s falls only within the longest.
    const auto rows = DelaySavings(facts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TDelayRow{"HR", 5, {0.4, 0.4, 0.6, 0.6}}));
    EXPECT_EQ(rows[1], (TDelayRow{"Lead", 1, {0.0, 0.0, 0.0, 1.0}}));
}

TEST(HuddleFigures, EachShiftCountsTheAlarmsReceivedInIt)
{
    const auto at = [](int aMonth, int aDay, int aHour, int aMinute = 0) {
        return Zurich(aMonth, aDay, aHour, aMinute).toMSecsSinceEpoch();
    };
    TAlarmFacts escalated = Taken(Alarm("B", "HR", "high", at(3, 29, 6, 59)), 60'000);
    escalated.Escalations = 2;
    const std::vector<TAlarmFacts> facts{
        Taken(Alarm("B", "HR", "high", at(3, 28, 22, 59)), 5'000), // before the period
        Taken(Alarm("B", "HR", "high", at(3, 28, 23, 0)), 10'000),
        Taken(Alarm("B", "HR", "high", at(3, 29, 3, 15)), 30'000), // after the clocks went forward
        escalated,
        Alarm("B", "HR", "low", at(3, 29, 7, 0)), // never taken in charge
        Taken(Alarm("B", "HR", "high", at(3, 29, 9, 0)), 20'000),
    };
    // The period opens at 23:00 on 28 March, so the 22:59 alarm is left out; an alarm at exactly
    // 07:00 goes to the day shift, which is listed whole though the period ends at 10:00.
    const auto rows = ShiftLoad(facts, at(3, 28, 23, 0), at(3, 29, 10, 0), DefaultShifts(), kZurich);
    ASSERT_EQ(rows.size(), 2u);
    // Night answers of 10, 30 and 60 s give 30 s and 30 + 0.8 × 30 = 54 s, plus the two
    // escalations; in the day shift the untaken alarm counts but adds no answer time.
    EXPECT_EQ(rows[0], (TShiftRow{{Zurich(3, 28, 23), Zurich(3, 29, 7)}, 3, 30.0, 54.0, 2}));
    EXPECT_EQ(rows[1], (TShiftRow{{Zurich(3, 29, 7), Zurich(3, 29, 15)}, 2, 20.0, 20.0, 0}));
}

} // namespace
