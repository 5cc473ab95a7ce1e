#include "bedview/tile/TileRender.h"

#include "bedview/markup/MarkupEscape.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/model/uClasses.h"
#include "protocol/uStompReceivedMessages.h"

namespace {

const QString kBlank = QStringLiteral(" ");

QString Replaced(QString aText, const QString &aPlaceholder, const QString &aValue)
{
    return aText.replace(aPlaceholder, aValue);
}

// The call as a nurse names it; the picture name stays in the hint.
QString HelpCaption(const QString &aHelpText)
{
    return aHelpText == u"BLUE_CODE" ? QStringLiteral("CODE BLUE") : aHelpText;
}

} // namespace

QString PatientText(const THeaderPatient &aPatient)
{
    QString text = aPatient.LastName;
    if (!aPatient.FirstName.isEmpty())
        text += kBlank + aPatient.FirstName;
    if (!aPatient.PatientID.isEmpty())
        text += QStringLiteral(" PID: ") + aPatient.PatientID;
    return text;
}

QString MaskPatient(const QString &aPatient, int aShowPatient, int aFillPatient)
{
    if (aShowPatient == 1)
        return QString();
    if (aShowPatient != 2 || aPatient.isEmpty())
        return aPatient;
    QString masked = aPatient;
    // 1-based positions fill+1 .. length-1: the last character always shows.
    for (qsizetype i = qMax(0, aFillPatient); i < masked.size() - 1; ++i) {
        const QChar ch = masked[i];
        if (ch >= u'A' && ch <= u'Z')
            masked[i] = u'X';
        else if ((ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            masked[i] = u'x';
    }
    return masked;
}

TBedHeaderView RenderBedHeader(const TTileSettings &aSettings, const THeaderAppearance &a,
                               const THeaderPatient &aPatient)
{
    const QString patient = MaskPatient(PatientText(aPatient), aSettings.ShowPatient, aSettings.FillPatient);

    TBedHeaderView view;
    if (a.HelpText.size() >= 2)
        view.Hint = a.HelpText + u'|' + a.StatusPicture + u'|' + patient + QStringLiteral("|||");
    else
        view.Hint = a.Picture + u'|' + a.StatusPicture + u'|' + patient + u'|' + a.Background + u'|'
                    + a.TextColor + u'|';

    QString nurse;
    QString nurseColor;
    if (aSettings.ShowNurse) {
        if (!aPatient.NurseName.isEmpty()) {
            nurse = aSettings.TextAssigned + aPatient.NurseName;
            nurseColor = aSettings.ColorNurseOK;
        } else if (!aSettings.ColorNurseKO.isEmpty()) {
            nurseColor = aSettings.ColorNurseKO;
        }
    }

    QString header = a.AlarmTemplate ? aSettings.BedAlarmHtml : aSettings.BedHtml;
    header.replace(QStringLiteral("%SEVERITY%"), a.Picture)
        .replace(QStringLiteral("%COLORSEVERITY%"), a.TextColor)
        .replace(QStringLiteral("%BGSEVERITY%"), a.Background)
        .replace(QStringLiteral("%BEDNAME%"), kBlank + MarkupEscape(aPatient.BedName) + kBlank)
        .replace(QStringLiteral("%PATIENT%"), kBlank + MarkupEscape(patient) + kBlank)
        .replace(QStringLiteral("%HELP%"), kBlank + HelpCaption(a.HelpText) + kBlank)
        .replace(QStringLiteral("%BEDSTATUS%"), a.StatusPicture)
        .replace(QStringLiteral("%NURSE%"), MarkupEscape(nurse))
        .replace(QStringLiteral("%COLORNURSE%"), nurseColor);
    view.HeaderHtml = header;

    if (a.AlarmTemplate) {
        QString image = aSettings.BedAlarmHtmlImage;
        image.replace(QStringLiteral("%BGSEVERITY%"), a.Background)
            .replace(QStringLiteral("%SEVERITY%"), a.Picture)
            // The shipped picture template is "%BEDNAME%": the picture label
            // never shows a raw placeholder.
            .replace(QStringLiteral("%BEDNAME%"), QString());
        view.ImageHtml = image;
    }
    view.ImageVisible = !a.Picture.isEmpty();
    return view;
}

QString RenderCameraToggle(const TTileSettings &aSettings, const QString &aVisibilityCamera)
{
    QString toggle = aSettings.BedRefreshHtml;
    return toggle.replace(QStringLiteral("%BGSEVERITY%"), QStringLiteral("#252525"))
        .replace(QStringLiteral("%SEVERITY%"), aVisibilityCamera);
}

bool IsDrugAlarm(const TStompNotificationAlarmMessage &aAlarm)
{
    return aAlarm.ParameterName().trimmed().compare(QLatin1String("Drug"), Qt::CaseInsensitive) == 0;
}

bool IsUnknownAlarm(const TStompNotificationAlarmMessage &aAlarm)
{
    return aAlarm.Description().trimmed().toUpper().startsWith(QLatin1String("UNKNOWN ALARM"));
}

bool IsHelpPicture(const QString &aPicture)
{
    return aPicture == u"BLUE_CODE" || aPicture == u"HELP";
}

bool IsLongAlarmText(const TStompNotificationAlarmMessage &aAlarm, const TAlarmRowContext &aContext)
{
    if (IsDrugAlarm(aAlarm) || IsUnknownAlarm(aAlarm))
        return true;
    const int limit = aContext.BedListShown ? 14 : aContext.TileWidth < 600 ? 16 : 18;
    return aAlarm.Description().trimmed().size() > limit;
}

TAlarmRowLayout SelectAlarmRowLayout(const TTileSettings &s, const TStompNotificationAlarmMessage &aAlarm,
                                     const TAlarmRowContext &aContext)
{
    const bool longText = IsLongAlarmText(aAlarm, aContext);
    TAlarmRowLayout layout;
    if (aContext.BedListShown || aContext.TileWidth < 600) {
        if (aContext.BedListShown)
            layout = {TAlarmRowCase::BedList, {}, s.ColBedListAlarmParam, s.ColBedListAlarmDate,
                      s.ColBedListAlarmButtonTic, s.ColBedListAlarmButtonHelp};
        else
            layout = {TAlarmRowCase::Narrow, {}, s.ColPumpParam, s.ColPumpDate, s.ColPumpButtonTic,
                      s.ColPumpButtonHelp};
        if (longText && !s.AlarmHtmlPumps.isEmpty())
            layout.Template = s.AlarmHtmlPumps;
        else if (!longText && !s.AlarmHtmlPumpsMonitor.isEmpty())
            layout.Template = s.AlarmHtmlPumpsMonitor;
        else
            layout.Template = s.AlarmHtml;
        return layout;
    }
    layout = {TAlarmRowCase::Wide, {}, s.ColParam, s.ColDate, s.ColButtonTic, s.ColButtonHelp};
    layout.Template = longText && !s.AlarmHtmlPumpStandard.isEmpty() ? s.AlarmHtmlPumpStandard : s.AlarmHtml;
    return layout;
}

void FitAlarmRowColumns(TAlarmRowLayout &aLayout, int aRowWidth)
{
    constexpr int kButton = 30; // the 28 px request pictures and a gap
    constexpr int kTime = 64;   // "hh.nn.ss" and a gap
    if (aRowWidth <= 0)
        return;
    aLayout.ColButtonHelp = qMax(0, qMin(aLayout.ColButtonHelp, aRowWidth - kButton));
    aLayout.ColButtonTic = qMax(0, qMin(aLayout.ColButtonTic, aLayout.ColButtonHelp - kButton));
    aLayout.ColDate = qMax(0, qMin(aLayout.ColDate, aLayout.ColButtonTic - kTime));
}

TAlarmTexts SplitAlarmText(const TStompNotificationAlarmMessage &aAlarm)
{
    TAlarmTexts t{aAlarm.Description(), aAlarm.ParameterName().trimmed(), aAlarm.ParameterValue().trimmed()};
    if (IsUnknownAlarm(aAlarm)) {
        t.Description = QStringLiteral("UNKNOWN ALARM");
        t.ParamName = aAlarm.Description().mid(13).trimmed();
        t.ParamValue.clear();
        return t;
    }
    const QString description = t.Description.trimmed();
    const QString parameter = (t.ParamName + kBlank + t.ParamValue).trimmed();
    if (description.compare(t.ParamName, Qt::CaseInsensitive) == 0) {
        t.ParamName.clear();
    } else if (!parameter.isEmpty() && description.contains(parameter, Qt::CaseInsensitive)) {
        t.ParamName.clear();
        t.ParamValue.clear();
    }
    return t;
}

QString ParameterColor(int aParameterColor, bool aUnknown)
{
    if (aUnknown)
        return QStringLiteral("clWhite");
    // Light enough to read on the dark alarm rows (4.5:1 at least).
    switch (aParameterColor) {
    case 1:
        return QStringLiteral("#FF6060");
    case 2:
    case 3:
        return QStringLiteral("clYellow");
    case 4:
        return QStringLiteral("clAqua");
    case 7:
        return QStringLiteral("#40D060");
    default:
        return QStringLiteral("clWhite");
    }
}

QString ShortAlarmTime(const QString &aTimeStart, const QDate &aToday)
{
    const qsizetype blank = aTimeStart.indexOf(u' ');
    if (blank < 0)
        return aTimeStart;
    const QString day = aTimeStart.left(blank).trimmed();
    if (day.compare(aToday.toString(QStringLiteral("dd/MM")), Qt::CaseInsensitive) == 0
        || day.compare(aToday.toString(QStringLiteral("dd/MM/yyyy")), Qt::CaseInsensitive) == 0)
        return aTimeStart.mid(blank + 1).trimmed();
    return aTimeStart;
}

namespace {

QString SeverityPicture(TAlarmSeverity aSeverity)
{
    switch (aSeverity) {
    case asHigh:
        return QStringLiteral("ALARM_HIGH");
    case asMedium:
        return QStringLiteral("ALARM_MEDIUM");
    case asLow:
        return QStringLiteral("ALARM_LOW");
    case asTechnical:
        return QStringLiteral("ALARM_TECH");
    case asNoConnection:
        return QStringLiteral("SYS");
    case asNone:
        break;
    }
    return QString();
}

QString ChargePicture(bool aTaken, bool aClosed)
{
    if (aTaken && aClosed)
        return QStringLiteral("ALARM_TIC_OFF");
    if (aTaken)
        return QStringLiteral("ALARM_TIC");
    if (aClosed)
        return QStringLiteral("ALARM_OFF");
    return QStringLiteral("EMPTY");
}

// A GUID goes inside an href attribute: characters that could end the
// attribute or the tag are dropped (a real GUID has none).
QString AnchorValue(QString aValue)
{
    return aValue.remove(u'"').remove(u'<').remove(u'>');
}

QString Button(const QString &aTemplate, const QString &aGuid, const QString &aType)
{
    return Replaced(Replaced(aTemplate, QStringLiteral("%ALARMGUID%"), AnchorValue(aGuid)),
                    QStringLiteral("%ALARMTYPE%"), aType);
}

struct TButtons {
    QString Tic, Help;
};

TButtons AlarmRowButtons(const TTileSettings &s, const TStompNotificationAlarmMessage &aAlarm)
{
    const bool taken = aAlarm.TakeCharge();
    if (taken || IsAlarmClosed(aAlarm.Status()))
        return {};
    const QString &picture = aAlarm.ImageAlarm();
    if (!IsHelpPicture(picture))
        return {Button(s.AlarmRowButtonTic, aAlarm.AlarmGUID(), QStringLiteral("alarm")),
                Button(s.AlarmRowButtonHelp, aAlarm.AlarmGUID(), QStringLiteral("alarm"))};
    if (aAlarm.Contains(s.PIN))
        return {};
    return {Button(s.AlarmRowButtonTic, aAlarm.AlarmGUID(), picture), QString()};
}

} // namespace

QString AlarmRowHtml(const TTileSettings &s, TStompNotificationAlarmMessage &aAlarm, int aRow,
                     const TAlarmRowContext &aContext)
{
    const bool unknown = IsUnknownAlarm(aAlarm);
    TAlarmRowLayout layout = SelectAlarmRowLayout(s, aAlarm, aContext);
    FitAlarmRowColumns(layout, aContext.RowWidth);
    const TAlarmTexts texts = SplitAlarmText(aAlarm);
    const bool taken = aAlarm.TakeCharge();
    const bool closed = IsAlarmClosed(aAlarm.Status());

    const QString background = (aRow % 2 == 1 && !s.AlarmRowBgColorAlt.isEmpty()) ? s.AlarmRowBgColorAlt
                                                                                   : s.AlarmRowBgColor;
    QString row = layout.Template;
    row.replace(QStringLiteral("%ROWBG%"), background)
        .replace(QStringLiteral("%COLSEVERITYIMG%"), QString::number(s.ColSeverityImg))
        .replace(QStringLiteral("%COLCHARGEIMG%"), QString::number(s.ColChargeImg))
        .replace(QStringLiteral("%COLALARM%"), QString::number(s.ColAlarm))
        .replace(QStringLiteral("%COLPARAM%"), QString::number(layout.ColParam))
        .replace(QStringLiteral("%COLTIME%"), QString::number(s.ColTime))
        .replace(QStringLiteral("%COLDATE%"), QString::number(layout.ColDate));

    if (aAlarm.Severity() == asNoConnection)
        aAlarm.SetTimeStart(aContext.Now.toString(QStringLiteral("dd/MM HH.mm.ss")));
    QString severity = SeverityPicture(aAlarm.Severity());
    if (taken || closed)
        severity += QStringLiteral("_FADED");
    if (!aAlarm.ImageAlarm().isEmpty())
        severity = aAlarm.ImageAlarm();
    row.replace(QStringLiteral("%SEVERITYIMG%"), AnchorValue(severity));

    const bool showCharge = taken && !aAlarm.TakeInChargeUser().isEmpty();
    row.replace(QStringLiteral("%CHARGEIMG%"), ChargePicture(taken, closed))
        .replace(QStringLiteral("%ALARMDESC%"), MarkupEscape(texts.Description))
        .replace(QStringLiteral("%PARAMNAME% %PARAMVALUE%"),
                 MarkupEscape((texts.ParamName + kBlank + texts.ParamValue).trimmed()))
        .replace(QStringLiteral("%PARAMCOLOR%"), ParameterColor(aAlarm.ParameterColor(), unknown))
        .replace(QStringLiteral("%ALARMTIME%"), MarkupEscape(ShortAlarmTime(aAlarm.TimeStart(), aContext.Today)))
        .replace(QStringLiteral("%PERSISTENCE%"), MarkupEscape(aAlarm.Action()))
        .replace(QStringLiteral("%CHARGEUSER%"),
                 showCharge ? s.TextTakeChargeBy + MarkupEscape(aAlarm.TakeInChargeUser()) : QString())
        .replace(QStringLiteral("%CHARGETIME%"),
                 showCharge ? s.TextAt + MarkupEscape(aAlarm.TakeInChargeTime()) : QString())
        .replace(QStringLiteral("%CHARGEPIN%"), taken ? MarkupEscape(aAlarm.TakeInChargePin()) : QString());

    const TButtons buttons = AlarmRowButtons(s, aAlarm);
    row.replace(QStringLiteral("%BUTTON_TIC%"), buttons.Tic)
        .replace(QStringLiteral("%BUTTON_HELP%"), buttons.Help)
        .replace(QStringLiteral("%COLBUTTON_TIC%"), QString::number(layout.ColButtonTic))
        .replace(QStringLiteral("%COLBUTTON_HELP%"), QString::number(layout.ColButtonHelp));
    return row;
}

QString ShowDeviceHeader(const TTileSettings &aSettings, const QString &aTitle)
{
    return Replaced(aSettings.DeviceHeaderHtml, QStringLiteral("%TITLE%"),
                    aSettings.TextDetailStatus + MarkupEscape(aTitle));
}

QString DeviceRowHtml(const TTileSettings &aSettings, const Tdm_CommonData &aCommon, const TDeviceInfo &aDevice)
{
    return aCommon.DevicePrintable(aSettings.DeviceHtml, MarkupEscape(aDevice.Name()), QString(), QString(),
                                   aDevice.Status(), aDevice.IsGateway());
}

QString ParameterRowHtml(const TTileSettings &aSettings, const QString &aName, const QString &aValue)
{
    QString row = aSettings.ParameterHtml;
    return row.replace(QStringLiteral("%COLDEVICEPARAMETER%"), QString::number(aSettings.ColDeviceParameter))
        .replace(QStringLiteral("%PARAMETERNAME%"), MarkupEscape(aName))
        .replace(QStringLiteral("%PARAMETERVALUE%"), MarkupEscape(aValue));
}
