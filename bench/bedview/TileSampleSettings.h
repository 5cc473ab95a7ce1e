#pragma once
// Tile settings as a site runs them: the shipped alarm row and picture
// template, the usual row buttons and a header with name, patient and nurse.

#include "bedview/tile/TileSettings.h"
#include "config/ConfigDefaults.h"
#include "markup/MarkupSamples.h"

inline TTileSettings SampleTileSettings()
{
    TTileSettings s;
    s.PIN = QStringLiteral("101");
    s.Department = QStringLiteral("ICU");
    s.EchoQueue = QStringLiteral("/topic/echo");
    s.AlarmHtml = DefaultAlarmHtml();
    s.BedRefreshHtml = DefaultBedRefreshHtml();
    s.AlarmRowButtonTic = markup_samples::kButtonTic;
    s.AlarmRowButtonHelp = markup_samples::kButtonHelp;
    s.BedHtml = QStringLiteral("<FONT size=\"16\"><B>%BEDNAME%</B></FONT>%PATIENT%<BR>"
                               "<FONT color=\"%COLORNURSE%\">%NURSE%</FONT>");
    s.BedAlarmHtml = QStringLiteral("<FONT size=\"16\"><B>%BEDNAME%</B></FONT>%PATIENT%<B>%HELP%</B><BR>"
                                    "<FONT color=\"%COLORNURSE%\">%NURSE%</FONT>");
    s.BedAlarmHtmlImage = QStringLiteral("<IMG src=\"%SEVERITY%\" width=\"36\" height=\"36\">");
    s.BedHeight = 44;
    s.TextAssigned = QStringLiteral("Assigned: ");
    s.TextTakeChargeBy = QStringLiteral("Take charge by ");
    s.TextAt = QStringLiteral(" at ");
    return s;
}
