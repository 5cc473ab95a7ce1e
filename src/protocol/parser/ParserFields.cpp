/*
 * Implements the shared field helpers. TFieldReader walks a QStringView forward one separator at a
 * time, FieldAt picks a field by position without consuming anything, and the integer, severity
 * and status conversions map codes with fallbacks. NumberedHeaders gathers list items from frame
 * headers through ItemIndex, and EParserError carries the message the parser's guard logs. The
 * reader holds a view only, so the text it reads must outlive it.
 */
#include "protocol/parser/ParserFields.h"

#include "protocol/parser/uParserTargets.h"
#include "transport/StompTypes.h"

#include <algorithm>

QStringView TFieldReader::Next(QChar aSeparator)
{
    // Example: on "a|b" the first call returns "a" and leaves "b"; the next call returns empty and
    // leaves "b" in place.
    const qsizetype at = FText.indexOf(aSeparator);
    if (at < 0)
        return {};
    const QStringView field = FText.left(at);
    FText = FText.mid(at + 1);
    return field;
}

void TFieldReader::Skip(QChar aSeparator, int aCount)
{
    // A missing separator consumes nothing, so skipping past the end is harmless and leaves later
    // reads empty.
    for (int i = 0; i < aCount; ++i)
        Next(aSeparator);
}

QStringView FieldAt(QStringView aText, QChar aSeparator, int aIndex)
{
    qsizetype start = 0;
    // Trace for "a|b": index 2 returns "b"; index 3 stops at the end and returns empty, as does
    // any index below 1.
    for (int i = 1;; ++i) {
        qsizetype end = aText.indexOf(aSeparator, start);
        if (end < 0)
            end = aText.size(); // the appended separator
        if (i == aIndex)
            return aText.mid(start, end - start);
        if (end >= aText.size())
            return {};
        start = end + 1;
    }
}

int IntOrDefault(QStringView aText, int aDefault)
{
    bool ok = false;
    // Empty text and values outside int range fail the conversion and give aDefault.
    const int value = aText.toInt(&ok, 10);
    return ok ? value : aDefault;
}

int StrictInt(QStringView aText)
{
    bool ok = false;
    const int value = aText.toInt(&ok, 10);
    if (!ok)
        throw EParserError(u'\'' + aText.toString() + QStringLiteral("' is not a valid integer value"));
    return value;
}

QString TrimControl(QStringView aText)
{
    qsizetype begin = 0;
    qsizetype end = aText.size();
    // Every character up to U+0020 counts as blank, so text made only of such characters becomes
    // empty.
    while (begin < end && aText[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && aText[end - 1].unicode() <= u' ')
        --end;
    return aText.mid(begin, end - begin).toString();
}

TAlarmSeverity SeverityFromCode(QStringView aCode)
{
    switch (IntOrDefault(aCode, -1)) {
    case 1:
        return asHigh;
    case 2:
        return asMedium;
    case 3:
        return asLow;
    case 4:
        return asTechnical;
    case 6:
        return asNoConnection;
    default:
        return asNone;
    }
}

namespace {

// Codes 1 to 5 are shared; the two tables differ for anything else.
TAlarmStatus StatusFromCode(QStringView aCode, TAlarmStatus aOther)
{
    switch (IntOrDefault(aCode, -1)) {
    case 1:
        return asNormal;
    case 2:
        return asSilence;
    case 3:
        return asSoundOff;
    case 4:
        return asPause;
    case 5:
        return asAlarmOff;
    default:
        return aOther;
    }
}

QString SeverityPicture(TAlarmSeverity aSeverity)
{
    switch (aSeverity) {
    case asHigh:
        return QStringLiteral("ALARM_HIGH_ON");
    case asMedium:
        return QStringLiteral("ALARM_MEDIUM_ON");
    case asLow:
        return QStringLiteral("ALARM_LOW_ON");
    case asTechnical:
        return QStringLiteral("ALARM_TECH_ON");
    // asNone and asNoConnection fall back to the system picture.
    default:
        return QStringLiteral("ALARM_SYS_ON");
    }
}

// Key aPrefix + a canonical decimal below aLimit: that number, else -1.
qint64 ItemIndex(QStringView aKey, QStringView aPrefix, qint64 aLimit)
{
    if (!aKey.startsWith(aPrefix))
        return -1;
    const QStringView digits = aKey.mid(aPrefix.size());
    // The limit of 18 digits keeps index * 10 within qint64. A leading zero rejects keys such as
    // "pump07", while "pump0" is accepted.
    if (digits.isEmpty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == u'0'))
        return -1;
    qint64 index = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        index = index * 10 + (c.unicode() - u'0');
    }
    return index < aLimit ? index : -1;
}

} // namespace

TAlarmStatus AlarmStatusFromCode(QStringView aCode)
{
    return StatusFromCode(aCode, asNoAlarm);
}

TAlarmStatus StatusChangeFromCode(QStringView aCode)
{
    return StatusFromCode(aCode, asSolved);
}

QString AlarmImageName(QStringView aImageField, TAlarmSeverity aSeverity, const IParserPictures &aPictures)
{
    // mid(1) drops the first character as the "@". Lowercasing first lets ".PNG" be removed too,
    // so "@Pump.PNG" looks up "pump".
    if (aImageField.contains(u'@')) {
        QString name = aImageField.mid(1).toString().toLower();
        name.remove(QLatin1String(".png"));
        if (!name.isEmpty() && aPictures.ContainsPicture(name))
            return name;
    }
    return SeverityPicture(aSeverity);
}

std::vector<TNumberedHeader> NumberedHeaders(const IStompHeaders &aHeaders, QStringView aPrefix, qint64 aCount)
{
    std::vector<TNumberedHeader> items;
    const int headerCount = aHeaders.Count();
    for (int h = 0; h < headerCount; ++h) {
        TKeyValue header = aHeaders.GetAt(h);
        const qint64 index = ItemIndex(header.Key, aPrefix, aCount);
        if (index >= 0)
            items.push_back({index, std::move(header.Value)});
    }
    // Stable, so the first of repeated headers stays in front and is kept.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.Index < b.Index; });
    // Example: pump1=a, pump0=b, pump1=c sort to 0:b, 1:a, 1:c, and unique keeps 0:b, 1:a.
    const auto repeated =
        std::unique(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.Index == b.Index; });
    items.erase(repeated, items.end());
    return items;
}

// FMessage is declared before FUtf8, so it is built first and the UTF-8 copy returned by what()
// can be made from it.
EParserError::EParserError(QString aMessage) : FMessage(std::move(aMessage)), FUtf8(FMessage.toStdString()) {}
