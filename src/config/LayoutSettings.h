#pragma once
// [LAYOUT_1]: how the station looks and sounds, as loaded or as the
// configuration dialog saved it. Tile and column widths here are the
// configured ones; the grid plan scales them to the screen.
#include <QString>

#include <cstdint>

struct TLayoutSettings {
    int fMonitor = 1;
    bool fShowMultipleMonitor = false;
    bool fShowScroolBox = false;
    int fBedPadding = 5;
    QString fStyleHLV;
    QString fColorNurseOK;
    QString fColorNurseKO;
    int fDeviceAlarmHeight = 0;
    int fDeviceAlarmListWidth = 0;
    int fTimerClose = 0;
    int fTimerDisconnection = 0;
    int fTimerDisconnectionDefault = 0;
    int fTimerSoundOff = 0;
    int fTimerBedList = 0;
    QString fSoundPeriodOff;
    bool fSoundActive = false;
    bool fRemoveMute = false;
    int fVolumeSound = 0;
    QString fSoundAlarm;
    QString fSoundHelp;
    QString fSoundBlueCode;
    QString fSoundDisconnection;
    bool fShowBrowser = false;
    // Base address of the external video application; the bed goes in its bedid query.
    QString fExternalApplicationUrl;
    bool fShowNurse = true;
    bool fShowBedStatus = true;
    // SHOW_ALARM_LOAD: each tile's alarms of the last 24 hours in its header.
    bool fShowAlarmLoad = false;
    std::uint8_t fShowPatient = 0;
    std::uint8_t fFillPatient = 2;
    bool fPanelActive = false;
    bool fSeeAllBeds = false;
    bool fBorderIcons = false;
    QString fMessageErrorHTML;
    QString fAlarmHtml;
    QString fAlarmHtmlPumps;
    QString fAlarmHtmlPumpsMonitor;
    QString fAlarmHtmlPumpStandard;
    int fColPumpParam = 0;
    int fColPumpDate = 0;
    int fColPumpButtonTic = 0;
    int fColPumpButtonHelp = 0;
    int fColBedListAlarmParam = 0;
    int fColBedListAlarmDate = 0;
    int fColBedListAlarmButtonTic = 0;
    int fColBedListAlarmButtonHelp = 0;
    QString fBedHtml;
    QString fBedAlarmHtml;
    QString fDeviceHtml;
    QString fDeviceHeaderHtml;
    QString fParameterHtml;
    QString fParameterHeaderHtml;
    QString fBedListHtml;
    QString fBedAlarmHtmlImage;
    QString fBedRefreshHtml;
    bool fAutoBedList = false;
    int fColumnForBed = 3;
    bool fShowPumpsList = false;
    int fShowPumpsListRefreshTime = 30;
    int fMAXROW = 4;
    int fMAXCOL = 8;
    int fBottomOffset = 0;
    int fDeviceHeight = 0;
    int fBedHeight = 0;
    int fFrameWidth = 0;
    int fAlarmsHeight = 0;
    int fColAlarm = 0;
    int fColParam = 0;
    int fColTime = 0;
    int fColDate = 0;
    int fColButtonTic = 0;
    int fColButtonHelp = 0;
    int fColSeverityImg = 0;
    int fColChargeImg = 0;
    QString fAlarmRowBgColor;
    QString fAlarmRowBgColorAlt;
    QString fAlarmRowButtonTic;
    QString fAlarmRowButtonHelp;
    int fColImg = 0;
    int fColDevice = 0;
    int fColHelp = 0;
    int fColDeviceParameter = 0;
    int fColPatient = 0;
    int fColBedList = 0;
    int fBedListWidth = 0;
    int fMaxAlarmsPerBed = 0;
    int fItemAlarmHeight = 0;
    int fItemDeviceHeight = 0;
    int fItemParameterHeight = 0;
    QString fInfusionDrugName;
    int FPumpPerPageNumber = 0;
    int FPumpPageFreezedSec = 0;
    QString FPumpLayout;
};

// The pumps list as a station command of the ward's server sets it for the
// run, over SHOW_PUMPS_LIST, SHOW_PUMPS_LIST_REFRESH_TIME,
// PUMP_PER_PAGE_NUMBER and PUMP_PAGE_FREEZED_SEC.
struct TServerPumpSettings {
    bool ShowPumpsList = false;
    int RefreshSeconds = 0;
    int PumpsPerPage = 0;
    int PageFreezeSeconds = 0;
};
