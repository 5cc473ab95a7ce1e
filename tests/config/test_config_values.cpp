// Numbers and hour lists as halvora.ini spells them.
#include "config/ConfigValues.h"

#include <gtest/gtest.h>

// Only the leading number is read. A "$", "x" or "0x" prefix means hexadecimal, so "$1F" is 31.
// Reading stops at the first other character, so "1.5" is 1. Text without digits gives 0, and
// values beyond int range clamp to the int limits.
TEST(ConfigValues, IntReadsTheLeadingNumberInItsForms)
{
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"42", 42},
        {"  42", 42},
        {"-7", -7},
        {"+8", 8},
        {"12abc", 12},
        {"$1F", 31},
        {"x1f", 31},
        {"0x10", 16},
        {"-$10", -16},
        {"", 0},
        {"abc", 0},
        {"  ", 0},
        {"1.5", 1},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"256", 256},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IniIntValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

// There is no value unless the whole text is a number, so a leading blank, a unit suffix or a lone
// sign all fail.
TEST(ConfigValues, WholeIntNeedsTheWholeText)
{
    EXPECT_EQ(IniWholeInt("5"), 5);
    EXPECT_EQ(IniWholeInt("-3"), -3);
    EXPECT_EQ(IniWholeInt("$A"), 10);
    for (const char *bad : {"", "5px", " 5", "abc", "-"})
        EXPECT_FALSE(IniWholeInt(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ConfigValues, HourListsAreFramedByCommas)
{
    // Each list ends up with exactly one comma at each end, whether or not it had them. An empty
    // list stays empty.
    EXPECT_EQ(NormaliseHourList("23,0,1"), ",23,0,1,");
    EXPECT_EQ(NormaliseHourList(",5,"), ",5,");
    EXPECT_EQ(NormaliseHourList("5,"), ",5,");
    EXPECT_EQ(NormaliseHourList(""), "");
}
