/*
 * Checks ParameterColumnShares against a table of cases. The three shares for name, value and unit
 * come from the longest text in each column across every device group. No groups and a short
 * heart-rate row both give 40/20/40. The last case combines the 20-character name from one group
 * with the 20-character value from another.
 */
#include "bedview/parameters/ParameterRules.h"

#include <gtest/gtest.h>

TEST(ParameterRules, ColumnSharesFollowTheLongestTextOfEachColumn)
{
    const auto group = [](std::vector<TParameterData> aParameters) {
        TParameterDevice d(QStringLiteral("Monitor"));
        d.Parameters() = std::move(aParameters);
        return d;
    };
    struct Case {
        const char *name;
        TParameterDevices devices;
        std::array<int, 3> shares;
    };
    const Case cases[] = {
        {"empty", {}, {40, 20, 40}},
        {"short heart rate", {group({{"HR", "72", "bpm"}})}, {40, 20, 40}},
        {"thirty-character name", {group({{QString(30, u'N'), "1", "ml"}})}, {66, 11, 22}},
        {"longest of each column across groups",
         {group({{QString(20, u'a'), "1", "x"}}), group({{"b", QString(20, u'2'), "y"}})},
         {40, 40, 20}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParameterColumnShares(c.devices), c.shares) << c.name;
}
