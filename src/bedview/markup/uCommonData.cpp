/*
 * Builds the station's named picture set once, in the constructor. It also offers the device rows'
 * two helpers: one maps a communication status number to a picture name, the other fills a device
 * template with the name, status picture, time, bed name and device column. Each picture is an SVG
 * resource under ":/pictures/" named after its table entry, so a name the markup uses must appear
 * in the table to be found.
 */
#include "bedview/markup/uCommonData.h"

#include "bedview/markup/MarkupFill.h"

#include <QTime>

#include <array>

namespace {

// One row of the picture table: the resource name, which is also the key markup uses, its square
// size, and whether it is stretched to its box.
struct PictureEntry {
    const char *name;
    int size;       // own size in pixels (square)
    bool stretched; // drawn to the box the markup gives it
};

// Sizes in pixels shared by the table rows; the pictures are square, so 28 gives a 28 by 28
// picture.
constexpr int kRow = 28;    // pictures of alarm rows and pump lists
constexpr int kStatus = 24; // device and bed status pictures

// The station's picture set. The alarm rows also name the severity pictures
// without "_ON" and ask for "_FADED" variants of taken or closed rows.
constexpr std::array<PictureEntry, 79> kPictures{{
    {"ALARM_HIGH_ON", kRow, true},
    {"ALARM_MEDIUM_ON", kRow, true},
    {"ALARM_LOW_ON", kRow, true},
    {"ALARM_TECH_ON", kRow, true},
    {"ALARM_SYS_ON", kRow, true},
    {"HELP", kRow, true},
    {"BLUE_CODE", kRow, true},
    {"EMPTY", kRow, false},
    {"BED_OK", kStatus, false},
    {"BED_WARNING", kStatus, false},
    {"BED_ERROR", kStatus, false},
    {"BED_OFFLINE", kStatus, false},
    {"BED_OK_1", kStatus, false},
    {"GATEWAY_OK", kStatus, true},
    {"GATEWAY_WARNING", kStatus, true},
    {"GATEWAY_WATING", kStatus, true},
    {"GATEWAY_ERROR", kStatus, true},
    {"ALARM_TIC", kRow, false},
    {"ALARM_TIC_OFF", kRow, false},
    {"ALARM_OFF", kRow, true},
    {"VISIBILITY_SHOW", kRow, true},
    {"VISIBILITY_HIDE", kRow, true},
    {"SYS", kRow, false},
    {"DETAIL", kRow, true},
    {"REFRESH", kRow, true},
    {"CHANGE_VIDEO", kRow, false},
    {"NONE", kRow, false},
    {"REQUEST_TAKE_CHARGE", kRow, false},
    {"REQUEST_HELP", kRow, false},
    {"PUMP_START", kRow, false},
    {"PUMP_STOP", kRow, false},
    {"PUMP_PURGE", kRow, false},
    {"PUMP_OFF", kRow, false},
    {"PUMP_ERROR", kRow, false},
    {"PUMP_BOLUS", kRow, false},
    {"PUMP_OFFLINE", kRow, false},
    {"PUMP_START_WIFI", kRow, false},
    {"PUMP_STOP_WIFI", kRow, false},
    {"PUMP_STANDBY_WIFI", kRow, false},
    {"PUMP_PURGE_WIFI", kRow, false},
    {"PUMP_MANUALBOLUS_WIFI", kRow, false},
    {"PUMP_FREEHANDSBOLUS_WIFI", kRow, false},
    {"PUMP_ERROR_WIFI", kRow, false},
    {"PUMP_NOTPRESENT_WIFI", kRow, false},
    {"AbnormalFlow_06", kRow, false},
    {"AffClip_06", kRow, false},
    {"AirInLine_06", kRow, false},
    {"DoorOpen_06", kRow, false},
    {"DripSensor_06", kRow, false},
    {"Empty_06", kRow, false},
    {"Flow_Rate_VTBI_06", kRow, false},
    {"FreeFlow_06", kRow, false},
    {"Infusion_Completed_06", kRow, false},
    {"LinkInterruption_06", kRow, false},
    {"Low_Battery_06", kRow, false},
    {"LowerOcclusion_06", kRow, false},
    {"Nearly_Empty_Infusion_06", kRow, false},
    {"Nearly_Empty_Syringe_06", kRow, false},
    {"No_Flow_Rate_06", kRow, false},
    {"No_VTBI_06", kRow, false},
    {"Occlusion_06", kRow, false},
    {"PlungerDetection_06", kRow, false},
    {"Pressure_Change_06", kRow, false},
    {"Shutdown_Notice", kRow, false},
    {"SliderDetection_06", kRow, false},
    {"Start_Reminder_06", kRow, false},
    {"Syringe_Unknown_06", kRow, false},
    {"SyringeDetection_06", kRow, false},
    {"SyringeEmpty_06", kRow, false},
    {"UpperOcclusion_06", kRow, false},
    // Names the alarm rows use beyond the set above.
    {"ALARM_HIGH", kRow, false},
    {"ALARM_MEDIUM", kRow, false},
    {"ALARM_LOW", kRow, false},
    {"ALARM_TECH", kRow, false},
    {"ALARM_HIGH_FADED", kRow, false},
    {"ALARM_MEDIUM_FADED", kRow, false},
    {"ALARM_LOW_FADED", kRow, false},
    {"ALARM_TECH_FADED", kRow, false},
    {"SYS_FADED", kRow, false},
}};

} // namespace

