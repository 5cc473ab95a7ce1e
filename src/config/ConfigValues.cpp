/*
 * Parses halvora.ini numbers through one shared scanner, ParseNumber. IniIntValue calls it after
 * skipping blanks and takes whatever leading number it finds. IniWholeInt calls it on the text as
 * given and also requires the scan to end at the last character, so leading blanks fail there.
 * Hour lists get comma padding and folders the native separator.
 */
#include "config/ConfigValues.h"

#include <QDir>

#include <limits>

namespace {

struct Parsed {
    bool digits = false;
    qsizetype end = 0;
    long long value = 0;
};

int DigitValue(QChar c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c.unicode() - u'A' + 10;
    // A letter above the base, such as 'a' in decimal, counts as no digit and ends the number.
    return v < base ? v : -1;
}

Parsed ParseNumber(const QString &text, qsizetype i)
{
    Parsed p;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    constexpr long long limit = std::numeric_limits<int>::max();
    for (int d; i < text.size() && (d = DigitValue(text[i], base)) >= 0; ++i) {
        p.digits = true;
        // Capping at one past INT_MAX keeps long long from overflowing and still lets negation
        // reach INT_MIN. For example, "-2147483648" gives 2147483648, then -2147483648, which the
        // clamp keeps.
        p.value = std::min(limit + 1, p.value * base + d);
    }
    // A sign or hex prefix with no digits still moves end past it, but digits stays false.
    p.end = i;
    if (negative)
        p.value = -p.value;
    p.value = std::clamp<long long>(p.value, std::numeric_limits<int>::min(), limit);
    return p;
}

} // namespace

int IniIntValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const Parsed p = ParseNumber(text, i);
    return p.digits ? int(p.value) : 0;
}

std::optional<int> IniWholeInt(const QString &text)
{
    const Parsed p = ParseNumber(text, 0);
    if (!p.digits || p.end != text.size())
        return std::nullopt;
    return int(p.value);
}

QString NormaliseHourList(const QString &hours)
{
    if (hours.isEmpty())
        return hours;
    QString result = hours;
    if (!result.startsWith(u','))
        result.prepend(u',');
    if (!result.endsWith(u','))
        result.append(u',');
    return result;
}

QString WithSeparator(const QString &folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}
