#include "bedview/tile/TileRender.h"

#include "bedview/markup/HintFields.h"
#include "bedview/markup/MarkupEscape.h"
#include "bedview/markup/MarkupFill.h"
#include "bedview/markup/MarkupShapes.h"
#include "bedview/markup/uCommonData.h"
#include "l10n/fmResourceLocalizer.h"
#include "protocol/model/uClasses.h"
#include "protocol/uStompReceivedMessages.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace {
constexpr int kPatientIdText = 239;
constexpr int kHelpText = 240;
constexpr int kCodeBlueText = 241;
constexpr int kMoreText = 299;

const QString kBlank = QStringLiteral(" ");
constexpr int kHeaderEscalationPoints = 14;
// Built per use: the language is chosen after static initialisation.
QString WholeTextLink()
{
    return QStringLiteral(" <A href=\"%1\"><U>%2</U></A>")
        .arg(kWholeTextAnchor, MarkupEscape(TDAResourceLocalizer::Text(kMoreText)));
}

// "name value", of which only the first aLimit + 1 characters are sure:
// enough to show it or to know it is longer, without copying megabytes.
QString JoinedParameter(const QString &aName, const QString &aValue, qsizetype aLimit)
{
    return (aName.left(aLimit + 1) + kBlank + aValue.left(aLimit + 1)).trimmed();
}

// The call as a nurse names it; the picture name stays in the hint.
QString HelpCaption(const QString &aHelpText)
{
    if (aHelpText == u"BLUE_CODE")
        return TDAResourceLocalizer::Text(kCodeBlueText);
    return aHelpText == u"HELP" ? TDAResourceLocalizer::Text(kHelpText) : aHelpText;
}

} // namespace

QString ShownText(const QString &aText, qsizetype aLimit)
{
    if (aText.size() <= aLimit)
        return aText;
    qsizetype cut = qMax<qsizetype>(0, aLimit - 1);
    if (cut > 0 && aText[cut].isLowSurrogate())
        --cut; // never half a character
    return aText.left(cut) + QChar(0x2026);
}

QString PatientText(const THeaderPatient &aPatient)
{
    QString text = aPatient.LastName;
    if (!aPatient.FirstName.isEmpty())
        text += kBlank + aPatient.FirstName;
    if (!aPatient.PatientID.isEmpty())
        text += TDAResourceLocalizer::Text(kPatientIdText) + aPatient.PatientID;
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
                               const THeaderPatient &aPatient, const QString &aEscalation,
                               const std::optional<TTileLoad> &aLoad)
{
    const QString patient = MaskPatient(PatientText(aPatient), aSettings.ShowPatient, aSettings.FillPatient);

    TBedHeaderView view;
    if (a.HelpText.size() >= 2)
        view.Hint = JoinHintFields({a.HelpText, a.StatusPicture, patient, {}, {}});
    else
        view.Hint = JoinHintFields({a.Picture, a.StatusPicture, patient, a.Background, a.TextColor});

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

    const QString bedName = kBlank + MarkupEscape(ShownText(aPatient.BedName, kMaxNameChars)) + kBlank;
    const QString patientText = kBlank + MarkupEscape(ShownText(patient, kMaxNameChars)) + kBlank;
    QString help = kBlank + HelpCaption(a.HelpText) + kBlank;
    // Smaller than the caption: on a narrow tile the countdown then stays on
    // the bed name's line instead of pushing the patient and nurse out.
    if (!aEscalation.isEmpty())
        help += kBlank + QStringLiteral("<FONT size=\"%1\">").arg(kHeaderEscalationPoints) + MarkupEscape(aEscalation) +
                QStringLiteral("</FONT>") + kBlank;
    const QString nurseText = MarkupEscape(ShownText(nurse, kMaxNameChars));
    const QString load = TileLoadMarkup(aSettings.ShowAlarmLoad ? aLoad : std::nullopt, aSettings.TextAlarmLoad);
    const QString &headerTemplate = a.AlarmTemplate ? aSettings.BedAlarmHtml : aSettings.BedHtml;
    view.HeaderHtml = FillTemplate(headerTemplate,
                                   {{u"%SEVERITY%", a.Picture},
                                    {u"%COLORSEVERITY%", a.TextColor},
                                    {u"%BGSEVERITY%", a.Background},
                                    {u"%BEDNAME%", bedName},
                                    {u"%PATIENT%", patientText},
                                    {u"%HELP%", help},
                                    {u"%BEDSTATUS%", a.StatusPicture},
                                    {u"%NURSE%", nurseText},
                                    {u"%COLORNURSE%", nurseColor},
                                    {u"%ALARMLOAD%", load}});
    // A template without the help caption still shows the escalation.
    if (!aEscalation.isEmpty() && !headerTemplate.contains(u"%HELP%"))
        view.HeaderHtml += kBlank + MarkupEscape(aEscalation);
    // A ward that turns the load on keeps its own templates.
    if (!load.isEmpty() && !headerTemplate.contains(u"%ALARMLOAD%"))
        view.HeaderHtml += kBlank + load;

    // The shipped picture template is "%BEDNAME%": the picture label never
    // shows a raw placeholder.
    if (a.AlarmTemplate)
        view.ImageHtml =
            FillTemplate(aSettings.BedAlarmHtmlImage,
                         {{u"%BGSEVERITY%", a.Background}, {u"%SEVERITY%", a.Picture}, {u"%BEDNAME%", u""}});
    view.ImageVisible = !a.Picture.isEmpty();
    return view;
}