// Qt's resource initialiser must be called from the global namespace.
static void initPictureResources()
{
    // Registers the pictures resource so that paths under ":/pictures/" can be opened.
    Q_INIT_RESOURCE(pictures);
}

Tdm_CommonData::Tdm_CommonData()
{
    // The resource is registered before the loop, as every path handed to addPicture points into
    // it.
    initPictureResources();
    for (const PictureEntry &entry : kPictures) {
        const QString name = QString::fromLatin1(entry.name);
        // For example ALARM_HIGH_ON becomes the key "ALARM_HIGH_ON" with path
        // ":/pictures/ALARM_HIGH_ON.svg", size 28 by 28, stretched; entry names are read as
        // Latin-1.
        fPictureContainerData.addPicture(
            name, QStringLiteral(":/pictures/%1.svg").arg(name), QSize(entry.size, entry.size), entry.stretched);
    }
}

QString Tdm_CommonData::GetStatusImage(int aStatus, bool aIsGateway)
{
    // Status 100 gives the OK picture, 200 and 300 the warning one, and 400 gives a gateway
    // GATEWAY_WATING but a bed BED_WARNING. Any other number, 0 or 500 for instance, gives the
    // error picture.
    switch (aStatus) {
    case 100:
        return aIsGateway ? QStringLiteral("GATEWAY_OK") : QStringLiteral("BED_OK");
    case 200:
    case 300:
        return aIsGateway ? QStringLiteral("GATEWAY_WARNING") : QStringLiteral("BED_WARNING");
    case 400:
        return aIsGateway ? QStringLiteral("GATEWAY_WATING") : QStringLiteral("BED_WARNING");
    default:
        return aIsGateway ? QStringLiteral("GATEWAY_ERROR") : QStringLiteral("BED_ERROR");
    }
}

QString Tdm_CommonData::DevicePrintable(const QString &aHeader, const QString &aName, const QString &aBedName,
                                        const QString &aTime, int aStatus, bool aIsGateway) const
{
    // An empty aTime is replaced by the local time with dots between the fields, e.g. "14.05.09";
    // any other aTime is used unchanged.
    const QString time = aTime.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh.mm.ss")) : aTime;
    // The device column is written as a decimal number, "150" unless setColDevice changed it. The
    // status placeholder gets a picture name from GetStatusImage, not an image.
    return FillTemplate(aHeader,
                        {{u"%COLDEVICE%", QString::number(fColDevice)},
                         {u"%DEVICENAME%", aName},
                         {u"%DEVICESTATUS%", GetStatusImage(aStatus, aIsGateway)},
                         {u"%TIME%", time},
                         {u"%BEDNAME%", aBedName}});
}
