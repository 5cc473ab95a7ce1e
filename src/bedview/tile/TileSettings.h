#pragma once
// Everything a bed tile reads from the configuration, as one value, so the
// alarm rules and the template fills can be driven with literal settings.

#include "bedview/load/TileLoad.h"
#include "config/EscalationSettings.h"

#include <QString>

#include <map>
#include <memory>

class TConfiguration;
struct TLayoutSettings;

// The station's PIN and ward as registration leaves them. The station holds
// one; every tile shares it and reads it when it uses it, since a first start
// gets its PIN from the server after the grid was built.
struct TStationIdentity {
    QString PIN;
    QString Department;
};
using TStationIdentityPtr = std::shared_ptr<const TStationIdentity>;

struct TTileSettings {
    // Station and requests
    TStationIdentityPtr Station = std::make_shared<const TStationIdentity>();
    const QString &PIN() const { return Station->PIN; }
    const QString &Department() const { return Station->Department; }
    QString EchoQueue;
    QString EchoMessage;
    bool SeeAllBeds = false;
    // The bed list a tile asks for after a patient edit: CVMOBILE_ACTIVE and
    // FILTER_DEPARTMENT.
    bool CVMobileActive = false;
    QString FilterDepartment;
    int MaxAlarmsPerBed = 10;
    int TimerClose = 60; // seconds; 0 or less: alarms are never closed by age
    // Unanswered alarms; none escalates unless the station's settings say so.
    TEscalationSettings Escalation = TEscalationSettings{0, 0, 0, 0, 20, false, false, false};
    int SilencePeriod = 1; // seconds a press of the silence button holds escalation
    int Debug = 0;

    // Sounds
    QString SoundAlarm;
    QString SoundHelp;
    QString SoundBlueCode;

    // Header
    bool ShowBedStatus = true;
    int ShowPatient = 0; // 0 shown, 1 hidden, 2 masked
    int FillPatient = 2;
    bool ShowNurse = true;
    QString ColorNurseOK = QStringLiteral("clGreen");
    QString ColorNurseKO = QStringLiteral("clYellow");
    QString BedHtml = QStringLiteral("%BEDNAME%");
    QString BedAlarmHtml = QStringLiteral("%BEDNAME%");
    QString BedAlarmHtmlImage = QStringLiteral("%BEDNAME%");
    QString BedRefreshHtml;
    bool ShowBrowser = false;
    // SHOW_ALARM_LOAD: the bed's alarms of the last 24 hours at %ALARMLOAD%.
    bool ShowAlarmLoad = false;

    // Alarm rows
    QString AlarmHtml;
    QString AlarmHtmlPumps;
    QString AlarmHtmlPumpsMonitor;
    QString AlarmHtmlPumpStandard;
    int ColAlarm = 100;
    int ColParam = 200;
    int ColTime = 300;
    int ColDate = 0;
    int ColButtonTic = 300;
    int ColButtonHelp = 350;
    int ColSeverityImg = 0;
    int ColChargeImg = 40;
    int ColPumpParam = 240;
    int ColPumpDate = 330;
    int ColPumpButtonTic = 410;
    int ColPumpButtonHelp = 450;
    int ColBedListAlarmParam = 180;
    int ColBedListAlarmDate = 280;
    int ColBedListAlarmButtonTic = 340;
    int ColBedListAlarmButtonHelp = 380;
    QString AlarmRowBgColor = QStringLiteral("#151515");
    QString AlarmRowBgColorAlt = QStringLiteral("#252525");
    QString AlarmRowButtonTic;
    QString AlarmRowButtonHelp;

    // Devices and parameters
    QString DeviceHtml = QStringLiteral("%DEVICENAME%");
    QString DeviceHeaderHtml = QStringLiteral("<b>List parameters</b>");
    QString ParameterHtml = QStringLiteral("%PARAMETERNAME% %PARAMETERVALUE%");
    QString ParameterHeaderHtml = QStringLiteral("%DEVICENAME%");
    int ColDevice = 150;
    int ColDeviceParameter = 150;

    // Sizes
    int FrameWidth = 200;
    int BedHeight = 0;
    int ItemAlarmHeight = 0;
    int DeviceAlarmHeight = 0;
    int DeviceAlarmListWidth = 450;
    int DeviceHeight = 0;
    int ItemDeviceHeight = 0;
    int ItemParameterHeight = 0;
    int BedPadding = 5;

    // Devices, patient and external application
    QString IpAddress;
    QString DeviceDetailQueue;
    int ExternalApplication = 0;
    QString ExternalApplicationUrl = QStringLiteral("http://localhost/vitrac/");

    // Translated texts
    QString TextCameraHint;       // 143 "Show/Hide camera"
    QString TextDetailStatus;     // 160 "Detail and Status of the "
    QString TextAssigned;         // 163 "Assigned: "
    QString TextTakeChargeBy;     // 164 "Take charge by "
    QString TextAt;               // 165 " at "
    TTileLoadTexts TextAlarmLoad; // 392 "%1 alarms/24 h", 393 the same marked
    // Captions of the detail side, keyed by their string number (32 ... 165).
    QString Caption(int aNumber) const;
    std::map<int, QString> Captions;
};

// A tile's width and the widths of its columns as the station's grid plans
// them for its screen: geometry of this run, not settings.
struct TTileWidths {
    int FrameWidth = 0;
    int ColAlarm = 0;
    int ColParam = 0;
    int ColTime = 0;
    int ColDevice = 0;
    int ColDeviceParameter = 0;

    bool operator==(const TTileWidths &) const = default;
};

// The widths as configured (BED_WIDTH, COLALARM ...), before any scaling.
TTileWidths ConfiguredTileWidths(const TLayoutSettings &aLayout);

// The settings of the station's configuration and string table, sharing the
// station's identity, with the planned widths.
TTileSettings TileSettingsFromConfiguration(const TConfiguration &aConfiguration, TStationIdentityPtr aStation,
                                            const TTileWidths &aWidths);
