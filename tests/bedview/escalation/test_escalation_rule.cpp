// The escalation rule and the bed's escalation clocks, on literal times.
#include "bedview/escalation/EscalationBook.h"

#include <gtest/gtest.h>

namespace {

// A fixed reference instant. Every time in these tests is a number of seconds after it.
const QDateTime T0(QDate(2026, 3, 2), QTime(12, 0, 0));

QDateTime At(double aSeconds)
{
    // Fractions of a second are kept as milliseconds, so At(7.2) is T0 plus 7200 ms and At(-5) is
    // before T0.
    return T0.addMSecs(qint64(aSeconds * 1000));
}

// Sets only the three level switches (level 1, level 2, level 3) and leaves the delays at their
// defaults.
TEscalationSettings Ward(bool aLocal, bool aWard, bool aRepeat)
{
    TEscalationSettings s;
    s.LocalLevel = aLocal;
    s.WardLevel = aWard;
    s.RepeatLevel = aRepeat;
    return s;
}

TEST(EscalationRule, LevelsBySeverityDelaysLevelsSilenceAndAnswer)
{
    const TEscalationSettings defaults;
    const TEscalationSettings all = Ward(true, true, true);
    const TEscalationSettings wardOnly = Ward(false, true, false);
    const TEscalationSettings repeatNoWard = Ward(true, false, true);
    // The default settings with a 5 s high delay and a 7 s low delay. The 7 s low delay turns low
    // alarms on.
    TEscalationSettings fast = defaults;
    fast.HighDelay = 5;
    fast.LowDelay = 7;
    const TSilenceSpan none;
    // A silence from 5 s to 35 s. The alarm received at 0 s comes before it, so its 20 s level 1
    // is held until 35 s.
    const TSilenceSpan silencedAfter{At(5), At(35)};
    // One call of NextEscalation. The fields are the settings, severity, whether the alarm is
    // still open, how many levels have already fired and when the last one fired, a silence, and
    // the moment asked about. The expected level to fire is 0 for none, with the next due moment.
    struct Case {
        const char *name;
        TEscalationSettings settings;
        TAlarmSeverity severity;
        bool open;
        int fired;
        double lastFired;
        TSilenceSpan silence;
        double now;
        int fire;
        double nextDue; // < 0: none
    } cases[] = {
        {"high waits its 20 s", defaults, asHigh, true, 0, 0, none, 19.5, 0, 20},
        {"high: level 1 at 20 s", defaults, asHigh, true, 0, 0, none, 20, 1, -1},
        {"medium waits 60 s", defaults, asMedium, true, 0, 0, none, 59, 0, 60},
        {"medium: level 1 at 60 s", defaults, asMedium, true, 0, 0, none, 60, 1, -1},
        {"low is off by default", defaults, asLow, true, 0, 0, none, 3600, 0, -1},
        {"technical is off by default", defaults, asTechnical, true, 0, 0, none, 3600, 0, -1},
        {"a ward's own delays", fast, asHigh, true, 0, 0, none, 5, 1, -1},
        {"low on when the ward sets it", fast, asLow, true, 0, 0, none, 6, 0, 7},
        {"no level 2 by default", defaults, asHigh, true, 1, 20, none, 100, 0, -1},
        {"level 2 a level delay after 1", all, asHigh, true, 1, 20, none, 39, 0, 40},
        {"level 2 fires", all, asHigh, true, 1, 20, none, 40, 2, -1},
        {"level 3 repeats level 2", all, asHigh, true, 2, 40, none, 60, 3, -1},
        {"nothing after level 3", all, asHigh, true, 3, 60, none, 500, 0, -1},
        {"level 1 off: level 2 keeps its time", wardOnly, asHigh, true, 0, 0, none, 20, 0, 40},
        {"level 1 off: level 2 fires", wardOnly, asHigh, true, 0, 0, none, 40, 2, -1},
        {"no repeat without level 2", repeatNoWard, asHigh, true, 1, 20, none, 500, 0, -1},
        {"silenced: held to the end of the silence", defaults, asHigh, true, 0, 0, silencedAfter, 20, 0, 35},
        {"silence over: fires at once", defaults, asHigh, true, 0, 0, silencedAfter, 35, 1, -1},
        {"an alarm after the silence is not held", defaults, asHigh, true, 0, 0, {At(-5), At(25)}, 20, 1, -1},
        {"held, then the next level keeps its delay", all, asHigh, true, 1, 35, none, 40, 0, 55},
        {"a silence already over holds nothing", all, asHigh, true, 0, 0, {At(1), At(2)}, 20, 1, -1},
        {"taken in charge, closed or dismissed", all, asHigh, false, 0, 0, none, 20, 0, -1},
        {"answered after level 1", all, asHigh, false, 1, 20, none, 40, 0, -1},
        {"a no-connection row never", all, asNoConnection, true, 0, 0, none, 500, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every alarm is received at T0. The last-fired time is only set when some level has
        // fired; otherwise it is an invalid QDateTime.
        TEscalationAlarm alarm{c.severity, T0, c.open, c.fired, c.fired ? At(c.lastFired) : QDateTime()};
        // In these cases a level waits its severity's delay after the one before. With the high
        // delay of 20 s, level 2 is due 20 s after level 1. When level 1 is off, level 2 is due at
        // 40 s from reception.
        const TEscalationStep step = NextEscalation(alarm, c.settings, c.silence, At(c.now));
        EXPECT_EQ(step.Fire, c.fire);
        EXPECT_EQ(step.NextDue, c.nextDue < 0 ? QDateTime() : At(c.nextDue));
    }
}

// A row with guid "G-" plus the id, received aReceived seconds after T0, open and high unless told
// otherwise.
TEscalationRow Row(const QString &aId, double aReceived, bool aOpen = true, TAlarmSeverity aSeverity = asHigh)
{
    return {aId, QStringLiteral("G-") + aId, aSeverity, At(aReceived), aOpen};
}

// Defaulted equality lets whole vectors of firings be compared in one EXPECT_EQ.
struct Fired {
    QString id;
    int level;
    qint64 delay;
    bool operator==(const Fired &) const = default;
};

// Keeps the alarm id, the level and DelaySecs of each firing. The cases show DelaySecs is the time
// from reception to firing, e.g. B received at 3 s fires at 63 s with 60.
std::vector<Fired> Advance(TEscalationBook &aBook, const TEscalationSettings &aSettings, double aNow,
                           const TSilenceSpan &aSilence = {})
{
    std::vector<Fired> out;
    for (const TEscalationFired &f : aBook.Advance(aSettings, aSilence, At(aNow)))
        out.push_back({f.AlarmId, f.Level, f.DelaySecs});
    return out;
}

TEST(EscalationBook, ClocksThroughListingAgainAnswerRepeatAndRemoval)
{
    // Levels 1 and 2 are on and the repeat is off, so each case sees at most the 20 s (high) or 60
    // s (medium) level 1.
    const TEscalationSettings s = Ward(true, true, false);
    struct Case {
        const char *name;
        std::vector<std::pair<double, std::vector<TEscalationRow>>> syncs; // at, rows
        double now;
        std::vector<Fired> fired;
    } cases[] = {
        {"unanswered: level 1 at its delay", {{0, {Row("A", 0)}}}, 20, {{"A", 1, 20}}},
        {"listed again after a reconnection keeps its clock",
         {{0, {Row("A", 0)}}, {15, {Row("A", 15)}}},
         20,
         {{"A", 1, 20}}},
        {"taken in charge here or elsewhere", {{0, {Row("A", 0)}}, {10, {Row("A", 0, false)}}}, 20, {}},
        {"answered, then come again: a new clock",
         {{0, {Row("A", 0)}}, {5, {Row("A", 0, false)}}, {30, {Row("A", 30)}}},
         49,
         {}},
        {"come again fires from its new reception",
         {{0, {Row("A", 0)}}, {5, {Row("A", 0, false)}}, {30, {Row("A", 30)}}},
         50,
         {{"A", 1, 20}}},
        {"cleared from the bed", {{0, {Row("A", 0)}}, {10, {}}}, 20, {}},
        {"first seen answered: no clock", {{0, {Row("A", 0, false)}}}, 20, {}},
        {"each alarm on its own clock",
         {{0, {Row("A", 0)}}, {3, {Row("B", 3, true, asMedium), Row("A", 0)}}},
         63,
         {{"A", 1, 63}, {"B", 1, 60}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEscalationBook book;
        // Each sync is followed by an Advance at that moment, which must fire nothing. Only the
        // final Advance at c.now may fire.
        for (const auto &[at, rows] : c.syncs) {
            book.Sync(rows);
            EXPECT_TRUE(Advance(book, s, at).empty());
        }
        EXPECT_EQ(Advance(book, s, c.now), c.fired);
    }
}

TEST(EscalationBook, OneLevelAtATimeAndWhatRowsAndHeaderShow)
{
    const TEscalationSettings s = Ward(true, true, true);
    TEscalationBook book;
    book.Sync({Row("A", 0), Row("B", 5)});
    // A is due at 20 s. At 7.2 s, 12.8 s remain, shown rounded up as 13 with no level fired yet.
    // The header shows the same, since A's 13 is sooner than B's 18.
    EXPECT_EQ(book.Mark("A", s, {}, At(7.2)), (TEscalationMark{13, 0}));
    EXPECT_EQ(book.Header(s, {}, At(7.2)), (TEscalationMark{13, 0}));
    // Both rows' countdowns next tick at the whole second 8: A counts from 0 s and B from 5 s.
    EXPECT_EQ(book.NextChange(s, {}, At(7.2)), At(8));
    EXPECT_FALSE(book.LocallyEscalated(s));

    // Left unanswered for a long time: the levels still come one by one.
    EXPECT_EQ(Advance(book, s, 100), (std::vector<Fired>{{"A", 1, 100}, {"B", 1, 95}}));
    EXPECT_TRUE(Advance(book, s, 110).empty());
    // After level 1, the row and the header give no countdown (-1) and show level 1.
    EXPECT_EQ(book.Mark("A", s, {}, At(110)), (TEscalationMark{-1, 1}));
    EXPECT_EQ(book.Header(s, {}, At(110)), (TEscalationMark{-1, 1}));
    EXPECT_TRUE(book.LocallyEscalated(s));
    // Level 2 comes 20 s after level 1, and level 3 repeats 20 s after level 2. After level 3 no
    // change is due.
    EXPECT_EQ(Advance(book, s, 120), (std::vector<Fired>{{"A", 2, 120}, {"B", 2, 115}}));
    EXPECT_EQ(Advance(book, s, 140), (std::vector<Fired>{{"A", 3, 140}, {"B", 3, 135}}));
    EXPECT_FALSE(book.NextChange(s, {}, At(140)).isValid());

    // Once every escalated alarm is answered, nothing flashes any more.
    book.Sync({Row("A", 0, false), Row("B", 5, false)});
    EXPECT_FALSE(book.LocallyEscalated(s));
    EXPECT_EQ(book.Header(s, {}, At(150)), TEscalationMark{});
    // With level 1 switched off, the book does not count as locally escalated either.
    EXPECT_FALSE(book.LocallyEscalated(Ward(false, true, true)));
}

// The tile wakes at each change of what its rows show, every row on the
// second of its own reception.
TEST(EscalationBook, TheNextChangeIsTheSoonestOfEveryRowsOwnSecond)
{
    // With level 1 at 20 s, each open row's countdown changes on every whole second after its own
    // reception. NextChange must be the soonest of these over all rows.
    const TEscalationSettings s = Ward(true, true, true); // high: level 1 after 20 s
    struct Case {
        const char *name;
        std::vector<TEscalationRow> rows;
        double now;
        double change; // -1: none
    } cases[] = {
        {"one row: its next whole second", {Row("A", 0)}, 7.2, 8},
        {"a row received between seconds", {Row("A", 0), Row("B", 5.5)}, 7.2, 7.5},
        {"the earliest of the two, whichever is listed first", {Row("B", 5.5), Row("A", 0.9)}, 7.6, 7.9},
        {"on a whole second: the next one", {Row("A", 0)}, 7, 8},
        {"the last second: the level's own moment", {Row("A", 0)}, 19.4, 20},
        {"a level due: now", {Row("A", 0)}, 20, 20},
        {"answered: nothing to count", {Row("A", 0, false)}, 7.2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEscalationBook book;
        book.Sync(c.rows);
        const QDateTime change = book.NextChange(s, {}, At(c.now));
        EXPECT_EQ(change, c.change < 0 ? QDateTime() : At(c.change));
        // Nothing is left to probe when no change is due or the change is now.
        if (!change.isValid() || change == At(c.now))
            continue;
        // Nothing a row shows changes before that moment, and something does then.
        bool changes = false;
        // The mark 1 ms before the change must equal the mark now, and at least one row's mark
        // must differ at the change itself.
        for (const TEscalationRow &row : c.rows) {
            const TEscalationMark shown = book.Mark(row.AlarmId, s, {}, At(c.now));
            EXPECT_EQ(book.Mark(row.AlarmId, s, {}, change.addMSecs(-1)), shown) << row.AlarmId.toStdString();
            changes = changes || !(book.Mark(row.AlarmId, s, {}, change) == shown);
        }
        EXPECT_TRUE(changes);
    }
}

TEST(EscalationBook, SilencedAlarmsCountDownToTheSilencesEnd)
{
    // The defaults give a 20 s high level 1. The silence from 10 s to 40 s holds it past 20 s.
    const TEscalationSettings s;
    TEscalationBook book;
    book.Sync({Row("A", 0)});
    const TSilenceSpan silence{At(10), At(40)};
    EXPECT_TRUE(Advance(book, s, 25, silence).empty());
    // While held, the countdown runs to the silence's end: 40 - 25 = 15 s.
    EXPECT_EQ(book.Mark("A", s, silence, At(25)), (TEscalationMark{15, 0}));
    // At the silence's end the level fires at once, with its delay counted from reception: 40 s.
    EXPECT_EQ(Advance(book, s, 40, silence), (std::vector<Fired>{{"A", 1, 40}}));
}

} // namespace
