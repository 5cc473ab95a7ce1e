/*
 * Declares the records the parser fills from server messages, all derived from TStompMessage so
 * each can be held as a pointer to the base. Most records are plain field holders: a constructor
 * takes the identifying fields, setters fill in the rest, and member initialisers give the
 * defaults. The alarm records share TStompAlarmMessage, which holds the GUID, id, status and pager
 * list and answers whether a pager is addressed. Notification, status-change and take-in-charge
 * records extend it. TStompPump keeps its remaining time as received text and checks it only when
 * asked for a formatted time.
 */
#pragma once
// Records the parser builds from the server's messages. A record belongs to
// whoever holds it last: it travels as std::unique_ptr and is moved when
// handed on; where one record must reach several tiles each gets a copy
// (records are copyable values; the base class cannot be copied on its own,
// so a copy never slices).

#include "protocol/model/uAlarmTypes.h"
#include "protocol/model/uClasses.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <utility>

// Root of every record. The virtual destructor lets a pointer to the base delete any derived
// record with its own destructor run.
class TStompMessage {
public:
    virtual ~TStompMessage() = default;

protected:
    // Construction, copy and move are protected, so no bare TStompMessage can be created and only
    // derived records copy or assign the base part.
    TStompMessage() = default;
    TStompMessage(const TStompMessage &) = default;
    TStompMessage(TStompMessage &&) = default;
    TStompMessage &operator=(const TStompMessage &) = default;
    TStompMessage &operator=(TStompMessage &&) = default;
};

// The server's department list (registration step 1).
class TStompDepartmentMessage : public TStompMessage {
public:
    explicit TStompDepartmentMessage(QString aDepartmentList);
    // The list exactly as received, for example "ICU,CCU". Contains scans it in place.
    const QString &DepartmentList() const { return FDepartmentList; }
    // Exact, case-sensitive element test on the ","-separated list.
    bool Contains(const QString &aDepartment) const;

private:
    QString FDepartmentList;
};

// The station PIN handed out at registration (step 2).
class TStompPINMessage : public TStompMessage {
public:
    // The only way to set the PIN; the record offers no setter for it.
    explicit TStompPINMessage(QString aPin);
    const QString &PIN() const { return FPIN; }

private:
    QString FPIN;
};

// A Help-Me or Code Blue call.
class TStompHelpMeAlarm : public TStompMessage {
public:
    // The pager comes first in the parameters but is stored last. Blue code, GUID and id keep
    // their defaults (false and empty) until their setters are called.
    TStompHelpMeAlarm(QString aRequestedByPager, QString aBed, QString aTime, QString aUser);

    const QString &RequestByPager() const { return FRequestedByPager; }
    const QString &BedHelpMe() const { return FBedHelpMe; }
    const QString &TimeHelpMe() const { return FTimeHelpMe; }
    const QString &UserHelpMe() const { return FUserHelpMe; }
    // False unless SetBlueCode(true) is called, so a new record reads as a Help-Me and not a Code
    // Blue.
    bool BlueCode() const { return FBlueCode; }
    const QString &AlarmGUID() const { return FAlarmGUID; }
    const QString &AlarmId() const { return FAlarmId; }

    // The setter names use RequestByPager while the constructor parameter is aRequestedByPager;
    // both reach the same field.
    void SetRequestByPager(const QString &aValue) { FRequestedByPager = aValue; }
    void SetBedHelpMe(const QString &aValue) { FBedHelpMe = aValue; }
    void SetTimeHelpMe(const QString &aValue) { FTimeHelpMe = aValue; }
    void SetUserHelpMe(const QString &aValue) { FUserHelpMe = aValue; }
    void SetBlueCode(bool aValue) { FBlueCode = aValue; }
    void SetAlarmGUID(const QString &aValue) { FAlarmGUID = aValue; }
    void SetAlarmId(const QString &aValue) { FAlarmId = aValue; }

private:
    QString FBedHelpMe;
    QString FTimeHelpMe;
    QString FUserHelpMe;
    bool FBlueCode = false;
    QString FAlarmGUID;
    QString FAlarmId;
    QString FRequestedByPager;
};

// One bed of the bed list with its patient and device summary.
class TStompBedList : public TStompMessage {
public:
    // Only the bed id and name are required. Patient fields start empty, the four device counters
    // start at 0, and SummaryStatus starts at 200.
    TStompBedList(QString aBedId, QString aBedName);

