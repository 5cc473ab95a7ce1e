#include "station/views/BedListRules.h"

#include "bedview/markup/HintFields.h"
#include "bedview/markup/MarkupEscape.h"
#include "bedview/markup/MarkupFill.h"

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
    QString severity = aSummary.Severity;
    QString background = aSummary.Background;
    QString fontColour = aSummary.FontColour;
    // A call's summary carries no colours: it shows as its tile does.
    if ((severity == u"HELP" || severity == u"BLUE_CODE") && background.isEmpty()) {
        background = QStringLiteral("#020067");
        fontColour = QStringLiteral("clWhite");
    }
    // The entry's text takes the tile's text colour unless the template
    // says otherwise: the list's own white is unreadable on yellow.
    QString frame = aTemplate;
    if (!severity.isEmpty())
        frame = QStringLiteral("<BODY bgcolor=\"%BGSEVERITY%\"><FONT color=\"clWhite\">") + frame +
                QStringLiteral("</FONT></BODY>");
    else
        severity = QStringLiteral("empty");
    frame += QStringLiteral("<HR COLOR=\"clWhite\">");
    // Only the ward's own markup names the white; values are filled in one
    // pass after it, so a patient called "clWhite" or "%BEDNAME%" stays text.
    frame.replace(QStringLiteral("clWhite"), QStringLiteral("%FONTCOLOUR%"));
    const QString bed = MarkupEscape(aBedName), shownSeverity = MarkupEscape(severity),
                  column = QString::number(aColBedList), status = MarkupEscape(aSummary.BedStatus),
                  patient = MarkupEscape(aSummary.Patient), bg = MarkupEscape(background),
                  colour = MarkupEscape(fontColour);
    return FillTemplate(frame,
                        {{u"%BEDNAME%", bed},
                         {u"%SEVERITY%", shownSeverity},
                         {u"%COLBEDLIST%", column},
                         {u"%BEDSTATUS%", status},
                         {u"%PATIENT%", patient},
                         {u"%BGSEVERITY%", bg},
                         {u"%FONTCOLOUR%", colour}});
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
