#pragma once
// [SETTING]: the station-wide settings, as loaded.
#include <QString>

#include <cstdint>

struct TSettingSection {
    QString fFormatLayout;                 // FORMAT_LAYOUT (or the layout= argument)
    QString fFormatLayoutTitle;            // FORMAT_LAYOUT_TITLE
    bool fIconized = false;                // ICONIZED
    std::uint8_t fExternalApplication = 0; // EXTERNAL_APPLICATION
    QString fPsw;                          // PSW, stored encrypted
    QString fPswNurse;                     // PSWNURSE, stored encrypted
    int fLogOnLine = 0;                    // LOGONLINE: whole days of log files kept
    int fJournalDays = 400;                // JOURNAL_DAYS: whole days of alarm journal kept, 0 all
    QString fJournalExportDir; // JOURNAL_EXPORT_DIR: the history's CSV files; empty: export/ by the settings
    QString fShiftStarts = QStringLiteral("07:00,15:00,23:00"); // SHIFT_STARTS: the huddle sheet's shifts
    std::uint8_t fDebug = 0;                                    // DEBUG
    bool fCVMobileActive = false;                               // CVMOBILE_ACTIVE
    QString fFilterDepartment;                                  // FILTER_DEPARTMENT
    QString fLanguage;               // LANGUAGE: block name or language code; empty: the desktop's
    bool fRetrieveAlarmList = false; // RETRIEVEALARMLIST
    QString fFormatLayoutAuto;       // FORMAT_LAYOUT_AUTO, of the screen's resolution section first
};
