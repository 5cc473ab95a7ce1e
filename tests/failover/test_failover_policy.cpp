// Which broker next, how long to wait, when to go back to the preferred one.
#include "failover/BrokerChoice.h"
#include "failover/FailoverPolicy.h"
#include "failover/SessionLiveness.h"

#include <gtest/gtest.h>

#include <thread>

// The table pins the wait to the upper half of a ceiling that starts at 500 ms and doubles per
// attempt up to 2000 ms, so wait = ceiling/2 + unit·ceiling/2. For example, attempt 1 with unit
// 0.5 gives 500 + 0.5·500 = 750. Attempts 3 and 40 sit at the 2000 cap, a negative attempt counts
// as 0, and a unit of 7.0 is held to the ceiling (500).
TEST(FailoverPolicy, RetryWaitIsJitteredWithinADoublingCeiling)
{
    struct TCase {
        int Attempt;
        double Unit;
        int Ms;
    };
    const TCase cases[] = {
        {0, 0.0, 250},
        {0, 0.999, 499},
        {1, 0.0, 500},
        {1, 0.5, 750},
        {2, 0.0, 1000},
        {2, 0.999, 1999},
        {3, 0.0, 1000},
        {40, 0.5, 1500},
        {-1, 0.0, 250},
        {0, 7.0, 500},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(TRetryBackoff::DelayMs(c.Attempt, c.Unit), c.Ms) << c.Attempt << " " << c.Unit;
}

TEST(FailoverPolicy, NextAddressGoesRoundTheList)
{
    // With one broker the next index is the same one.
    EXPECT_EQ(NextBrokerIndex(0, 1), 0);
    EXPECT_EQ(NextBrokerIndex(0, 3), 1);
    EXPECT_EQ(NextBrokerIndex(2, 3), 0);
    // An empty list gives 0, not a division by zero.
    EXPECT_EQ(NextBrokerIndex(0, 0), 0);
}

// The interval counts from the last Moved call: moved at 1'000 with 300'000 ms means 301'000 is
// the first moment a return is allowed.
TEST(FailoverPolicy, GoesBackOnlyWhenQuietAndNotSoonerThanTheInterval)
{
    TReturnPolicy policy(300'000);
    policy.Moved(1'000);
    struct TCase {
        int Index;
        bool Quiet;
        qint64 NowMs;
        bool Return;
    };
    const TCase cases[] = {
        {1, true, 1'000, false},
        {1, true, 300'999, false},
        {1, true, 301'000, true},
        {1, false, 900'000, false},
        {0, true, 900'000, false},
        {2, true, 301'000, true},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(policy.ShouldReturn(c.Index, c.Quiet, c.NowMs), c.Return) << c.Index << c.Quiet << c.NowMs;
    // A try to go back that failed starts the wait again: no swinging.
    policy.Moved(301'000);
    // 302'000 - 301'000 is well inside the restarted interval; 601'000 is exactly 300'000 later.
    EXPECT_FALSE(policy.ShouldReturn(1, true, 302'000));
    EXPECT_TRUE(policy.ShouldReturn(1, true, 601'000));
}

// Failed(i) moves only when i is the broker in use; a failure on an address already left returns
// the current pick and fires no callback.
TEST(BrokerChoice, ConnectionsFailingOnOneAddressMoveTheStationOnce)
{
    TBrokerChoice choice({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
    std::vector<std::pair<int, int>> moves;
    choice.SetOnMoved([&](const TBrokerChoice::TPick &aFrom, const TBrokerChoice::TPick &aTo) {
        moves.emplace_back(aFrom.Index, aTo.Index);
    });
    EXPECT_EQ(choice.Failed(0).Address.Host, QStringLiteral("b"));
    // The other listeners broke on "a" too: they follow, no further move.
    EXPECT_EQ(choice.Failed(0).Index, 1);
    EXPECT_EQ(choice.Failed(0).Index, 1);
    EXPECT_EQ(choice.Failed(1).Index, 2);
    EXPECT_EQ(choice.Failed(2).Index, 0);
    EXPECT_EQ(choice.PlannedMoves(), 0) << "a failure asks no working connection to follow";
    // MoveTo is what PlannedMoves counts; repeating the current index changes nothing and an
    // out-of-range index (7) is ignored.
    choice.MoveTo(2);
    choice.MoveTo(2);
    choice.MoveTo(7);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}, {0, 2}}));
    EXPECT_EQ(choice.PlannedMoves(), 1);
}

TEST(BrokerChoice, OneAddressNeverMoves)
{
    TBrokerChoice choice({{QStringLiteral("a"), 1}});
    int moves = 0;
    choice.SetOnMoved([&](const auto &, const auto &) { ++moves; });
    EXPECT_EQ(choice.Failed(0).Index, 0);
    EXPECT_EQ(moves, 0);
}

// Eight threads report the same failure at once; only the first sees index 0 still current, so the
// callback fires once.
TEST(BrokerChoice, ManyThreadsFailingTogetherMoveItOnce)
{
    TBrokerChoice choice({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    std::atomic<int> moves = 0;
    choice.SetOnMoved([&](const auto &, const auto &) { ++moves; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { choice.Failed(0); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(moves.load(), 1);
    EXPECT_EQ(choice.Current().Index, 1);
}

// Times in ms from a session's opening: the frames heard and the moments
// asked; the steps the listener is told.
TEST(SessionLiveness, ASilentSessionIsAskedOnceThenGivenUp)
{
    using TStep = TSessionLiveness::TStep;
    struct Case {
        const char *Name;
        std::vector<qint64> Heard;
        std::vector<std::pair<qint64, TStep>> Asked;
    };
    const std::vector<Case> cases{
        {"quiet destination, broker answers each question",
         {2100, 4300},
         {{1000, TStep::Wait}, {2000, TStep::Probe}, {2500, TStep::Wait}, {4000, TStep::Wait}, {6300, TStep::Probe}}},
        {"silent broker", {}, {{2000, TStep::Probe}, {4999, TStep::Wait}, {5000, TStep::Dead}}},
        {"busy destination is never asked", {900, 1800, 2700, 3600}, {{1000, TStep::Wait}, {3700, TStep::Wait}}},
        {"asked once, not again while waiting", {}, {{2000, TStep::Probe}, {2001, TStep::Wait}, {3000, TStep::Wait}}},
    };
    // Each session opens at 0; a Probe comes after 2000 ms of silence, and Dead 3000 ms after an
    // unanswered probe (2000 then 5000).
    for (const Case &c : cases) {
        TSessionLiveness liveness(0);
        size_t heard = 0;
        for (const auto &[at, step] : c.Asked) {
            // Every frame heard at or before the asked moment is fed in first, so a frame at 2100
            // counts for the question at 2500.
            for (; heard < c.Heard.size() && c.Heard[heard] <= at; ++heard)
                liveness.Heard(c.Heard[heard]);
            EXPECT_EQ(liveness.Next(at), step) << c.Name << " at " << at;
        }
    }
}
