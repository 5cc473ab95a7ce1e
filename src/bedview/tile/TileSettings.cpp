/*
 * Copies the station's configuration into one TTileSettings value and looks up its translated
 * captions. TileSettingsFromConfiguration reads the STOMP, setting, layout and escalation parts of
 * the configuration. It takes the frame and the five scalable column widths from the caller's
 * planned TTileWidths, not from the layout. Each translated text is fetched from the string table
 * in the localizer's current language at build time. ConfiguredTileWidths gives the unscaled
 * widths a caller can start from before it plans its grid.
 */
#include "bedview/tile/TileSettings.h"

#include "config/uConfiguration.h"
#include "l10n/fmResourceLocalizer.h"

namespace {
// Positions of translated texts in the string table, read through Text when the settings are
// built.
constexpr int kShowHideCameraText = 143;
constexpr int kDetailStatusText = 160;
constexpr int kAssignedText = 163;
constexpr int kTakeChargeByText = 164;
constexpr int kAtText = 165;

constexpr int kAlarmLoadText = 392;
constexpr int kAlarmLoadNoisiestText = 393;

// The language offset is read on every call, so settings built after a language change carry that
// language's texts.
QString Text(int aPosition)
{
    return TDAResourceLocalizer::GetString(TDAResourceLocalizer::LanguageOffset(), aPosition);
}

} // namespace

// The brace list is positional, so its order must follow the declaration order of TTileWidths:
// frame, alarm, parameter, time, device, device parameter.
TTileWidths ConfiguredTileWidths(const TLayoutSettings &aLayout)
{
    return {aLayout.fFrameWidth,
            aLayout.fColAlarm,
            aLayout.fColParam,
            aLayout.fColTime,
            aLayout.fColDevice,
            aLayout.fColDeviceParameter};
}

