#pragma once
// The tile's template fills: text in, text out, no widgets. Every value that
// comes from the server or a nurse is escaped with MarkupEscape before it goes
// into a template; the templates themselves stay markup. Each template is
// filled in one pass (FillTemplate): every occurrence, letter case
// significant, and never a placeholder inside a value.

#include "bedview/tile/TileSettings.h"
#include "protocol/model/uAlarmTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

class TStompNotificationAlarmMessage;
class Tdm_CommonData;
class TDeviceInfo;

// What a row or header shows at most of one server or nurse value, so that
// no text can push an alarm's time and buttons, or the bed's other alarms,
// out of sight, or cost more than a bounded layout. A cut description or
// parameter ends with a link, kWholeTextAnchor, to the whole text.
inline constexpr qsizetype kMaxDescriptionChars = 120;
inline constexpr qsizetype kMaxValueChars = 60;
inline constexpr qsizetype kMaxNameChars = 60;
inline const QString kWholeTextAnchor = QStringLiteral("alarmtext");

// aText, or its first aLimit - 1 characters and "…" when it is longer.
QString ShownText(const QString &aText, qsizetype aLimit);

// The bed's alarm appearance as the header rules decided it.
struct THeaderAppearance {
    TAlarmSeverity Severity = asNone;
    QString Picture = QStringLiteral("empty");      // S
    QString TextColor = QStringLiteral("clWhite");  // F
    QString Background = QStringLiteral("clBlack"); // B
    QString TileColor = QStringLiteral("#000000");
    QString StatusPicture;      // T
    QString HelpText;           // H: "", "BLUE_CODE" or "HELP"
    bool AlarmTemplate = false; // fBedAlarmHtml instead of fBedHtml
};

// Who lies in the bed, as the header shows it.
struct THeaderPatient {
    QString BedName;
    QString LastName;
    QString FirstName;
    QString PatientID;
    QString NurseName;
};

struct TBedHeaderView {
    QString HeaderHtml; // HTMLHeader
    QString ImageHtml;  // HTMLImage
    bool ImageVisible = false;
    // "S|T|P|B|F|" or, with a help text, "H|T|P|||" (JoinHintFields): read
    // by the bed list.
    QString Hint;
};

// "Doe Jane PID: 123" with fShowPatient 2 and fFillPatient 2 becomes
// "Dox Xxxx XXX: xx3"; 1 hides it; 0 shows it.
QString MaskPatient(const QString &aPatient, int aShowPatient, int aFillPatient);
QString PatientText(const THeaderPatient &aPatient);

// aEscalation: the bed's escalation countdown or level, shown beside the
// help caption in large type. aLoad: the bed's alarm load, shown at
// %ALARMLOAD% (or after the rest) while the settings show loads.
TBedHeaderView RenderBedHeader(const TTileSettings &aSettings, const THeaderAppearance &aAppearance,
                               const THeaderPatient &aPatient, const QString &aEscalation = {},
                               const std::optional<TTileLoad> &aLoad = std::nullopt);

// fBedRefreshHtml with the camera picture on the dark background.
QString RenderCameraToggle(const TTileSettings &aSettings, const QString &aVisibilityCamera);

// What an alarm row depends on besides its record.
struct TAlarmRowContext {
    int TileWidth = 600;
    bool BedListShown = false;
    QDate Today;
    QDateTime Now; // no-connection rows show the time of their latest render
    // Width the row is drawn in; 0: the columns as configured.
    int RowWidth = 0;
    // The row's escalation countdown or level, after its time; and the
    // background of its flashing phase instead of the stripe's.
    QString Escalation = {};
    QString Background = {};
};

enum class TAlarmRowCase { BedList, Narrow, Wide };

struct TAlarmRowLayout {
    TAlarmRowCase Case = TAlarmRowCase::Wide;
    QString Template;
    int ColParam = 0;
    int ColDate = 0;
    int ColButtonTic = 0;
    int ColButtonHelp = 0;
};

// Columns that would put a button or the time past the row's right edge are
// moved left so that both buttons stay whole and clickable and the time
// stays in front of them, on the line the template gives them.
void FitAlarmRowColumns(TAlarmRowLayout &aLayout, int aRowWidth);

bool IsDrugAlarm(const TStompNotificationAlarmMessage &aAlarm);
bool IsUnknownAlarm(const TStompNotificationAlarmMessage &aAlarm);
bool IsHelpPicture(const QString &aPicture);
bool IsLongAlarmText(const TStompNotificationAlarmMessage &aAlarm, const TAlarmRowContext &aContext);
TAlarmRowLayout SelectAlarmRowLayout(const TTileSettings &aSettings, const TStompNotificationAlarmMessage &aAlarm,
                                     const TAlarmRowContext &aContext);

struct TAlarmTexts {
    QString Description, ParamName, ParamValue;
};
TAlarmTexts SplitAlarmText(const TStompNotificationAlarmMessage &aAlarm);

QString ParameterColor(int aParameterColor, bool aUnknown);
// The time alone when aTimeStart is of today ("dd/mm hh.nn.ss" or
// "dd/mm/yyyy hh.nn.ss"), otherwise the whole text.
QString ShortAlarmTime(const QString &aTimeStart, const QDate &aToday);

// One alarm row. A no-connection record gets the render time as its start
// time, hence the non-const record.
QString AlarmRowHtml(const TTileSettings &aSettings, TStompNotificationAlarmMessage &aAlarm, int aRow,
                     const TAlarmRowContext &aContext);

// The same row in its own stripe (Html[aRow % 2]) and, when the template lets
// the rest be filled once for both, in the other stripe; else that one is empty.
struct TAlarmRowStripes {
    std::array<QString, 2> Html;
    // Html[aRow % 2] with a gap (markupGap(i)) in place of ShapeValues[i]:
    // the description, the parameter, the time, the alarm's id as placed and
    // the escalation's countdown or level. Empty when a template or value
    // holds a gap character itself.
    QString Shape;
    std::array<QString, 5> ShapeValues;
};
TAlarmRowStripes AlarmRowHtmlStripes(const TTileSettings &aSettings, TStompNotificationAlarmMessage &aAlarm, int aRow,
                                     const TAlarmRowContext &aContext);

QString ShowDeviceHeader(const TTileSettings &aSettings, const QString &aTitle);
QString DeviceRowHtml(const TTileSettings &aSettings, const Tdm_CommonData &aCommon, const TDeviceInfo &aDevice);
QString ParameterRowHtml(const TTileSettings &aSettings, const QString &aName, const QString &aValue);
