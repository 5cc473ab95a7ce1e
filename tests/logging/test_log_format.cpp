/*
 * Tests the formatting helpers shared by the loggers: thread ids, level filters and names, time
 * stamps, date patterns, and the reading of the local clock.
 */
#include "logging/LogFormat.h"

#include <gtest/gtest.h>

// The logger thread id keeps its last six decimal digits, padded with zeros. For example, 12345678
// gives 345678 and 123 gives 000123.
TEST(LogFormat, LoggerThreadIdKeepsLastSixDigits)
{
    const struct {
        TThreadId id;
        const char *text;
    } cases[] = {{123, "000123"}, {12345678, "345678"}, {0, "000000"}, {654321, "654321"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatLoggerThreadId(c.id), QString::fromLatin1(c.text)) << c.id;
}

// A level is enabled when its letter appears anywhere in the filter, with case ignored. An empty
// filter enables nothing.
TEST(LogFormat, LevelFilterIgnoresCase)
{
    const struct {
        const char *filter;
        char level;
        bool enabled;
    } cases[] = {
        {"E", 'E', true},
        {"E", 'I', false},
        {"ei", 'E', true},
        {"ei", 'I', true},
        {"ei", 'D', false},
        {"DITWE", 'W', true},
        {"", 'E', false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LevelEnabled(QString::fromLatin1(c.filter), c.level), c.enabled) << c.filter << " " << c.level;
}

TEST(LogFormat, LevelNamesAndUnknownLetterAsDebug)
{
    EXPECT_EQ(LevelName('D'), "DEBUG");
    EXPECT_EQ(LevelName('I'), "INFO");
    EXPECT_EQ(LevelName('T'), "TRACE");
    EXPECT_EQ(LevelName('W'), "WARN");
    EXPECT_EQ(LevelName('E'), "ERROR");
    // Any letter without a name of its own is reported as DEBUG.
    EXPECT_EQ(LevelName('X'), "DEBUG");
}

TEST(LogFormat, TimeStampHasLeadingZeros)
{
    // Every field is padded with zeros to its width: the year to four digits (999 gives 0999) and
    // milliseconds to three (81 gives 081).
    EXPECT_EQ(FormatLogTime({2025, 3, 4, 9, 5, 2, 81}), "2025-03-04 09:05:02.081");
    EXPECT_EQ(FormatLogTime(TLogTime::From(QDateTime(QDate(999, 12, 31), QTime(23, 59, 59, 999)))),
              "0999-12-31 23:59:59.999");
}

TEST(LogFormat, DatePatterns)
{
    const TLogTime t{2025, 3, 14, 9, 15, 2, 481};
    // Upper- and lower-case tokens both work, and zzz gives milliseconds. mm means month, except
    // directly after an hour token, where it means minutes as nn does. Quoted text is copied
    // literally, so 'at' stays as at.
    EXPECT_EQ(FormatDatePattern("YYYYMMDDHH", t), "2025031409");
    EXPECT_EQ(FormatDatePattern("yyyy-mm-dd hh:nn:ss.zzz", t), "2025-03-14 09:15:02.481");
    EXPECT_EQ(FormatDatePattern("hh:mm", t), "09:15"); // minutes right after an hour
    EXPECT_EQ(FormatDatePattern("yy_'at'_d", t), "25_at_14");
}

TEST(LogFormat, SystemTimeFollowsTheLocalClock)
{
    const QDateTime before = QDateTime::currentDateTime();
    const TLogTime t = SystemLogTime();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime got(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second, t.Msec));
    // One millisecond of slack on either side allows for the gap between the two clock readings.
    EXPECT_LE(before.addMSecs(-1), got);
    EXPECT_LE(got, after.addMSecs(1));
}

TEST(LogFormat, ThreadIdDigits)
{
    // AppendThreadId writes the full signed decimal value, including a minus sign and the largest
    // 64-bit value. This differs from the six-digit logger id.
    for (TThreadId id : {TThreadId(0), TThreadId(5120), TThreadId(-7), TThreadId(9223372036854775807LL)}) {
        QString out = "x";
        AppendThreadId(out, id);
        EXPECT_EQ(out, "x" + QString::number(id));
    }
}