QString RenderCameraToggle(const TTileSettings &aSettings, const QString &aVisibilityCamera)
{
    return FillTemplate(aSettings.BedRefreshHtml, {{u"%BGSEVERITY%", u"#252525"}, {u"%SEVERITY%", aVisibilityCamera}});
}

bool IsDrugAlarm(const TStompNotificationAlarmMessage &aAlarm)
{
    return QStringView(aAlarm.ParameterName()).trimmed().compare(QLatin1String("Drug"), Qt::CaseInsensitive) == 0;
}

// The rules read server texts of any length: they look at views and
// prefixes, never at a copy of the whole.
bool IsUnknownAlarm(const TStompNotificationAlarmMessage &aAlarm)
{
    return QStringView(aAlarm.Description()).trimmed().startsWith(QLatin1String("UNKNOWN ALARM"), Qt::CaseInsensitive);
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
    return QStringView(aAlarm.Description()).trimmed().size() > limit;
}

TAlarmRowLayout SelectAlarmRowLayout(const TTileSettings &s, const TStompNotificationAlarmMessage &aAlarm,
                                     const TAlarmRowContext &aContext)
{
    const bool longText = IsLongAlarmText(aAlarm, aContext);
    TAlarmRowLayout layout;
    if (aContext.BedListShown || aContext.TileWidth < 600) {
        if (aContext.BedListShown)
            layout = {TAlarmRowCase::BedList,
                      {},
                      s.ColBedListAlarmParam,
                      s.ColBedListAlarmDate,
                      s.ColBedListAlarmButtonTic,
                      s.ColBedListAlarmButtonHelp};
        else
            layout = {
                TAlarmRowCase::Narrow, {}, s.ColPumpParam, s.ColPumpDate, s.ColPumpButtonTic, s.ColPumpButtonHelp};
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
    const QStringView description = QStringView(t.Description).trimmed();
    const QString parameter = JoinedParameter(t.ParamName, t.ParamValue, kMaxDescriptionChars);
    // A parameter longer than a row shows of the description is shown
    // beside it, cut too: searching megabytes for it would cost seconds.
    if (description.compare(t.ParamName, Qt::CaseInsensitive) == 0) {
        t.ParamName.clear();
    } else if (!parameter.isEmpty() && parameter.size() <= kMaxDescriptionChars &&
               description.contains(parameter, Qt::CaseInsensitive)) {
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
    // Every row asks with the same day: its two spellings are made once a day
    // (bound: one day's two texts per thread).
    thread_local QDate shownDay;
    thread_local QString dayMonth, dayMonthYear;
    if (aToday != shownDay) {
        shownDay = aToday;
        dayMonth = aToday.toString(QStringLiteral("dd/MM"));
        dayMonthYear = aToday.toString(QStringLiteral("dd/MM/yyyy"));
    }
    const QStringView day = QStringView(aTimeStart).left(blank).trimmed();
    if (day.compare(dayMonth, Qt::CaseInsensitive) == 0 || day.compare(dayMonthYear, Qt::CaseInsensitive) == 0)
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
// attribute or the tag, or start a placeholder, are dropped (a real GUID
// has none).
QString AnchorValue(QString aValue)
{
    return aValue.remove(u'"').remove(u'<').remove(u'>').remove(u'%');
}

// A server or nurse value as a row shows it: escaped, and cut to a bound
// so that no text can push the row's time and buttons out of sight.
QString ShownValue(const QString &aValue, qsizetype aLimit = kMaxValueChars)
{
    return MarkupEscape(ShownText(aValue, aLimit));
}

struct TShownAlarmTexts {
    QString Description, Parameter;
};

// A description or parameter that had to be cut ends with a link to the
// whole text.
TShownAlarmTexts ShownAlarmTexts(const TAlarmTexts &aTexts)
{
    const QString parameter = JoinedParameter(aTexts.ParamName, aTexts.ParamValue, kMaxValueChars);
    TShownAlarmTexts shown{ShownValue(aTexts.Description, kMaxDescriptionChars), ShownValue(parameter, kMaxValueChars)};
    if (aTexts.Description.size() > kMaxDescriptionChars)
        shown.Description += WholeTextLink();
    else if (parameter.size() > kMaxValueChars)
        shown.Parameter += WholeTextLink();
    return shown;
}

QString Button(const QString &aTemplate, const QString &aGuid, const QString &aType)
{
    return FillTemplate(aTemplate, {{u"%ALARMGUID%", AnchorValue(aGuid)}, {u"%ALARMTYPE%", aType}});
}

struct TButtons {
    QString Tic, Help;
};

// Which buttons a row offers, and the type their anchors name.
struct TButtonChoice {
    bool Tic = false, Help = false;
    QString Type;
};

TButtonChoice ChooseButtons(const TTileSettings &s, const TStompNotificationAlarmMessage &aAlarm)
{
    if (aAlarm.TakeCharge() || IsAlarmClosed(aAlarm.Status()))
        return {};
    const QString &picture = aAlarm.ImageAlarm();
    if (!IsHelpPicture(picture))
        return {true, true, QStringLiteral("alarm")};
    if (aAlarm.Contains(s.PIN()))
        return {};
    return {true, false, picture};
}

// aGuid: the alarm's id, or the gap that stands for it in a row's shape.
TButtons AlarmRowButtons(const TTileSettings &s, const TButtonChoice &aChoice, const QString &aGuid)
{
    return {aChoice.Tic ? Button(s.AlarmRowButtonTic, aGuid, aChoice.Type) : QString(),
            aChoice.Help ? Button(s.AlarmRowButtonHelp, aGuid, aChoice.Type) : QString()};
}

} // namespace

namespace {

const QString &StripeBackground(const TTileSettings &s, int aRow)
{
    return (aRow % 2 == 1 && !s.AlarmRowBgColorAlt.isEmpty()) ? s.AlarmRowBgColorAlt : s.AlarmRowBgColor;
}

// A column's position, spelled for the template. Every row spells the same
// few small numbers again: each is spelled once per thread (bound: 4096
// short texts per thread, under 200 KiB).
QString ColumnNumber(int aValue)
{
    constexpr int kKept = 4096;
    if (aValue < 0 || aValue >= kKept)
        return QString::number(aValue);
    thread_local std::vector<QString> spelled(kKept);
    QString &kept = spelled[size_t(aValue)];
    if (kept.isNull())
        kept = QString::number(aValue);
    return kept;
}

// Whether each %ALARMGUID% of a button template stands between characters
// no placeholder holds: then no placeholder of the row can take in a piece
// of the id, whatever the id is.
bool GuidStandsApart(QStringView aButton)
{
    constexpr QStringView kGuid = u"%ALARMGUID%";
    const auto inPlaceholder = [](QChar c) { return (c >= u'A' && c <= u'Z') || c == u'_' || c == u' ' || c == u'%'; };
    for (qsizetype at = aButton.indexOf(kGuid); at >= 0; at = aButton.indexOf(kGuid, at + 1)) {
        const qsizetype after = at + kGuid.size();
        if ((at > 0 && inPlaceholder(aButton[at - 1])) || (after < aButton.size() && inPlaceholder(aButton[after])))
            return false;
    }
    return true;
}

// What a row's shape is made of besides its texts and id (AlarmRowHtmlStripes).
struct TShapeKey {
    std::array<QString, 22> Parts;
    bool Tic = false, Help = false, Escalating = false;
    size_t Own = 0;
    bool operator==(const TShapeKey &) const = default;
};

size_t qHash(const TShapeKey &aKey, size_t aSeed = 0)
{
    return qHashRange(
        aKey.Parts.begin(), aKey.Parts.end(), qHashMulti(aSeed, aKey.Tic, aKey.Help, aKey.Escalating, aKey.Own));
}

struct TKeptShape {
    bool GapFree = false;
    TAlarmRowStripes Shaped;
};

// The row shapes filled before: a ward's rows repeat a few dozen, and filling
// one costs more than the rest of a row. Bound: 256 per thread, then it
// starts again.
constexpr qsizetype kKeptShapes = 256;
QHash<TShapeKey, TKeptShape> &KeptShapes()
{
    thread_local QHash<TShapeKey, TKeptShape> kept;
    return kept;
}

// End of the BODY tag a row template opens with; -1 without one.
qsizetype LeadingBodyTagEnd(QStringView aTemplate)
{
    if (!aTemplate.startsWith(u"<BODY", Qt::CaseInsensitive))
        return -1;
    return aTemplate.indexOf(u'>');
}

} // namespace

TAlarmRowStripes AlarmRowHtmlStripes(const TTileSettings &s, TStompNotificationAlarmMessage &aAlarm, int aRow,
                                     const TAlarmRowContext &aContext)
{
    const bool unknown = IsUnknownAlarm(aAlarm);
    TAlarmRowLayout layout = SelectAlarmRowLayout(s, aAlarm, aContext);
    FitAlarmRowColumns(layout, aContext.RowWidth);
    const TAlarmTexts texts = SplitAlarmText(aAlarm);
    const bool taken = aAlarm.TakeCharge();
    const bool closed = IsAlarmClosed(aAlarm.Status());

    if (aAlarm.Severity() == asNoConnection)
        aAlarm.SetTimeStart(aContext.Now.toString(QStringLiteral("dd/MM HH.mm.ss")));
    QString severity = SeverityPicture(aAlarm.Severity());
    if (taken || closed)
        severity += QStringLiteral("_FADED");
    if (!aAlarm.ImageAlarm().isEmpty())
        severity = aAlarm.ImageAlarm();

    const bool showCharge = taken && !aAlarm.TakeInChargeUser().isEmpty();
    const TShownAlarmTexts shown = ShownAlarmTexts(texts);
    const QString chargeUser = showCharge ? s.TextTakeChargeBy + ShownValue(aAlarm.TakeInChargeUser()) : QString();
    const QString chargeTime = showCharge ? s.TextAt + ShownValue(aAlarm.TakeInChargeTime()) : QString();
    const QString colSeverityImg = ColumnNumber(s.ColSeverityImg), colChargeImg = ColumnNumber(s.ColChargeImg),
                  colAlarm = ColumnNumber(s.ColAlarm), colParam = ColumnNumber(layout.ColParam),
                  colTime = ColumnNumber(s.ColTime), colDate = ColumnNumber(layout.ColDate),
                  colTic = ColumnNumber(layout.ColButtonTic), colHelp = ColumnNumber(layout.ColButtonHelp),
                  severityImg = AnchorValue(severity), chargeImg = ChargePicture(taken, closed),
                  paramColor = ParameterColor(aAlarm.ParameterColor(), unknown),
                  alarmTime = ShownValue(ShortAlarmTime(aAlarm.TimeStart(), aContext.Today)),
                  escalation = MarkupEscape(aContext.Escalation), persistence = ShownValue(aAlarm.Action()),
                  chargePin = taken ? ShownValue(aAlarm.TakeInChargePin()) : QString();
    const size_t own = size_t(aRow % 2), other = 1 - own;
    const TButtonChoice buttonChoice = ChooseButtons(s, aAlarm);

    // aGuid goes into the buttons, which are the station's own templates (the
    // GUID in them cannot hold a placeholder): they go into the row first and
    // are filled with it.
    const auto filled = [&](const QString &aDescription,
                            const QString &aParameter,
                            const QString &aTime,
                            const QString &aGuid,
                            const QString &aEscalation) {
        const QString time = aContext.Escalation.isEmpty()
                                 ? aTime
                                 : aTime + QStringLiteral("  <B>") + aEscalation + QStringLiteral("</B>");
        const TButtons buttons = AlarmRowButtons(s, buttonChoice, aGuid);
        const QString row =
            FillTemplate(layout.Template, {{u"%BUTTON_TIC%", buttons.Tic}, {u"%BUTTON_HELP%", buttons.Help}});
        const auto fill = [&](QStringView aPiece, const QString &aBackground) {
            return FillTemplate(aPiece,
                                {{u"%ROWBG%", aBackground},
                                 {u"%COLSEVERITYIMG%", colSeverityImg},
                                 {u"%COLCHARGEIMG%", colChargeImg},
                                 {u"%COLALARM%", colAlarm},
                                 {u"%COLPARAM%", colParam},
                                 {u"%COLTIME%", colTime},
                                 {u"%COLDATE%", colDate},
                                 {u"%COLBUTTON_TIC%", colTic},
                                 {u"%COLBUTTON_HELP%", colHelp},
                                 {u"%SEVERITYIMG%", severityImg},
                                 {u"%CHARGEIMG%", chargeImg},
                                 {u"%ALARMDESC%", aDescription},
                                 {u"%PARAMNAME% %PARAMVALUE%", aParameter},
                                 {u"%PARAMCOLOR%", paramColor},
                                 {u"%ALARMTIME%", time},
                                 {u"%PERSISTENCE%", persistence},
                                 {u"%CHARGEUSER%", chargeUser},
                                 {u"%CHARGETIME%", chargeTime},
                                 {u"%CHARGEPIN%", chargePin}});
        };

        TAlarmRowStripes stripes;
        // A row moves to the other stripe as alarms come in above it. When the
        // stripe's colour goes only into the opening BODY tag (no placeholder
        // reaches past a '>'), the rest is filled once for both.
        const qsizetype bodyEnd = LeadingBodyTagEnd(row);
        const QStringView rest = bodyEnd < 0 ? QStringView() : QStringView(row).mid(bodyEnd + 1);
        if (bodyEnd < 0 || rest.contains(u"%ROWBG%")) {
            stripes.Html[own] =
                fill(row, aContext.Background.isEmpty() ? StripeBackground(s, aRow) : aContext.Background);
            return stripes;
        }
        const QString filledRest = fill(rest, QString());
        const QStringView head = QStringView(row).left(bodyEnd + 1);
        if (!aContext.Background.isEmpty()) {
            stripes.Html[own] = fill(head, aContext.Background) + filledRest;
            return stripes;
        }
        stripes.Html[own] = fill(head, StripeBackground(s, aRow)) + filledRest;
        stripes.Html[other] = fill(head, StripeBackground(s, aRow + 1)) + filledRest;
        return stripes;
    };

    // The row is filled with gaps for its texts, id and countdown, then those
    // put in: the same text, and its shape, whose parse the ward's rows share.
    // The shape depends on the rest alone, so a shape made before is taken
    // again. A template or value that holds a gap character itself is filled
    // directly.
    const std::array<QString, 5> values{
        shown.Description, shown.Parameter, alarmTime, AnchorValue(aAlarm.AlarmGUID()), escalation};
    const TShapeKey key{{layout.Template,
                         s.AlarmRowButtonTic,
                         s.AlarmRowButtonHelp,
                         buttonChoice.Type,
                         aContext.Background,
                         StripeBackground(s, aRow),
                         StripeBackground(s, aRow + 1),
                         colSeverityImg,
                         colChargeImg,
                         colAlarm,
                         colParam,
                         colTime,
                         colDate,
                         colTic,
                         colHelp,
                         severityImg,
                         chargeImg,
                         paramColor,
                         persistence,
                         chargeUser,
                         chargeTime,
                         chargePin},
                        buttonChoice.Tic,
                        buttonChoice.Help,
                        !aContext.Escalation.isEmpty(),
                        own};
    QHash<TShapeKey, TKeptShape> &kept = KeptShapes();
    auto shape = kept.constFind(key);
    if (shape == kept.constEnd()) {
        if (kept.size() >= kKeptShapes)
            kept.clear();
        TKeptShape made;
        made.GapFree =
            std::none_of(key.Parts.begin(), key.Parts.end(), [](const QString &v) { return containsMarkupGap(v); }) &&
            GuidStandsApart(s.AlarmRowButtonTic) && GuidStandsApart(s.AlarmRowButtonHelp);
        if (made.GapFree)
            made.Shaped = filled(QString(markupGap(0)),
                                 QString(markupGap(1)),
                                 QString(markupGap(2)),
                                 QString(markupGap(3)),
                                 QString(markupGap(4)));
        shape = kept.insert(key, std::move(made));
    }
    if (!shape->GapFree)
        return filled(values[0], values[1], values[2], aAlarm.AlarmGUID(), values[4]);
    TAlarmRowStripes stripes;
    for (size_t k = 0; k < 2; ++k)
        if (!shape->Shaped.Html[k].isNull())
            stripes.Html[k] = fillMarkupGaps(shape->Shaped.Html[k], values);
    stripes.Shape = shape->Shaped.Html[own];
    stripes.ShapeValues = values;
    return stripes;
}

QString AlarmRowHtml(const TTileSettings &s, TStompNotificationAlarmMessage &aAlarm, int aRow,
                     const TAlarmRowContext &aContext)
{
    return AlarmRowHtmlStripes(s, aAlarm, aRow, aContext).Html[size_t(aRow % 2)];
}

QString ShowDeviceHeader(const TTileSettings &aSettings, const QString &aTitle)
{
    return FillTemplate(aSettings.DeviceHeaderHtml,
                        {{u"%TITLE%", aSettings.TextDetailStatus + MarkupEscape(ShownText(aTitle, kMaxNameChars))}});
}

QString DeviceRowHtml(const TTileSettings &aSettings, const Tdm_CommonData &aCommon, const TDeviceInfo &aDevice)
{
    return aCommon.DevicePrintable(aSettings.DeviceHtml,
                                   MarkupEscape(aDevice.Name()),
                                   QString(),
                                   QString(),
                                   aDevice.Status(),
                                   aDevice.IsGateway());
}

QString ParameterRowHtml(const TTileSettings &aSettings, const QString &aName, const QString &aValue)
{
    return FillTemplate(aSettings.ParameterHtml,
                        {{u"%COLDEVICEPARAMETER%", QString::number(aSettings.ColDeviceParameter)},
                         {u"%PARAMETERNAME%", ShownValue(aName, kMaxNameChars)},
                         {u"%PARAMETERVALUE%", ShownValue(aValue)}});
}
