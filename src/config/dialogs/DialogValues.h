#pragma once
// The values of the configuration dialog's elements, as the user left them,
// and the rules that carry them into the configuration on save.
#include "config/EscalationSettings.h"

#include <QString>

class TConfiguration;

struct TDialogValues {
    QString ipAddress;
    QString pin;
    QString ward;
    int externalApplication = 0;
    QString psw;
    QString pswNurse;
    QString debug;
    bool borderIcons = false;
    QString monitor;
    bool showMultipleMonitor = false;
    QString maxAlarmsPerBed;
    QString timerSoundOff;
    bool showBedStatus = true;
    bool showAlarmLoad = false;
    int showPatient = 0; // -1 when no entry is chosen
    bool soundActive = false;
    QString soundPeriodOff;
    int volumeSound = 0;
    bool removeMute = false;
    QString layoutEntry; // the chosen "number-title" entry
    QString alarmHtml;
    QString bedHtml;
    QString bedAlarmHtml;
    QString deviceHtml;
    QString parameterHtml;
    QString bedListHtml;
    QString columnForBed;
    bool showScrollBox = false;
    bool seeAllBeds = false;
    int language = 0; // see LanguageChoice
    TEscalationSettings escalation;
};

// The elements as the configuration fills them when the dialog opens.
TDialogValues ValuesFromConfiguration(const TConfiguration &conf);

// A new server needs a new ward and PIN: they are emptied when any of the
// three is empty or the address differs from the configured one.
void ForgetWardForNewServer(TDialogValues &values, const QString &configuredIp);

// The whole text as a whole number, otherwise the default.
int NumberOr(const QString &text, int fallback);

// The layout name of a choice entry: its text up to the first "-".
QString LayoutName(const QString &entry);

// The language list offers the desktop's language first, then the blocks in
// table order: choice 0 is an empty setting, choice n the block of offset
// 1000 x n. A setting the table has no block for is English.
int LanguageChoice(const QString &setting);
QString LanguageSetting(int choice);

// Copies the values into the configuration with the save defaults; the grid
// bounds of the station are fixed at 12 rows and 8 columns.
void CopyIntoConfiguration(const TDialogValues &values, TConfiguration &conf);