    const QString &BedName() const { return FBedName; }
    const QString &BedID() const { return FBedId; }
    const QString &PatientID() const { return FPatientID; }
    const QString &PatientFirstName() const { return FPatientFirstName; }
    const QString &PatientLastName() const { return FPatientLastName; }
    const QString &PatientNotes() const { return FPatientNotes; }
    qint32 DeviceConnected() const { return FDeviceConnected; }
    qint32 DeviceDisconnected() const { return FDeviceDisconnected; }
    qint32 DeviceCommunicationError() const { return FDeviceCommunicationError; }
    qint32 DeviceNotEnabled() const { return FDeviceNotEnabled; }
    const QString &DeviceID() const { return FDeviceID; }
    // Reports 200 until SetSummaryStatus is called, because of the member initialiser below.
    qint32 SummaryStatus() const { return FSummaryStatus; }

    void SetBedName(const QString &aValue) { FBedName = aValue; }
    void SetBedID(const QString &aValue) { FBedId = aValue; }
    void SetPatientID(const QString &aValue) { FPatientID = aValue; }
    void SetPatientFirstName(const QString &aValue) { FPatientFirstName = aValue; }
    void SetPatientLastName(const QString &aValue) { FPatientLastName = aValue; }
    void SetPatientNotes(const QString &aValue) { FPatientNotes = aValue; }
    void SetDeviceConnected(qint32 aValue) { FDeviceConnected = aValue; }
    void SetDeviceDisconnected(qint32 aValue) { FDeviceDisconnected = aValue; }
    void SetDeviceCommunicationError(qint32 aValue) { FDeviceCommunicationError = aValue; }
    void SetDeviceNotEnabled(qint32 aValue) { FDeviceNotEnabled = aValue; }
    void SetDeviceID(const QString &aValue) { FDeviceID = aValue; }
    void SetSummaryStatus(qint32 aValue) { FSummaryStatus = aValue; }

private:
    // The id comes first in the parameters and is stored first, while BedName() is the first
    // getter. Order only matters for initialisation here.
    QString FBedId;
    QString FBedName;
    QString FPatientID;
    QString FPatientFirstName;
    QString FPatientLastName;
    QString FPatientNotes;
    qint32 FDeviceConnected = 0;
    qint32 FDeviceDisconnected = 0;
    qint32 FDeviceCommunicationError = 0;
    qint32 FDeviceNotEnabled = 0;
    QString FDeviceID;
    // Defaults to 200, not 0, so a bed whose status was never set still reads 200.
    qint32 FSummaryStatus = 200;
};

// The devices attached to one bed.
class TStompDeviceListMessage : public TStompMessage {
public:
    // Built empty; the parser then fills it through the setters and the non-const DeviceList().
    TStompDeviceListMessage() = default;

    const QString &BedName() const { return FBedName; }
    const QString &BedID() const { return FBedId; }
    const TDeviceList &DeviceList() const { return FDeviceList; }
    // The non-const overload lets the parser append devices in place, since there is no setter for
    // the whole list.
    TDeviceList &DeviceList() { return FDeviceList; }

    void SetBedName(const QString &aValue) { FBedName = aValue; }
    void SetBedID(const QString &aValue) { FBedId = aValue; }

private:
    QString FBedId;
    QString FBedName;
    TDeviceList FDeviceList;
};

// Live values of one device of a bed.
class TStompDeviceRealTime : public TStompMessage {
public:
    // The device fields go straight into FDeviceInfo. Bed, patient, time and values are set
    // afterwards through the setters.
    TStompDeviceRealTime(QString aDeviceID, QString aDeviceName, qint32 aDeviceStatus, QString aPump_Nr,
                         bool aIsGateway);

