#include "logging/LogFormat.h"

#include <gtest/gtest.h>

TEST(LogFormat, LoggerThreadIdKeepsLastSixDigits)
{
    const struct {
        TThreadId id;
        const char *text;
    } cases[] = {{123, "000123"}, {12345678, "345678"}, {0, "000000"}, {654321, "654321"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatLoggerThreadId(c.id), QString::fromLatin1(c.text)) << c.id;
}

TEST(LogFormat, LevelFilterIgnoresCase)
{
    const struct {
        const char *filter;
        char level;
        bool enabled;
    } cases[] = {
        {"E", 'E', true},  {"E", 'I', false}, {"ei", 'E', true}, {"ei", 'I', true},
        {"ei", 'D', false}, {"DITWE", 'W', true}, {"", 'E', false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LevelEnabled(QString::fromLatin1(c.filter), c.level), c.enabled)
            << c.filter << " " << c.level;
}

TEST(LogFormat, LevelNamesAndUnknownLetterAsDebug)
{
    EXPECT_EQ(LevelName('D'), "DEBUG");
    EXPECT_EQ(LevelName('I'), "INFO");
    EXPECT_EQ(LevelName('T'), "TRACE");
    EXPECT_EQ(LevelName('W'), "WARN");
    EXPECT_EQ(LevelName('E'), "ERROR");
    EXPECT_EQ(LevelName('X'), "DEBUG");
}

TEST(LogFormat, TimeStampHasLeadingZeros)
{
    const QDateTime t(QDate(2025, 3, 4), QTime(9, 5, 2, 81));
    EXPECT_EQ(FormatLogTime(t), "2025-03-04 09:05:02.081");
}

TEST(LogFormat, DatePatterns)
{
    const QDateTime t(QDate(2025, 3, 14), QTime(9, 15, 2, 481));
    EXPECT_EQ(FormatDatePattern("YYYYMMDDHH", t), "2025031409");
    EXPECT_EQ(FormatDatePattern("yyyy-mm-dd hh:nn:ss.zzz", t), "2025-03-14 09:15:02.481");
    EXPECT_EQ(FormatDatePattern("hh:mm", t), "09:15"); // minutes right after an hour
    EXPECT_EQ(FormatDatePattern("yy_'at'_d", t), "25_at_14");
}
