#include "station/views/BedListRules.h"

#include "bedview/markup/HintFields.h"
#include "bedview/markup/MarkupEscape.h"

#include <algorithm>

TTileSummary TTileSummary::Parse(const QString &aHint)
{
    const QStringList f = SplitHintFields(aHint);
    auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    return {field(0), field(1), field(2), field(3), field(4)};
}

QString BedListItemHtml(const QString &aTemplate, const QString &aBedName, const TTileSummary &aSummary,
                        int aColBedList)
{
    QString html = aTemplate;
    QString severity = aSummary.Severity;
    if (!severity.isEmpty())
        html = QStringLiteral("<BODY bgcolor=\"%BGSEVERITY%\">") + html + QStringLiteral("</BODY>");
    else
        severity = QStringLiteral("empty");
    html.replace(QStringLiteral("%BEDNAME%"), MarkupEscape(aBedName))
        .replace(QStringLiteral("%SEVERITY%"), MarkupEscape(severity))
        .replace(QStringLiteral("%COLBEDLIST%"), QString::number(aColBedList))
        .replace(QStringLiteral("%BEDSTATUS%"), MarkupEscape(aSummary.BedStatus))
        .replace(QStringLiteral("%PATIENT%"), MarkupEscape(aSummary.Patient))
        .replace(QStringLiteral("%BGSEVERITY%"), MarkupEscape(aSummary.Background));
    html += QStringLiteral("<HR COLOR=\"clWhite\">");
    html.replace(QStringLiteral("clWhite"), MarkupEscape(aSummary.FontColour));
    return html;
}

void TBedAlarm::SetHtml(const QString &aHtml, const QDateTime &aNow)
{
    FHtml = aHtml;
    const bool quiet = aHtml.isEmpty() || aHtml.contains(QStringLiteral("BODY bgcolor=\"clBlack\""));
    FAlarmTime = quiet ? QDateTime() : aNow;
}

void OrderBedAlarms(TBedAlarms &aList)
{
    std::stable_sort(aList.begin(), aList.end(), [](const TBedAlarm &a, const TBedAlarm &b) {
        if (a.Quiet() != b.Quiet())
            return !a.Quiet();
        if (a.Quiet())
            return a.Position() < b.Position();
        return a.AlarmTime() > b.AlarmTime();
    });
}

TBedAlarm *FindBedAlarm(TBedAlarms &aList, const QString &aBed)
{
    const auto found = std::find_if(aList.begin(), aList.end(), [&](const TBedAlarm &e) { return e.Bed() == aBed; });
    return found == aList.end() ? nullptr : &*found;
}

bool ListedBedName(const QString &aBed)
{
    return !aBed.isEmpty() && aBed != u"_" && aBed != u"-";
}
