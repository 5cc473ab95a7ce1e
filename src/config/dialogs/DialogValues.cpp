/*
 * Converts between TConfiguration and TDialogValues. ValuesFromConfiguration turns numbers into
 * text for the edit fields. CopyIntoConfiguration parses that text back with NumberOr defaults and
 * fixes some layout values. ForgetWardForNewServer compares parsed broker lists before a save.
 * LanguageChoice and LanguageSetting map between the language setting and the list index in blocks
 * of l10n::kBlockSize.
 */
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
    v.borderIcons = c.Layout().fBorderIcons;
    v.monitor = QString::number(c.Layout().fMonitor);
    v.showMultipleMonitor = c.Layout().fShowMultipleMonitor;
    v.maxAlarmsPerBed = QString::number(c.Layout().fMaxAlarmsPerBed);
    v.timerSoundOff = QString::number(c.Layout().fTimerSoundOff);
    v.escalation = c.Escalation();
    v.showBedStatus = c.Layout().fShowBedStatus;
    v.showAlarmLoad = c.Layout().fShowAlarmLoad;
    v.showPatient = c.Layout().fShowPatient;
    v.soundActive = c.Layout().fSoundActive;
    v.soundPeriodOff = c.Layout().fSoundPeriodOff;
    v.volumeSound = c.Layout().fVolumeSound;
    v.removeMute = c.Layout().fRemoveMute;
    v.alarmHtml = c.Layout().fAlarmHtml;
    v.bedHtml = c.Layout().fBedHtml;
    v.bedAlarmHtml = c.Layout().fBedAlarmHtml;
    v.deviceHtml = c.Layout().fDeviceHtml;
    v.parameterHtml = c.Layout().fParameterHtml;
    v.bedListHtml = c.Layout().fBedListHtml;
    v.columnForBed = QString::number(c.Layout().fColumnForBed);
    v.showScrollBox = c.Layout().fShowScroolBox;
    v.seeAllBeds = c.Layout().fSeeAllBeds;
    v.language = LanguageChoice(c.Setting().fLanguage);
    return v;
}

// A broker list sharing an address with the configured one leads to the same
// server: adding or dropping a standby broker keeps the ward.
bool SameServer(const QString &aList, const QString &aConfigured)
{
    // Only the parsed addresses are compared. A single address found in both lists is enough, so
    // adding a standby broker to the configured list still counts as the same server.
    const auto now = ReadBrokerList(aList, 1).Addresses;
    const auto before = ReadBrokerList(aConfigured, 1).Addresses;
    return std::any_of(now.begin(), now.end(), [&](const TBrokerAddress &aAddress) {
        return std::find(before.begin(), before.end(), aAddress) != before.end();
    });
}

void ForgetWardForNewServer(TDialogValues &values, const QString &configuredIp)
{
    // Ward and PIN are cleared together when either one is empty, so a half-filled pair is never
    // saved.
    if (values.ward.isEmpty() || values.pin.isEmpty() || !SameServer(values.ipAddress, configuredIp)) {
        values.ward.clear();
        values.pin.clear();
    }
}

int NumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    // The length check turns away text with surrounding spaces: "12" gives 12, while " 12" and
    // "1x" give the fallback.
    return ok && text.trimmed().size() == text.size() ? number : fallback;
}

QString LayoutName(const QString &entry)
{
    // "3-Ward view" gives "3", and an entry without "-" is returned whole.
    return entry.section(QLatin1Char('-'), 0, 0);
}

void CopyIntoConfiguration(const TDialogValues &v, TConfiguration &c)
{
    // With no entry chosen, the configured layout is left as it was.
    if (!v.layoutEntry.isEmpty())
        c.fSetting.fFormatLayout = LayoutName(v.layoutEntry);
    c.fLayout.fSoundPeriodOff = v.soundPeriodOff;
    // A privacy index of -1 (nothing chosen) is saved as 0.
    c.fLayout.fShowPatient = std::uint8_t(v.showPatient < 0 ? 0 : v.showPatient);
    c.fCorvane.fIpAddress = v.ipAddress;
    c.fCorvane.fPIN = v.pin;
    c.fCorvane.fDepartment = v.ward;
    c.fSetting.fPsw = v.psw;
    c.fSetting.fPswNurse = v.pswNurse;
    // These defaults (10, 300, 0, 1 and 2) match the ones FillElements uses when it loads the text
    // fields.
    c.fLayout.fMaxAlarmsPerBed = NumberOr(v.maxAlarmsPerBed, 10);
    c.fLayout.fMAXROW = 12;
    c.fLayout.fMAXCOL = 8;
    c.fLayout.fSoundActive = v.soundActive;
    c.fLayout.fRemoveMute = v.removeMute;
    c.fLayout.fVolumeSound = v.volumeSound;
    c.fLayout.fBorderIcons = v.borderIcons;
    c.fLayout.fSeeAllBeds = v.seeAllBeds;
    c.fLayout.fShowBedStatus = v.showBedStatus;
    c.fLayout.fShowAlarmLoad = v.showAlarmLoad;
    c.fLayout.fTimerSoundOff = NumberOr(v.timerSoundOff, 300);
    c.fEscalation = v.escalation;
    c.fSetting.fDebug = std::uint8_t(NumberOr(v.debug, 0));
    c.fLayout.fMonitor = NumberOr(v.monitor, 1);
    c.fLayout.fShowMultipleMonitor = v.showMultipleMonitor;
    c.fLayout.fShowScroolBox = v.showScrollBox;
    c.fLayout.fAlarmHtml = v.alarmHtml;
    c.fLayout.fBedHtml = v.bedHtml;
    c.fLayout.fBedAlarmHtml = v.bedAlarmHtml;
    c.fLayout.fDeviceHtml = v.deviceHtml;
    c.fLayout.fParameterHtml = v.parameterHtml;
    c.fLayout.fBedListHtml = v.bedListHtml;
    // Every save clears the HLV style and turns the automatic bed list on, whatever they were
    // before.
    c.fLayout.fStyleHLV.clear();
    c.fLayout.fColumnForBed = NumberOr(v.columnForBed, 2);
    c.fLayout.fAutoBedList = true;
    c.fSetting.fExternalApplication = std::uint8_t(v.externalApplication < 0 ? 0 : v.externalApplication);
    c.fSetting.fLanguage = LanguageSetting(v.language);
}

int LanguageChoice(const QString &setting)
{
    if (setting.trimmed().isEmpty())
        return 0;
    // The block offset divided by the block size gives the index: an offset of 2000 gives choice
    // 2.
    return TDAResourceLocalizer::GetOffset(setting) / l10n::kBlockSize;
}

QString LanguageSetting(int choice)
{
    // Choice 0, or -1 from a combo box with nothing chosen, saves an empty setting.
    if (choice <= 0)
        return {};
    // String 0 of the chosen block is saved as the setting's text.
    return TDAResourceLocalizer::GetString(choice * l10n::kBlockSize, 0);
}
