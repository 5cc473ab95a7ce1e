#pragma once
// Alarm rows for the markup's tests, benchmark and sample tile: the station's
// default ALARM_TEXT and row buttons, filled the way a tile fills them.

#include <QString>

namespace markup_samples {

// The station's default alarm row, as the configuration ships it.
extern const QString kAlarmText;
// The take-charge and help buttons as sites configure ALARM_ROW_BUTTON_TIC
// and ALARM_ROW_BUTTON_HELP.
extern const QString kButtonTic;
extern const QString kButtonHelp;

struct AlarmSample {
    QString rowBg = QStringLiteral("#151515");
    QString severityImg = QStringLiteral("ALARM_HIGH");
    QString chargeImg = QStringLiteral("EMPTY");
    QString description = QStringLiteral("ASYSTOLE");
    QString param = QStringLiteral("HR 0");
    QString paramColor = QStringLiteral("clRed");
    QString time = QStringLiteral("10.41.07");
    QString guid = QStringLiteral("7f3c2a10-0b1d-4c55-9e61-0d2f0a9b8c31");
    int colAlarm = 100;
    int colParam = 200;
    int colDate = 0;
    int colButtonTic = 300;
    int colButtonHelp = 350;
    bool takeChargeButton = true;
    bool helpButton = false;
};

// ALARM_TEXT filled the way the tile fills it for a wide tile.
QString filledAlarmRow(const AlarmSample &sample);

} // namespace markup_samples
