/*
 * Formats the parts of a log line and of a time-based file name: local time with milliseconds,
 * thread ids, level names, and a date pattern for file names. SystemLogTime produces the time, and
 * AppendLogTime writes it in a fixed layout. FormatDatePattern expands the letter runs of a
 * pattern such as "YYYYMMDDHH" into numbers.
 */
#include "logging/LogFormat.h"

#include <QChar>

#include <chrono>
#include <ctime>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <functional>
#include <thread>
#endif

namespace {

void appendNumber(QString &out, int value, int width)
{
    char digits[12];
    int n = 0;
    // Negative values are written as 0. The number is padded with zeros up to width but never cut,
    // so 123 with width 2 stays "123".
    unsigned v = unsigned(value < 0 ? 0 : value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 11);
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

int runLength(const QString &s, qsizetype pos)
{
    // Letters match regardless of case: in "YYyy" the run at 0 has length 4.
    const QChar c = s.at(pos).toLower();
    int len = 0;
    while (pos + len < s.size() && s.at(pos + len).toLower() == c)
        ++len;
    return len;
}

} // namespace

TLogTime TLogTime::From(const QDateTime &aTime)
{
    const QDate d = aTime.date();
    const QTime t = aTime.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

TLogTime SystemLogTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = std::time_t(ms / 1000);
    // Bound: one second's broken-down time per thread.
    thread_local std::time_t cachedSecs = -1;
    thread_local TLogTime cached;
    // localtime_r runs once per second per thread. Calls within that second copy the cached fields
    // and add only the milliseconds; for example, 5123456789 ms gives second 5123456 and Msec 789.
    if (secs != cachedSecs) {
        std::tm tm{};
        localtime_r(&secs, &tm);
        cached = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
        cachedSecs = secs;
    }
    TLogTime result = cached;
    result.Msec = int(ms % 1000);
    return result;
}

TLogClock SystemLogClock()
{
    return &SystemLogTime;
}

void AppendLogTime(QString &aOut, const TLogTime &t)
{
    char buf[23];
    // Writes exactly width digits from the right and drops higher ones, so the text always keeps
    // the 23-character layout "YYYY-MM-DD HH:MM:SS.mmm".
    auto put = [&buf](int pos, int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            buf[pos + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, t.Year, 4);
    buf[4] = '-';
    put(5, t.Month, 2);
    buf[7] = '-';
    put(8, t.Day, 2);
    buf[10] = ' ';
    put(11, t.Hour, 2);
    buf[13] = ':';
    put(14, t.Minute, 2);
    buf[16] = ':';
    put(17, t.Second, 2);
    buf[19] = '.';
    put(20, t.Msec, 3);
    aOut += QLatin1String(buf, sizeof buf);
}

QString FormatLogTime(const TLogTime &aTime)
{
    QString out;
    AppendLogTime(out, aTime);
    return out;
}

void AppendThreadId(QString &aOut, TThreadId aId)
{
    char buf[24];
    int n = sizeof buf;
    const bool negative = aId < 0;
    // Negated in unsigned arithmetic, so the most negative id does not overflow; -42 gives "-42".
    auto v = negative ? 0 - static_cast<unsigned long long>(aId) : static_cast<unsigned long long>(aId);
    do {
        buf[--n] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        buf[--n] = '-';
    aOut += QLatin1String(buf + n, qsizetype(sizeof buf) - n);
}

QString FormatDatePattern(const QString &aPattern, const TLogTime &aTime)
{
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < aPattern.size()) {
        const QChar c = aPattern.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote with no closing partner copies the rest of the pattern.
            const qsizetype end = aPattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? aPattern.size() : end;
            out += aPattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int len = runLength(aPattern, i);
        switch (c.toLower().unicode()) {
        case 'y':
            if (len >= 3)
                appendNumber(out, aTime.Year, 4);
            else
                appendNumber(out, aTime.Year % 100, 2);
            afterHour = false;
            break;
        case 'm':
            // M after an hour run means minutes, otherwise the month. "hh:mm" gives minutes,
            // because the literal text in between leaves afterHour set.
            appendNumber(out, afterHour ? aTime.Minute : aTime.Month, len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'd':
            appendNumber(out, aTime.Day, len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'h':
            appendNumber(out, aTime.Hour, len >= 2 ? 2 : 1);
            afterHour = true;
            break;
        case 'n':
            appendNumber(out, aTime.Minute, len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 's':
            appendNumber(out, aTime.Second, len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'z':
            // Three or more z give zero-padded milliseconds; fewer give them unpadded, so 7 is
            // written as "7".
            appendNumber(out, aTime.Msec, len >= 3 ? 3 : 1);
            afterHour = false;
            break;
        default:
            // Any other character is copied as the whole run.
            out += aPattern.mid(i, len);
            break;
        }
        i += len;
    }
    return out;
}

QString FormatLoggerThreadId(TThreadId aId)
{
    // The result is always six characters: 42 gives "000042", and 1234567 keeps its last six
    // digits, "234567".
    const QString padded = QStringLiteral("000000") + QString::number(aId);
    return padded.right(6);
}

QString LevelName(char aLevel)
{
    switch (aLevel) {
    case 'I':
        return QStringLiteral("INFO");
    case 'T':
        return QStringLiteral("TRACE");
    case 'W':
        return QStringLiteral("WARN");
    case 'E':
        return QStringLiteral("ERROR");
    default:
        return QStringLiteral("DEBUG");
    }
}

bool LevelEnabled(const QString &aFilter, char aLevel)
{
    // The filter lists the enabled level letters: "EW" passes errors and warnings and drops 'D'.
    return aFilter.contains(QLatin1Char(aLevel), Qt::CaseInsensitive);
}

TThreadId CurrentOsThreadId()
{
    // Computed once per thread and cached, since a thread's id does not change.
    thread_local const TThreadId id = [] {
#ifdef __linux__
        return TThreadId(::syscall(SYS_gettid));
#else
        // Masked to 31 bits so the id is never negative.
        return TThreadId(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7fffffff);
#endif
    }();
    return id;
}
