// Which beds are the ward's noisiest tenth, and what the header shows of a
// bed's load.
#include "bedview/load/TileLoad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// "BED01" ... as many beds as aCounts, each with its count.
std::map<QString, int> Counts(const std::vector<int> &aCounts)
{
    // Names are zero-padded to two digits, so map order (by name) matches bed order up to BED99.
    std::map<QString, int> counts;
    for (std::size_t i = 0; i < aCounts.size(); ++i)
        counts[QStringLiteral("BED%1").arg(i + 1, 2, 10, QLatin1Char('0'))] = aCounts[i];
    return counts;
}

QStringList Beds(std::size_t aBeds)
{
    QStringList beds;
    for (std::size_t i = 0; i < aBeds; ++i)
        beds << QStringLiteral("BED%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return beds;
}

// Map order, so the expected lists are sorted by name.
QStringList Noisiest(const std::map<QString, TTileLoad> &aLoads)
{
    QStringList beds;
    for (const auto &[bed, load] : aLoads)
        if (load.Noisiest)
            beds << bed;
    return beds;
}

} // namespace

TEST(TileLoadRule, TheNoisiestTenthOfTheBedsWithAlarmsTiesIncluded)
{
    struct Case {
        const char *what;
        std::vector<int> counts;
        QStringList noisiest;
    } cases[] = {
        {"no bed", {}, {}},
        {"one bed with alarms", {4}, {"BED01"}},
        {"one quiet bed", {0}, {}},
        {"a quiet ward", {0, 0, 0, 0}, {}},
        {"one bed of four has alarms", {0, 2, 0, 0}, {"BED02"}},
        {"fewer than ten: the busiest", {3, 9, 1, 9, 2}, {"BED02", "BED04"}},
        {"nine with alarms: still one", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {"BED09"}},
        {"twenty: two", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {"BED19", "BED20"}},
        {"twenty with a tie at the second",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 19, 20},
         {"BED18", "BED19", "BED20"}},
        {"quiet beds do not count towards the tenth",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 7},
         {"BED22"}},
        {"every bed alike", {3, 3, 3}, {"BED01", "BED02", "BED03"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every listed bed gets an entry, including those with no count.
        const auto loads = TileLoads(Beds(c.counts.size()), Counts(c.counts));
        EXPECT_EQ(loads.size(), c.counts.size());
        EXPECT_EQ(Noisiest(loads), c.noisiest);
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(loads.at(Beds(c.counts.size())[qsizetype(i)]).Alarms, c.counts[i]);
    }
}

TEST(TileLoadRule, OnlyTheWardsBedsEachOnce)
{
    // BED09 left the grid; BED02 has no row in the journal; BED01 shows twice.
    const auto loads = TileLoads({"BED01", "BED02", "BED01"}, {{"BED01", 2}, {"BED09", 50}});
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads.at("BED01"), (TTileLoad{2, true})) << "the bed that left the grid is no rival";
    EXPECT_EQ(loads.at("BED02"), (TTileLoad{0, false}));
}

TEST(TileLoadText, WhatTheHeaderShows)
{
    // The first text is for an ordinary bed and the second for a noisiest one, where the number is
    // made bold.
    const TTileLoadTexts texts{QStringLiteral("%1 alarms/24 h"), QStringLiteral("◆ %1 alarms/24 h")};
    struct Case {
        std::optional<TTileLoad> load;
        TTileLoadTexts texts;
        const char *markup;
    } cases[] = {
        {std::nullopt, texts, ""},
        {TTileLoad{0, false}, texts, "0 alarms/24 h"},
        {TTileLoad{37, false}, texts, "37 alarms/24 h"},
        {TTileLoad{37, true}, texts, "◆ <B>37</B> alarms/24 h"},
        {TTileLoad{5, false}, {QStringLiteral("<%1 & more>"), {}}, "&lt;5 &amp; more&gt;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TileLoadMarkup(c.load, c.texts), QString::fromUtf8(c.markup)) << c.markup;
}
