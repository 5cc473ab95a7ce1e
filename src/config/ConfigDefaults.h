/*
 * Default markup templates for the LAYOUT keys, each returned as a fresh QString from a literal.
 * The %NAME% placeholders stay as they are, with no substitution done here.
 */
#pragma once
// The long default templates of the LAYOUT keys.
#include <QString>

inline QString DefaultMessageErrorHtml()
{
    // A red dark enough for white text to read at 4.5:1.
    return QStringLiteral(R"(<BODY bgcolor="#CC0000"><FONT color="clwhite" size="16"><B>%TITLE%</B></FONT>)"
                          R"(<FONT color="clwhite" size="14">  %DETAIL%</FONT></BODY>)");
}

// Each alarm takes two lines: the description and the parameter on the first, and after the BR the
// time, followed by the two button placeholders.
inline QString DefaultAlarmHtml()
{
    return QStringLiteral(
        R"(<BODY bgcolor="%ROWBG%"><IND x="%COLSEVERITYIMG%"><IMG src="%SEVERITYIMG%" align="middle">)"
        R"(<IND x="%COLCHARGEIMG%"><IMG src="%CHARGEIMG%" align="middle"><IND x="%COLALARM%">)"
        R"(<FONT color="clWhite">%ALARMDESC%</FONT><IND x="%COLPARAM%"><FONT color="%PARAMCOLOR%">)"
        R"(%PARAMNAME% %PARAMVALUE%</FONT><BR><IND x="%COLDATE%"><FONT color="clWhite">%ALARMTIME%</FONT>)"
        R"(%BUTTON_TIC%%BUTTON_HELP%)");
}

inline QString DefaultBedRefreshHtml()
{
    return QStringLiteral(
        R"(<BODY bgcolor="%BGSEVERITY%"><IMG src="%SEVERITY%" align="middle"[width="30"][height="30"]></BODY>)");
}

// The bed name takes the %PRIORITYCOLOR% colour, and the pump number and remaining time share the
// last paragraph.
inline QString DefaultPumpTileHtml()
{
    return QStringLiteral(
        R"(<BODY bgcolor="clBlack"><p align="left"><FONT size="20" color="%PRIORITYCOLOR%">%BEDNAME%</FONT></p>)"
        R"(<p align="left"><FONT size="14" color="clwhite"><B>%DRUGNAME%</B></FONT></p></BODY>)"
        R"(<p align="left"><FONT size="12" color="clwhite">Pump: %PUMPNUMBER% Empty: %TIMEREMAING% (min)</FONT></p>)");
}
