#include "bedview/tile/TileSettings.h"

#include "config/uConfiguration.h"
#include "l10n/fmResourceLocalizer.h"

namespace {
constexpr int kShowHideCameraText = 143;
constexpr int kDetailStatusText = 160;
constexpr int kAssignedText = 163;
constexpr int kTakeChargeByText = 164;
constexpr int kAtText = 165;

constexpr int kAlarmLoadText = 392;
constexpr int kAlarmLoadNoisiestText = 393;

QString Text(int aPosition)
{
    return TDAResourceLocalizer::GetString(TDAResourceLocalizer::LanguageOffset(), aPosition);
}

} // namespace

TTileSettings TileSettingsFromConfiguration(const TConfiguration &c, TStationIdentityPtr aStation)
{
    TTileSettings s;
    s.Station = std::move(aStation);
    s.EchoQueue = c.Stomp().fEchoQueue;
    s.EchoMessage = c.Stomp().fEchoMessage;
    s.SeeAllBeds = c.fSeeAllBeds;
    s.CVMobileActive = c.Setting().fCVMobileActive;
    s.FilterDepartment = c.Setting().fFilterDepartment;
    s.MaxAlarmsPerBed = c.fMaxAlarmsPerBed;
    s.TimerClose = c.fTimerClose;
    s.Escalation = c.Escalation();
    s.SilencePeriod = c.fTimerSoundOff;
    s.Debug = c.Setting().fDebug;

    s.SoundAlarm = c.fSoundAlarm;
    s.SoundHelp = c.fSoundHelp;
    s.SoundBlueCode = c.fSoundBlueCode;

    s.ShowBedStatus = c.fShowBedStatus;
    s.ShowPatient = c.fShowPatient;
    s.FillPatient = c.fFillPatient;
    s.ShowNurse = c.fShowNurse;
    s.ColorNurseOK = c.fColorNurseOK;
    s.ColorNurseKO = c.fColorNurseKO;
    s.BedHtml = c.fBedHtml;
    s.BedAlarmHtml = c.fBedAlarmHtml;
    s.BedAlarmHtmlImage = c.fBedAlarmHtmlImage;
    s.BedRefreshHtml = c.fBedRefreshHtml;
    s.ShowBrowser = c.fShowBrowser;
    s.ShowAlarmLoad = c.fShowAlarmLoad;

    s.AlarmHtml = c.fAlarmHtml;
    s.AlarmHtmlPumps = c.fAlarmHtmlPumps;
    s.AlarmHtmlPumpsMonitor = c.fAlarmHtmlPumpsMonitor;
    s.AlarmHtmlPumpStandard = c.fAlarmHtmlPumpStandard;
    s.ColAlarm = c.fColAlarm;
    s.ColParam = c.fColParam;
    s.ColTime = c.fColTime;
    s.ColDate = c.fColDate;
    s.ColButtonTic = c.fColButtonTic;
    s.ColButtonHelp = c.fColButtonHelp;
    s.ColSeverityImg = c.fColSeverityImg;
    s.ColChargeImg = c.fColChargeImg;
    s.ColPumpParam = c.fColPumpParam;
    s.ColPumpDate = c.fColPumpDate;
    s.ColPumpButtonTic = c.fColPumpButtonTic;
    s.ColPumpButtonHelp = c.fColPumpButtonHelp;
    s.ColBedListAlarmParam = c.fColBedListAlarmParam;
    s.ColBedListAlarmDate = c.fColBedListAlarmDate;
    s.ColBedListAlarmButtonTic = c.fColBedListAlarmButtonTic;
    s.ColBedListAlarmButtonHelp = c.fColBedListAlarmButtonHelp;
    s.AlarmRowBgColor = c.fAlarmRowBgColor;
    s.AlarmRowBgColorAlt = c.fAlarmRowBgColorAlt;
    s.AlarmRowButtonTic = c.fAlarmRowButtonTic;
    s.AlarmRowButtonHelp = c.fAlarmRowButtonHelp;

    s.DeviceHtml = c.fDeviceHtml;
    s.DeviceHeaderHtml = c.fDeviceHeaderHtml;
    s.ParameterHtml = c.fParameterHtml;
    s.ParameterHeaderHtml = c.fParameterHeaderHtml;
    s.ColDevice = c.fColDevice;
    s.ColDeviceParameter = c.fColDeviceParameter;

    s.FrameWidth = c.fFrameWidth;
    s.BedHeight = c.fBedHeight;
    s.ItemAlarmHeight = c.fItemAlarmHeight;
    s.DeviceAlarmHeight = c.fDeviceAlarmHeight;
    s.DeviceAlarmListWidth = c.fDeviceAlarmListWidth;
    s.DeviceHeight = c.fDeviceHeight;
    s.ItemDeviceHeight = c.fItemDeviceHeight;
    s.ItemParameterHeight = c.fItemParameterHeight;
    s.BedPadding = c.fBedPadding;

    s.IpAddress = c.Corvane().fIpAddress;
    s.DeviceDetailQueue = c.Stomp().fDeviceDetailQueue;
    s.ExternalApplication = c.Setting().fExternalApplication;
    s.ExternalApplicationUrl = c.fExternalApplicationUrl;

    s.TextCameraHint = Text(kShowHideCameraText);
    s.TextDetailStatus = Text(kDetailStatusText);
    s.TextAssigned = Text(kAssignedText);
    s.TextTakeChargeBy = Text(kTakeChargeByText);
    s.TextAt = Text(kAtText);
    s.TextAlarmLoad = {Text(kAlarmLoadText), Text(kAlarmLoadNoisiestText)};
    for (int number : {1, 3, 5, 11, 32, 33, 34, 35, 36, 37, 38, 39, 41, 125, 126, 127, 140, 141, 142, 161, 162})
        s.Captions[number] = Text(number);
    return s;
}

QString TTileSettings::Caption(int aNumber) const
{
    const auto found = Captions.find(aNumber);
    return found == Captions.end() ? QString() : found->second;
}
