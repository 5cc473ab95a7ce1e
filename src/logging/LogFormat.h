#pragma once
// Text pieces of a log line: time stamps, the hour pattern of file names,
// level names and thread identifiers.
#include "logging/uLogger.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Local time source; injectable so that hour changes can be tested.
using TLogClock = std::function<QDateTime()>;
TLogClock SystemLogClock();

// "yyyy-mm-dd hh:nn:ss.zzz" with leading zeros.
QString FormatLogTime(const QDateTime &aTime);

// Date pattern in the style "YYYYMMDDHH" (letters case-insensitive):
// yyyy/yy year, mm/m month (minutes right after an hour token), dd/d day,
// hh/h hour, nn/n minute, ss/s second, zzz/z millisecond; text in quotes
// and any other character is copied.
QString FormatDatePattern(const QString &aPattern, const QDateTime &aTime);

// At least six digits: the last six characters of "000000" + the number.
QString FormatLoggerThreadId(TThreadId aId);

// "DEBUG", "INFO", "TRACE", "WARN", "ERROR"; an unknown letter is debug.
QString LevelName(char aLevel);

// True when the letter occurs in the filter, regardless of case.
bool LevelEnabled(const QString &aFilter, char aLevel);

// The calling thread's operating-system identifier.
TThreadId CurrentOsThreadId();
