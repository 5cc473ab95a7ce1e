#include "logging/LogFormat.h"

#include <QChar>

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
    const QChar c = s.at(pos).toLower();
    int len = 0;
    while (pos + len < s.size() && s.at(pos + len).toLower() == c)
        ++len;
    return len;
}

} // namespace

TLogClock SystemLogClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

QString FormatLogTime(const QDateTime &aTime)
{
    const QDate d = aTime.date();
    const QTime t = aTime.time();
    QString out;
    out.reserve(23);
    appendNumber(out, d.year(), 4);
    out += QLatin1Char('-');
    appendNumber(out, d.month(), 2);
    out += QLatin1Char('-');
    appendNumber(out, d.day(), 2);
    out += QLatin1Char(' ');
    appendNumber(out, t.hour(), 2);
    out += QLatin1Char(':');
    appendNumber(out, t.minute(), 2);
    out += QLatin1Char(':');
    appendNumber(out, t.second(), 2);
    out += QLatin1Char('.');
    appendNumber(out, t.msec(), 3);
    return out;
}

QString FormatDatePattern(const QString &aPattern, const QDateTime &aTime)
{
    const QDate d = aTime.date();
    const QTime t = aTime.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < aPattern.size()) {
        const QChar c = aPattern.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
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
                appendNumber(out, d.year(), 4);
            else
                appendNumber(out, d.year() % 100, 2);
            afterHour = false;
            break;
        case 'm':
            appendNumber(out, afterHour ? t.minute() : d.month(), len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'd':
            appendNumber(out, d.day(), len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'h':
            appendNumber(out, t.hour(), len >= 2 ? 2 : 1);
            afterHour = true;
            break;
        case 'n':
            appendNumber(out, t.minute(), len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 's':
            appendNumber(out, t.second(), len >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'z':
            appendNumber(out, t.msec(), len >= 3 ? 3 : 1);
            afterHour = false;
            break;
        default:
            out += aPattern.mid(i, len);
            break;
        }
        i += len;
    }
    return out;
}

QString FormatLoggerThreadId(TThreadId aId)
{
    const QString padded = QStringLiteral("000000") + QString::number(aId);
    return padded.right(6);
}

QString LevelName(char aLevel)
{
    switch (aLevel) {
    case 'I': return QStringLiteral("INFO");
    case 'T': return QStringLiteral("TRACE");
    case 'W': return QStringLiteral("WARN");
    case 'E': return QStringLiteral("ERROR");
    default: return QStringLiteral("DEBUG");
    }
}

bool LevelEnabled(const QString &aFilter, char aLevel)
{
    return aFilter.contains(QLatin1Char(aLevel), Qt::CaseInsensitive);
}

TThreadId CurrentOsThreadId()
{
    thread_local const TThreadId id = [] {
#ifdef __linux__
        return TThreadId(::syscall(SYS_gettid));
#else
        return TThreadId(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7fffffff);
#endif
    }();
    return id;
}
