/*
 * Builds the sample alarm row the markup code is tested against. filledAlarmRow copies the row
 * template and replaces each %NAME% placeholder with a field of an AlarmSample. It then splices in
 * the optional take-charge and help buttons and fills their columns.
 */
#include "MarkupSamples.h"

namespace markup_samples {

const QString kAlarmText =
    QStringLiteral("<BODY bgcolor=\"%ROWBG%\"><IND x=\"%COLSEVERITYIMG%\"><IMG src=\"%SEVERITYIMG%\" align=\"middle\">"
                   "<IND x=\"%COLCHARGEIMG%\"><IMG src=\"%CHARGEIMG%\" align=\"middle\"><IND x=\"%COLALARM%\">"
                   "<FONT color=\"clWhite\">%ALARMDESC%</FONT><IND x=\"%COLPARAM%\"><FONT color=\"%PARAMCOLOR%\">"
                   "%PARAMNAME% %PARAMVALUE%</FONT><BR><IND x=\"%COLDATE%\"><FONT color=\"clWhite\">%ALARMTIME%</FONT>"
                   "%BUTTON_TIC%%BUTTON_HELP%");
const QString kButtonTic = QStringLiteral("<IND x=\"%COLBUTTON_TIC%\"><A href=\"takecharge:%ALARMGUID%|%ALARMTYPE%\">"
                                          "<IMG src=\"REQUEST_TAKE_CHARGE\" align=\"middle\"></A>");
const QString kButtonHelp = QStringLiteral("<IND x=\"%COLBUTTON_HELP%\"><A href=\"helpme:%ALARMGUID%|%ALARMTYPE%\">"
                                           "<IMG src=\"REQUEST_HELP\" align=\"middle\"></A>");

namespace {

// A hidden button yields an empty string, so its placeholder disappears from the row. The guid and
// the type "alarm" are filled into a copy, which leaves the shared template unchanged.
QString button(bool shown, const QString &text, const QString &guid)
{
    if (!shown)
        return QString();
    QString filled = text;
    return filled.replace("%ALARMGUID%", guid).replace("%ALARMTYPE%", "alarm");
}

} // namespace

QString filledAlarmRow(const AlarmSample &s)
{
    QString row = kAlarmText;
    // "%PARAMNAME% %PARAMVALUE%" is replaced as one string, space included, so a single field such
    // as "HR 0" fills both.
    row.replace("%ROWBG%", s.rowBg)
        .replace("%COLSEVERITYIMG%", "0")
        .replace("%COLCHARGEIMG%", "40")
        .replace("%COLALARM%", QString::number(s.colAlarm))
        .replace("%COLPARAM%", QString::number(s.colParam))
        .replace("%COLTIME%", "300")
        .replace("%COLDATE%", QString::number(s.colDate))
        .replace("%SEVERITYIMG%", s.severityImg)
        .replace("%CHARGEIMG%", s.chargeImg)
        .replace("%ALARMDESC%", s.description)
        .replace("%PARAMNAME% %PARAMVALUE%", s.param)
        .replace("%PARAMCOLOR%", s.paramColor)
        .replace("%ALARMTIME%", s.time);
    // The buttons go in after the main fields because each button brings its own %COLBUTTON_...%
    // placeholder, which exists in the row only once the button is inserted.
    row.replace("%BUTTON_TIC%", button(s.takeChargeButton, kButtonTic, s.guid))
        .replace("%BUTTON_HELP%", button(s.helpButton, kButtonHelp, s.guid))
        .replace("%COLBUTTON_TIC%", QString::number(s.colButtonTic))
        .replace("%COLBUTTON_HELP%", QString::number(s.colButtonHelp));
    return row;
}

} // namespace markup_samples