TTileSettings TileSettingsFromConfiguration(const TConfiguration &c, TStationIdentityPtr aStation,
                                            const TTileWidths &aWidths)
{
    const TLayoutSettings &l = c.Layout();
    TTileSettings s;
    // The shared pointer is moved in rather than its fields copied, so the settings point at the
    // same identity object the caller holds.
    s.Station = std::move(aStation);
    s.EchoQueue = c.Stomp().fEchoQueue;
    s.EchoMessage = c.Stomp().fEchoMessage;
    s.SeeAllBeds = l.fSeeAllBeds;
    s.CVMobileActive = c.Setting().fCVMobileActive;
    s.FilterDepartment = c.Setting().fFilterDepartment;
    s.MaxAlarmsPerBed = l.fMaxAlarmsPerBed;
    s.TimerClose = l.fTimerClose;
    s.Escalation = c.Escalation();
    s.SilencePeriod = l.fTimerSoundOff;
    s.Debug = c.Setting().fDebug;

    s.SoundAlarm = l.fSoundAlarm;
    s.SoundHelp = l.fSoundHelp;
    s.SoundBlueCode = l.fSoundBlueCode;

    s.ShowBedStatus = l.fShowBedStatus;
    s.ShowPatient = l.fShowPatient;
    s.FillPatient = l.fFillPatient;
    s.ShowNurse = l.fShowNurse;
    s.ColorNurseOK = l.fColorNurseOK;
    s.ColorNurseKO = l.fColorNurseKO;
    s.BedHtml = l.fBedHtml;
    s.BedAlarmHtml = l.fBedAlarmHtml;
    s.BedAlarmHtmlImage = l.fBedAlarmHtmlImage;
    s.BedRefreshHtml = l.fBedRefreshHtml;
    s.ShowBrowser = l.fShowBrowser;
    s.ShowAlarmLoad = l.fShowAlarmLoad;

    s.AlarmHtml = l.fAlarmHtml;
    s.AlarmHtmlPumps = l.fAlarmHtmlPumps;
    s.AlarmHtmlPumpsMonitor = l.fAlarmHtmlPumpsMonitor;
    s.AlarmHtmlPumpStandard = l.fAlarmHtmlPumpStandard;
    // Only the frame width and the alarm, parameter, time, device and device-parameter columns
    // come from aWidths; date, button, image, pump and bed-list positions are taken from the
    // layout as configured, unscaled.
    s.ColAlarm = aWidths.ColAlarm;
    s.ColParam = aWidths.ColParam;
    s.ColTime = aWidths.ColTime;
    s.ColDate = l.fColDate;
    s.ColButtonTic = l.fColButtonTic;
    s.ColButtonHelp = l.fColButtonHelp;
    s.ColSeverityImg = l.fColSeverityImg;
    s.ColChargeImg = l.fColChargeImg;
    s.ColPumpParam = l.fColPumpParam;
    s.ColPumpDate = l.fColPumpDate;
    s.ColPumpButtonTic = l.fColPumpButtonTic;
    s.ColPumpButtonHelp = l.fColPumpButtonHelp;
    s.ColBedListAlarmParam = l.fColBedListAlarmParam;
    s.ColBedListAlarmDate = l.fColBedListAlarmDate;
    s.ColBedListAlarmButtonTic = l.fColBedListAlarmButtonTic;
    s.ColBedListAlarmButtonHelp = l.fColBedListAlarmButtonHelp;
    s.AlarmRowBgColor = l.fAlarmRowBgColor;
    s.AlarmRowBgColorAlt = l.fAlarmRowBgColorAlt;
    s.AlarmRowButtonTic = l.fAlarmRowButtonTic;
    s.AlarmRowButtonHelp = l.fAlarmRowButtonHelp;

    s.DeviceHtml = l.fDeviceHtml;
    s.DeviceHeaderHtml = l.fDeviceHeaderHtml;
    s.ParameterHtml = l.fParameterHtml;
    s.ParameterHeaderHtml = l.fParameterHeaderHtml;
    s.ColDevice = aWidths.ColDevice;
    s.ColDeviceParameter = aWidths.ColDeviceParameter;

    s.FrameWidth = aWidths.FrameWidth;
    s.BedHeight = l.fBedHeight;
    s.ItemAlarmHeight = l.fItemAlarmHeight;
    s.DeviceAlarmHeight = l.fDeviceAlarmHeight;
    s.DeviceAlarmListWidth = l.fDeviceAlarmListWidth;
    s.DeviceHeight = l.fDeviceHeight;
    s.ItemDeviceHeight = l.fItemDeviceHeight;
    s.ItemParameterHeight = l.fItemParameterHeight;
    s.BedPadding = l.fBedPadding;

    s.IpAddress = c.Corvane().fIpAddress;
    s.DeviceDetailQueue = c.Stomp().fDeviceDetailQueue;
    s.ExternalApplication = c.Setting().fExternalApplication;
    s.ExternalApplicationUrl = l.fExternalApplicationUrl;

    s.TextCameraHint = Text(kShowHideCameraText);
    s.TextDetailStatus = Text(kDetailStatusText);
    s.TextAssigned = Text(kAssignedText);
    s.TextTakeChargeBy = Text(kTakeChargeByText);
    s.TextAt = Text(kAtText);
    // Both load texts go into one value, the plain text first and the marked one second.
    s.TextAlarmLoad = {Text(kAlarmLoadText), Text(kAlarmLoadNoisiestText)};
    // Only these string numbers are stored, and Caption returns an empty string for any other, so
    // a caption the detail side shows must be listed here.
    for (int number : {1, 3, 5, 11, 32, 33, 34, 35, 36, 37, 38, 39, 41, 125, 126, 127, 140, 141, 142, 161, 162})
        s.Captions[number] = Text(number);
    return s;
}

// A missing number yields a null QString without adding an entry, so the lookup stays const and
// Captions never grows through reads.
QString TTileSettings::Caption(int aNumber) const
{
    const auto found = Captions.find(aNumber);
    return found == Captions.end() ? QString() : found->second;
}
