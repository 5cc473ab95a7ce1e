#pragma once
// Text pieces of a log line: time stamps, the hour pattern of file names,
// level names and thread identifiers.
#include "logging/uLogger.h"

#include <QDateTime>
#include <QString>

#include <functional>

// A local time broken down as the log line and file name need it.
struct TLogTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Msec = 0;
    bool operator==(const TLogTime &) const = default;
    static TLogTime From(const QDateTime &aTime);
};

// Local time source; injectable so that hour changes can be tested.
using TLogClock = std::function<TLogTime()>;
// The system's local time. Converts at most once per second per thread: a
// full local-time conversion per log line costs more than the rest of the
// call together.
TLogTime SystemLogTime();
TLogClock SystemLogClock();

// "yyyy-mm-dd hh:nn:ss.zzz" with leading zeros.
QString FormatLogTime(const TLogTime &aTime);
void AppendLogTime(QString &aOut, const TLogTime &aTime);
// Decimal digits of a thread identifier, without a temporary string.
void AppendThreadId(QString &aOut, TThreadId aId);

// Date pattern in the style "YYYYMMDDHH" (letters case-insensitive):
// yyyy/yy year, mm/m month (minutes right after an hour token), dd/d day,
// hh/h hour, nn/n minute, ss/s second, zzz/z millisecond; text in quotes
// and any other character is copied.
QString FormatDatePattern(const QString &aPattern, const TLogTime &aTime);

// At least six digits: the last six characters of "000000" + the number.
QString FormatLoggerThreadId(TThreadId aId);

// "DEBUG", "INFO", "TRACE", "WARN", "ERROR"; an unknown letter is debug.
QString LevelName(char aLevel);

// True when the letter occurs in the filter, regardless of case.
bool LevelEnabled(const QString &aFilter, char aLevel);

// The calling thread's operating-system identifier.
TThreadId CurrentOsThreadId();
