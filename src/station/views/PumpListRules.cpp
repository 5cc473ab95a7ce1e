/*
 * Pure rules behind the nearly-empty pumps panel. They read a pump's time left into a priority
 * colour, fill the tile template with escaped values, and swap the shipped English pump line for a
 * localized one. They also work out page counts, page slices, button states, the page indicator,
 * the title HTML and a timer period. Nothing here keeps state: the panel calls PumpPriorityColor
 * and PumpTileHtml for each pump, then PumpPageCount and PumpPageRange on the finished tile list.
 */
#include "station/views/PumpListRules.h"

#include "bedview/markup/MarkupEscape.h"
#include "bedview/markup/MarkupFill.h"

#include <QStringList>

#include <algorithm>

TPumpColor PumpPriorityColor(const QString &aTime, const QString &aBedName, const QString &aDrugName)
{
    // Every parse failure gives a hidden black result with the bed and drug named in Error, so the
    // caller can log it and skip the pump.
    auto failed = [&](const char *aFormat) {
        return TPumpColor{QStringLiteral("clBlack"),
                          false,
                          QString::asprintf(aFormat, qUtf8Printable(aBedName), qUtf8Printable(aDrugName))};
    };
    const QStringList parts = aTime.split(u':');
    if (parts.size() != 3)
        return failed("Invalid time format, expected hh:mm:ss on %s - %s");
    bool ok = false;
    const int hours = parts[0].trimmed().toInt(&ok);
    if (!ok)
        return failed("Invalid input for hours on %s - %s");
    const int minutes = parts[1].trimmed().toInt(&ok);
    if (!ok)
        return failed("Invalid input for minutes on %s - %s");
    // Seconds are parsed only to reject a malformed field; their value is dropped.
    parts[2].trimmed().toInt(&ok);
    if (!ok)
        return failed("Invalid input for seconds on %s - %s");
    // Example: "00:12:40" gives 12 minutes, so yellow; "01:00:00" gives 60, so the pump is not
    // shown.
    const int m = hours * 60 + minutes;
    if (m < 5)
        return {QStringLiteral("clRed"), true, {}};
    if (m < 15)
        return {QStringLiteral("clYellow"), true, {}};
    if (m < 30)
        return {QStringLiteral("clWhite"), true, {}};
    return {QStringLiteral("clBlack"), false, {}};
}

QString PumpTileHtml(const QString &aTemplate, const QString &aColor, const QString &aBedName, const QString &aDrugName,
                     const QString &aPumpNumber, const QString &aTimeLeft)
{
    return FillTemplate(aTemplate,
                        {{u"%PRIORITYCOLOR%", aColor},
                         {u"%BEDNAME%", MarkupEscape(aBedName)},
                         {u"%DRUGNAME%", MarkupEscape(aDrugName)},
                         {u"%PUMPNUMBER%", MarkupEscape(aPumpNumber)},
                         {u"%TIMEREMAING%", MarkupEscape(aTimeLeft)}});
}

QString LocalizedPumpTemplate(const QString &aTemplate, const QString &aLine)
{
    static const QString kShippedLine = QStringLiteral("Pump: %PUMPNUMBER% Empty: %TIMEREMAING% (min)");
    QString line = aLine;
    // Each pass takes the first remaining %s, so the first becomes the pump number slot and the
    // second the time slot; a line with fewer %s simply lacks the later slots.
    for (const QString &slot : {QStringLiteral("%PUMPNUMBER%"), QStringLiteral("%TIMEREMAING%")})
        if (const auto at = line.indexOf(QStringLiteral("%s")); at >= 0)
            line.replace(at, 2, slot);
    // Only an exact copy of the shipped English line is replaced; the localized line is escaped
    // but keeps its placeholders for PumpTileHtml to fill.
    return QString(aTemplate).replace(kShippedLine, MarkupEscape(line));
}

int PumpPageCount(int aCount, int aPerPage)
{
    if (aCount <= 0)
        return 0;
    if (aPerPage <= 0)
        return 1;
    // Ceiling division: 7 pumps at 3 per page give (7 + 2) / 3 = 3 pages.
    return (aCount + aPerPage - 1) / aPerPage;
}

TPumpPageRange PumpPageRange(int aCount, int aPerPage, int aPage)
{
    // An empty range means nothing to draw; a page past the last one gives the same.
    if (aCount <= 0 || aPage < 1)
        return {};
    if (aPerPage <= 0)
        return aPage == 1 ? TPumpPageRange{0, aCount} : TPumpPageRange{};
    const int first = aPerPage * (aPage - 1);
    if (first >= aCount)
        return {};
    // Example: 7 pumps, 3 per page, page 3 starts at index 6 and holds min(3, 1) = 1 tile.
    return {first, std::min(aPerPage, aCount - first)};
}

TPumpPageButtons PumpPageButtons(int aPage, int aPages, bool aUpdating)
{
    // While the list is being rebuilt, both buttons are hidden.
    return {aPage >= 2 && !aUpdating, aPage < aPages && !aUpdating};
}

QString PumpPageIndicator(int aPage, int aPages)
{
    return QString::number(aPage) + QStringLiteral(" / ") + QString::number(aPages);
}

QString PumpListTitle(const QString &aTitle, int aShown)
{
    return QStringLiteral("<BODY bgcolor=\"clBlack\"><P align=\"center\"><FONT color=\"clwhite\" size=\"14\"><B>") +
           aTitle + QStringLiteral(" (") + QString::number(aShown) + QStringLiteral(")</B></FONT></P></BODY>");
}

int PumpTimerMs(int aServerSeconds, int aConfiguredSeconds)
{
    const int seconds = aServerSeconds > 0 ? aServerSeconds : aConfiguredSeconds;
    // Example: server 0 and configured 0 give 1000 ms; server 20 gives 20000 ms whatever is
    // configured.
    return std::max(1, seconds) * 1000;
}