    const QString &BedID() const { return FBedId; }
    const QString &BedName() const { return FBedName; }
    const QString &Time() const { return FTime; }
    // Read-only: the device info is fixed at construction and no setter replaces it.
    const TDeviceInfo &DeviceInfo() const { return FDeviceInfo; }
    const QString &PatientID() const { return FPatientID; }
    const QString &PatientFirstName() const { return FPatientFirstName; }
    const QString &PatientLastName() const { return FPatientLastName; }
    const QString &PatientNotes() const { return FPatientNotes; }
    const QString &MonitorLastStatus() const { return FMonitorLastStatus; }
    const TParameterValues &ParameterValues() const { return FParameterValues; }
    // Parameter values have no setter and are filled through this non-const overload. Parameter
    // devices can also be replaced whole through SetParameterDevices.
    TParameterValues &ParameterValues() { return FParameterValues; }
    const TParameterDevices &ParameterDevices() const { return FParameterDevices; }
    TParameterDevices &ParameterDevices() { return FParameterDevices; }

    void SetBedID(const QString &aValue) { FBedId = aValue; }
    void SetBedName(const QString &aValue) { FBedName = aValue; }
    void SetTime(const QString &aValue) { FTime = aValue; }
    void SetPatientID(const QString &aValue) { FPatientID = aValue; }
    void SetPatientFirstName(const QString &aValue) { FPatientFirstName = aValue; }
    void SetPatientLastName(const QString &aValue) { FPatientLastName = aValue; }
    void SetPatientNotes(const QString &aValue) { FPatientNotes = aValue; }
    void SetMonitorLastStatus(const QString &aValue) { FMonitorLastStatus = aValue; }
    // The record takes the groups over.
    void SetParameterDevices(TParameterDevices aValue) { FParameterDevices = std::move(aValue); }

private:
    QString FBedId;
    QString FBedName;
    TDeviceInfo FDeviceInfo;
    QString FTime;
    QString FPatientID;
    QString FPatientFirstName;
    QString FPatientLastName;
    QString FPatientNotes;
    QString FMonitorLastStatus;
    TParameterValues FParameterValues;
    // Replaced by SetParameterDevices, which moves its argument in.
    TParameterDevices FParameterDevices;
};

// Base of the alarm records: which alarm, and which pagers it is meant for.
class TStompAlarmMessage : public TStompMessage {
public:
    // Takes GUID, pin list and id in that order; the status starts at asNormal.
    TStompAlarmMessage(QString aAlarmGUID, QString aPinList, QString aAlarmId);

    const QString &AlarmGUID() const { return FAlarmGUID; }
    const QString &AlarmId() const { return FAlarmId; }
    const QString &PinList() const { return FPinList; }
    // asNormal until SetStatus is called or a derived constructor sets FStatus.
    TAlarmStatus Status() const { return FStatus; }

    void SetAlarmGUID(const QString &aValue) { FAlarmGUID = aValue; }
    void SetAlarmId(const QString &aValue) { FAlarmId = aValue; }
    void SetStatus(TAlarmStatus aValue) { FStatus = aValue; }

    // True for an empty pager list (meant for everyone) or when aPin is one
    // of its ","-separated elements.
    bool Contains(const QString &aPin) const;

protected:
    // Kept exactly as received. Contains treats the empty list as addressed to every pin.
    QString FPinList;
    QString FAlarmGUID;
    // Protected together with the other fields so that derived constructors can assign them
    // directly.
    TAlarmStatus FStatus = asNormal;
    QString FAlarmId;
};

// A new alarm for a bed; the take-in-charge and help-me fields are filled by
// the tile that keeps it.
class TStompNotificationAlarmMessage : public TStompAlarmMessage {
public:
    // A system alarm (bed number beginning with "SYS") is identified by its
    // bed number rather than by aAlarmId.
    TStompNotificationAlarmMessage(QString aAlarmGUID, QString aPinList, QString aBedNumber, QString aAlarmDescription,
                                   QString aAlarmId);

