#pragma once
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

// Device communication statuses as the station reads them.
namespace DeviceStatus {
inline constexpr int Ok = 100;
inline constexpr int Warning = 200;
inline constexpr int Waiting = 400;
inline constexpr int Error = 500;
inline constexpr int Off = 0;
} // namespace DeviceStatus

struct WardPatient {
    QString firstName;
    QString lastName;
    QString id;
    QString notes;
    bool isEmpty() const { return firstName.isEmpty() && lastName.isEmpty() && id.isEmpty(); }
};

struct WardDevice {
    enum class Kind { Monitor, Pump, Gateway };
    Kind kind = Kind::Monitor;
    QString id;
    QString name;
    int status = DeviceStatus::Ok;
    QString pumpNumber; // pumps only
    QString drug;       // pumps only
    int remainingSeconds = 0;
    double rateMlPerHour = 0;
    bool isGateway() const { return kind == Kind::Gateway; }
    bool isPump() const { return kind == Kind::Pump; }
};

struct WardBed {
    QString id;
    QString name;
    WardPatient patient;
    QList<WardDevice> devices;
    // 100 all devices fine, 500 any in error, otherwise 200.
    int summaryStatus() const;
    const WardDevice *device(const QString &deviceId) const;
    QString monitorId() const;
};

struct WardNurse {
    QString pager;
    QString name;
    QStringList beds;
};

struct WardParameter {
    QString name;
    QString value;
    int color = 0;
};

// Codes as carried on the wire: severity 1 high .. 4 technical, 6 no connection;
// status 1 normal, 2 silence, 3 sound off, 4 pause, 5 alarm off.
struct WardAlarm {
    QString guid;
    QString id;
    QString bedName;
    QString description;
    QString image; // picture name without "@"
    QString startTime;
    QString action;
    QString ward;
    QString userCharge;
    QString pinList;
    int severity = 1;
    int status = 1;
    QList<WardParameter> parameters; // up to four are sent
    qint64 raisedAtMs = 0;
};

struct WardHelpCall {
    QString guid;
    QString alarmId;
    QString bedName;
    QString requesterPin;
    QString requesterUser;
    QString time;
    bool codeBlue = false;
};

struct WardStation {
    QString guid;
    QString pin;
    QString department;
    QString version;
    QString deviceName;
    int echoes = 0;
    QDateTime lastEcho;
    QStringList confirmations; // alarm GUIDs confirmed with an "alarm" echo
};

struct WardOptions {
    int beds = 12;
    QString department = QStringLiteral("ICU");
    QStringList departments{QStringLiteral("ICU"), QStringLiteral("CARDIO"), QStringLiteral("SURGERY")};
    QString bedPrefix = QStringLiteral("BED");
    int firstPin = 7001;
    quint32 seed = 20261213;
};

// The ward as the central server knows it. Plain data and bookkeeping only;
// the wire layouts live in the message builders.
class WardState {
public:
    static constexpr int MaxBeds = 101;
    static constexpr int MaxAlarms = 5000;

    explicit WardState(const WardOptions &options = {});

    const WardOptions &options() const { return options_; }
    const QList<WardBed> &beds() const { return beds_; }
    WardBed *bedById(const QString &id);
    WardBed *bedByName(const QString &name);
    const QList<WardNurse> &nurses() const { return nurses_; }

    // A stable PIN per station GUID, handed out at the first registration.
    QString registerStation(const QString &guid, const QString &department);
    WardStation *station(const QString &pin);
    const QMap<QString, WardStation> &stations() const { return stations_; }
    void recordEcho(const QString &pin);
    void recordConfirmation(const QString &pin, const QString &alarmGuid);
    void recordVersion(const QString &pin, const QString &version, const QString &deviceName);
    // The PINs of the stations that sent their version (they listen), ","-separated.
    QString listeningPins() const;

    // Saves or (all fields empty) discharges; refuses a patient id already
    // lying in another bed.
    bool savePatient(const QString &bedName, const WardPatient &patient, QString *error);

    // Pumps run down; an emptied pump is replaced by a fresh syringe later.
    void advanceSeconds(int seconds);
    struct PumpRef {
        const WardBed *bed;
        const WardDevice *pump;
    };
    QList<PumpRef> pumpsBelow(int seconds) const;
    // Flips one device's communication status; answers the bed touched.
    const WardBed *flipRandomDeviceStatus();

    WardAlarm &addAlarm(WardAlarm alarm);
    WardAlarm *alarmByGuid(const QString &guid);
    WardAlarm *alarmById(const QString &id);
    QList<const WardAlarm *> openAlarms() const;
    void removeAlarm(const QString &guid);

    WardHelpCall &addHelpCall(WardHelpCall call);
    WardHelpCall *helpCall(const QString &guid);

    QString newGuid();
    QString newAlarmId(const QString &prefix = QStringLiteral("A"));
    QRandomGenerator &random() { return random_; }
    static QString now();

private:
    void buildWard();
    WardPatient inventPatient(int index);

    WardOptions options_;
    QRandomGenerator random_;
    QList<WardBed> beds_;
    QList<WardNurse> nurses_;
    QMap<QString, WardStation> stations_; // by PIN
    QMap<QString, QString> pinByGuid_;
    QList<WardAlarm> alarms_; // oldest first
    QMap<QString, WardHelpCall> helpCalls_;
    int nextPin_;
    quint64 nextAlarm_ = 1;
};
