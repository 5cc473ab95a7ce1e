#include "config/dialogs/DialogValues.h"

#include "config/uConfiguration.h"
#include "failover/BrokerList.h"
#include "l10n/StringTable.h"
#include "l10n/fmResourceLocalizer.h"

#include <algorithm>

TDialogValues ValuesFromConfiguration(const TConfiguration &c)
{
    TDialogValues v;
    v.ipAddress = c.Corvane().fIpAddress;
    v.pin = c.Corvane().fPIN;
    v.ward = c.Corvane().fDepartment;
    v.externalApplication = c.Setting().fExternalApplication;
    v.psw = c.Setting().fPsw;
    v.pswNurse = c.Setting().fPswNurse;
    v.debug = QString::number(c.Setting().fDebug);
    v.borderIcons = c.fBorderIcons;
    v.monitor = QString::number(c.fMonitor);
    v.showMultipleMonitor = c.fShowMultipleMonitor;
    v.maxAlarmsPerBed = QString::number(c.fMaxAlarmsPerBed);
    v.timerSoundOff = QString::number(c.fTimerSoundOff);
    v.escalation = c.Escalation();
    v.showBedStatus = c.fShowBedStatus;
    v.showAlarmLoad = c.fShowAlarmLoad;
    v.showPatient = c.fShowPatient;
    v.soundActive = c.fSoundActive;
    v.soundPeriodOff = c.fSoundPeriodOff;
    v.volumeSound = c.fVolumeSound;
    v.removeMute = c.fRemoveMute;
    v.alarmHtml = c.fAlarmHtml;
    v.bedHtml = c.fBedHtml;
    v.bedAlarmHtml = c.fBedAlarmHtml;
    v.deviceHtml = c.fDeviceHtml;
    v.parameterHtml = c.fParameterHtml;
    v.bedListHtml = c.fBedListHtml;
    v.columnForBed = QString::number(c.fColumnForBed);
    v.showScrollBox = c.fShowScroolBox;
    v.seeAllBeds = c.fSeeAllBeds;
    v.language = LanguageChoice(c.Setting().fLanguage);
    return v;
}

// A broker list sharing an address with the configured one leads to the same
// server: adding or dropping a standby broker keeps the ward.
bool SameServer(const QString &aList, const QString &aConfigured)
{
    const auto now = ReadBrokerList(aList, 1).Addresses;
    const auto before = ReadBrokerList(aConfigured, 1).Addresses;
    return std::any_of(now.begin(), now.end(), [&](const TBrokerAddress &aAddress) {
        return std::find(before.begin(), before.end(), aAddress) != before.end();
    });
}

void ForgetWardForNewServer(TDialogValues &values, const QString &configuredIp)
{
    if (values.ward.isEmpty() || values.pin.isEmpty() || !SameServer(values.ipAddress, configuredIp)) {
        values.ward.clear();
        values.pin.clear();
    }
}

int NumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && text.trimmed().size() == text.size() ? number : fallback;
}

QString LayoutName(const QString &entry)
{
    return entry.section(QLatin1Char('-'), 0, 0);
}

void CopyIntoConfiguration(const TDialogValues &v, TConfiguration &c)
{
    if (!v.layoutEntry.isEmpty())
        c.fSetting.fFormatLayout = LayoutName(v.layoutEntry);
    c.fSoundPeriodOff = v.soundPeriodOff;
    c.fShowPatient = std::uint8_t(v.showPatient < 0 ? 0 : v.showPatient);
    c.fCorvane.fIpAddress = v.ipAddress;
    c.fCorvane.fPIN = v.pin;
    c.fCorvane.fDepartment = v.ward;
    c.fSetting.fPsw = v.psw;
    c.fSetting.fPswNurse = v.pswNurse;
    c.fMaxAlarmsPerBed = NumberOr(v.maxAlarmsPerBed, 10);
    c.fMAXROW = 12;
    c.fMAXCOL = 8;
    c.fSoundActive = v.soundActive;
    c.fRemoveMute = v.removeMute;
    c.fVolumeSound = v.volumeSound;
    c.fBorderIcons = v.borderIcons;
    c.fSeeAllBeds = v.seeAllBeds;
    c.fShowBedStatus = v.showBedStatus;
    c.fShowAlarmLoad = v.showAlarmLoad;
    c.fTimerSoundOff = NumberOr(v.timerSoundOff, 300);
    c.fEscalation = v.escalation;
    c.fSetting.fDebug = std::uint8_t(NumberOr(v.debug, 0));
    c.fMonitor = NumberOr(v.monitor, 1);
    c.fShowMultipleMonitor = v.showMultipleMonitor;
    c.fShowScroolBox = v.showScrollBox;
    c.fAlarmHtml = v.alarmHtml;
    c.fBedHtml = v.bedHtml;
    c.fBedAlarmHtml = v.bedAlarmHtml;
    c.fDeviceHtml = v.deviceHtml;
    c.fParameterHtml = v.parameterHtml;
    c.fBedListHtml = v.bedListHtml;
    c.fStyleHLV.clear();
    c.fColumnForBed = NumberOr(v.columnForBed, 2);
    c.fAutoBedList = true;
    c.fSetting.fExternalApplication = std::uint8_t(v.externalApplication < 0 ? 0 : v.externalApplication);
    c.fSetting.fLanguage = LanguageSetting(v.language);
}

int LanguageChoice(const QString &setting)
{
    if (setting.trimmed().isEmpty())
        return 0;
    return TDAResourceLocalizer::GetOffset(setting) / l10n::kBlockSize;
}

QString LanguageSetting(int choice)
{
    if (choice <= 0)
        return {};
    return TDAResourceLocalizer::GetString(choice * l10n::kBlockSize, 0);
}