    // After a system alarm's constructor this equals AlarmId(), because both are taken from the
    // same bed number.
    const QString &BedNumber() const { return FBedNumber; }
    const QString &TimeStart() const { return FTimeStart; }
    const QString &ParameterName() const { return FParameterName; }
    const QString &ParameterValue() const { return FParameterValue; }
    qint32 ParameterColor() const { return FParameterColor; }
    const QString &Description() const { return FDescription; }
    TAlarmSeverity Severity() const { return FSeverity; }
    bool TakeCharge() const { return FTakeCharge; }
    const QString &TakeInChargeUser() const { return FTakeInChargeUser; }
    const QString &TakeInChargePin() const { return FTakeInChargePin; }
    const QString &TakeInChargeTime() const { return FTakeInChargeTime; }
    const QString &Action() const { return FAction; }
    const QString &Ward() const { return FWard; }
    const QString &UserCharge() const { return FUserCharge; }
    const QString &TypePriority() const { return FTypePriority; }
    bool HelpMe() const { return FHelpMe; }
    const QString &HelpMeUser() const { return FHelpMeUser; }
    const QString &HelpMePin() const { return FHelpMePin; }
    const QString &HelpMeTime() const { return FHelpMeTime; }
    // Unlike the other times, which are kept as strings, this is a QDateTime. It stays invalid
    // until SetTimeAlarmReceived is called.
    const QDateTime &TimeAlarmReceived() const { return FTimeAlarmReceived; }
    const QString &ImageAlarm() const { return FImageAlarm; }
    // The destination the notification came on, for the alarm journal.
    const QString &Destination() const { return FDestination; }

    void SetBedNumber(const QString &aValue) { FBedNumber = aValue; }
    void SetTimeStart(const QString &aValue) { FTimeStart = aValue; }
    void SetParameterName(const QString &aValue) { FParameterName = aValue; }
    void SetParameterValue(const QString &aValue) { FParameterValue = aValue; }
    void SetParameterColor(qint32 aValue) { FParameterColor = aValue; }
    void SetDescription(const QString &aValue) { FDescription = aValue; }
    void SetSeverity(TAlarmSeverity aValue) { FSeverity = aValue; }
    // The take-in-charge fields start empty and false, and are filled later by whoever keeps the
    // alarm.
    void SetTakeCharge(bool aValue) { FTakeCharge = aValue; }
    void SetTakeInChargeUser(const QString &aValue) { FTakeInChargeUser = aValue; }
    void SetTakeInChargePin(const QString &aValue) { FTakeInChargePin = aValue; }
    void SetTakeInChargeTime(const QString &aValue) { FTakeInChargeTime = aValue; }
    void SetAction(const QString &aValue) { FAction = aValue; }
    void SetWard(const QString &aValue) { FWard = aValue; }
    void SetUserCharge(const QString &aValue) { FUserCharge = aValue; }
    void SetTypePriority(const QString &aValue) { FTypePriority = aValue; }
    // The Help-Me fields start empty and false, and are filled the same way as the take-in-charge
    // ones.
    void SetHelpMe(bool aValue) { FHelpMe = aValue; }
    void SetHelpMeUser(const QString &aValue) { FHelpMeUser = aValue; }
    void SetHelpMePin(const QString &aValue) { FHelpMePin = aValue; }
    void SetHelpMeTime(const QString &aValue) { FHelpMeTime = aValue; }
    void SetTimeAlarmReceived(const QDateTime &aValue) { FTimeAlarmReceived = aValue; }
    void SetImageAlarm(const QString &aValue) { FImageAlarm = aValue; }
    void SetDestination(const QString &aValue) { FDestination = aValue; }

private:
    QString FBedNumber;
    QString FTimeStart;
    QString FParameterName;
    QString FParameterValue;
    // 0 until SetParameterColor is called.
    qint32 FParameterColor = 0;
    QString FDescription;
    // A new notification is treated as asHigh severity until SetSeverity says otherwise.
    TAlarmSeverity FSeverity = asHigh;
    bool FTakeCharge = false;
    QString FTakeInChargeUser;
    QString FTakeInChargePin;
    QString FTakeInChargeTime;
    QString FAction;
    QString FWard;
    QString FUserCharge;
    QString FTypePriority;
    bool FHelpMe = false;
    QString FHelpMeUser;
    QString FHelpMePin;
    QString FHelpMeTime;
    QDateTime FTimeAlarmReceived;
    QString FImageAlarm;
    QString FDestination;
};

// A status change of an existing alarm; the new status is in Status().
class TStompStatusAlarmMessage : public TStompAlarmMessage {
public:
    // Only a constructor: the status is passed in and stored in the inherited FStatus.
    TStompStatusAlarmMessage(QString aAlarmGUID, QString aPinList, QString aAlarmId, TAlarmStatus aStatus);
};

// Someone took an alarm in charge.
class TStompTakeInChargeAlarm : public TStompAlarmMessage {
public:
    using TStompAlarmMessage::TStompAlarmMessage;

    // Built with the inherited constructor from GUID, pin list and id. Who took the alarm in
    // charge, when, and with which PIN are all set afterwards.
    const QString &PINTakeInCharge() const { return FPINTakeInCharge; }
    const QString &TimeTakeInCharge() const { return FTimeTakeInCharge; }
    const QString &UserTakeInCharge() const { return FUserTakeInCharge; }
    void SetPINTakeInCharge(const QString &aValue) { FPINTakeInCharge = aValue; }
    void SetTimeTakeInCharge(const QString &aValue) { FTimeTakeInCharge = aValue; }
    void SetUserTakeInCharge(const QString &aValue) { FUserTakeInCharge = aValue; }

private:
    QString FPINTakeInCharge;
    QString FTimeTakeInCharge;
    QString FUserTakeInCharge;
};

// An infusion pump that is about to run empty; the remaining time is kept as
// received and checked only when shown.
class TStompPump : public TStompMessage {
public:
    // Built empty; every field, the remaining time included, is filled through the setters.
    TStompPump() = default;

    const QString &Bed_id() const { return FBed_id; }
    const QString &Bed_Name() const { return FBed_Name; }
    const QString &Pump_Number() const { return FPump_Number; }
    const QString &Drug_Name() const { return FDrug_Name; }
    // The raw text as received and never checked here. Time() and TimeWithoutHours() give the
    // checked form.
    const QString &Remaining_Hours() const { return FRemaining_Hours; }
    const QString &Remaining_Minutes() const { return FRemaining_Minutes; }
    const QString &Remaining_Seconds() const { return FRemaining_Seconds; }

    void SetBed_id(const QString &aValue) { FBed_id = aValue; }
    void SetBed_Name(const QString &aValue) { FBed_Name = aValue; }
    void SetPump_Number(const QString &aValue) { FPump_Number = aValue; }
    void SetDrug_Name(const QString &aValue) { FDrug_Name = aValue; }
    void SetRemaining_Hours(const QString &aValue) { FRemaining_Hours = aValue; }
    void SetRemaining_Minutes(const QString &aValue) { FRemaining_Minutes = aValue; }
    void SetRemaining_Seconds(const QString &aValue) { FRemaining_Seconds = aValue; }

    // "h:m:s" as received; unreadable hours show as 24:00:00, unreadable
    // minutes as h:59:00 (both logged as "Pump Message Error").
    QString Time() const;
    // The same without the hours: "m:s".
    QString TimeWithoutHours() const;

private:
    // A working copy of the three parts, so the substitutions made by CheckedRemaining never touch
    // the stored fields.
    struct TRemaining {
        QString Hours, Minutes, Seconds;
    };
    // Shared by Time and TimeWithoutHours, so both apply the same fallback and logging.
    TRemaining CheckedRemaining() const;

    QString FDrug_Name;
    QString FBed_id;
    QString FRemaining_Minutes;
    QString FRemaining_Hours;
    QString FRemaining_Seconds;
    QString FBed_Name;
    QString FPump_Number;
};

// The server's station configuration (pumps list settings).
class TStompConfigurationMessage : public TStompMessage {
public:
    // Starts with the pumps list off and every count at zero until the setters are called.
    TStompConfigurationMessage() = default;

    bool ShowPumpsList() const { return FShowPumpsList; }
    qint32 ShowPumpsListRefreshTime() const { return FShowPumpsListRefreshTime; }
    qint32 PumpPerPageNumber() const { return FPumpPerPageNumber; }
    qint32 PumpPageFreezedSec() const { return FPumpPageFreezedSec; }

    void SetShowPumpsList(bool aValue) { FShowPumpsList = aValue; }
    void SetShowPumpsListRefreshTime(qint32 aValue) { FShowPumpsListRefreshTime = aValue; }
    void SetPumpPerPageNumber(qint32 aValue) { FPumpPerPageNumber = aValue; }
    void SetPumpPageFreezedSec(qint32 aValue) { FPumpPageFreezedSec = aValue; }

private:
    // Member order differs from the getter order; only the values matter, since nothing depends on
    // initialisation order here.
    bool FShowPumpsList = false;
    qint32 FPumpPerPageNumber = 0;
    qint32 FShowPumpsListRefreshTime = 0;
    qint32 FPumpPageFreezedSec = 0;
};
