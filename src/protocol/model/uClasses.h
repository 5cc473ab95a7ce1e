#pragma once
// Device and parameter records of a bed: filled by the message parser,
// carried by the received-message records, shown by the bed tiles.
// Lists hold their elements by value: destroying a list destroys its
// elements, copying it copies them.

#include <QString>
#include <QtGlobal>

#include <vector>

// One device attached to a bed.
class TDeviceInfo {
public:
    TDeviceInfo() = default;
    TDeviceInfo(QString aId, QString aName, qint32 aStatus, QString aPumpNumber, bool aIsGateway);

    const QString &Id() const { return FID; }
    const QString &Name() const { return FName; }
    // 100 connected, 200/300 warning, 400 waiting, anything else error.
    qint32 Status() const { return FStatus; }
    bool IsGateway() const { return FIsGateway; }
    const QString &Pump_Number() const { return FPump_Number; }

    void SetId(const QString &aValue) { FID = aValue; }
    void SetName(const QString &aValue) { FName = aValue; }
    void SetStatus(qint32 aValue) { FStatus = aValue; }
    void SetIsGateway(bool aValue) { FIsGateway = aValue; }
    void SetPump_Number(const QString &aValue) { FPump_Number = aValue; }

    // "<id> <name> <status>"
    QString MessageString() const;

    friend bool operator==(const TDeviceInfo &, const TDeviceInfo &) = default;

private:
    QString FID;
    QString FName;
    qint32 FStatus = 0;
    bool FIsGateway = false;
    QString FPump_Number;
};

// Devices of one bed, in the order received.
using TDeviceList = std::vector<TDeviceInfo>;

// One live parameter of a device.
class TParameterValue {
public:
    TParameterValue() = default;
    TParameterValue(QString aName, QString aValue);

    const QString &Name() const { return FName; }
    const QString &Value() const { return FValue; }
    void SetName(const QString &aValue) { FName = aValue; }
    void SetValue(const QString &aValue) { FValue = aValue; }

    // "<name> <value>"
    QString MessageString() const;

    friend bool operator==(const TParameterValue &, const TParameterValue &) = default;

private:
    QString FName;
    QString FValue;
};

using TParameterValues = std::vector<TParameterValue>;

// One parameter of a device in the parameter tree.
class TParameterData {
public:
    TParameterData() = default;
    TParameterData(QString aId, QString aValue, QString aType);

    const QString &Id() const { return FID; } // parameter name
    const QString &Value() const { return FValue; }
    const QString &Type() const { return FType; } // unit of measure
    void SetId(const QString &aValue) { FID = aValue; }
    void SetValue(const QString &aValue) { FValue = aValue; }
    void SetType(const QString &aValue) { FType = aValue; }

    friend bool operator==(const TParameterData &, const TParameterData &) = default;

private:
    QString FID;
    QString FType;
    QString FValue;
};

// One group (device) of the parameter tree with its parameters.
class TParameterDevice {
public:
    TParameterDevice() = default;
    explicit TParameterDevice(QString aName);

    const QString &Name() const { return FName; }
    void SetName(const QString &aValue) { FName = aValue; }
    const std::vector<TParameterData> &Parameters() const { return FParameters; }
    std::vector<TParameterData> &Parameters() { return FParameters; }

    friend bool operator==(const TParameterDevice &, const TParameterDevice &) = default;

private:
    QString FName;
    std::vector<TParameterData> FParameters;
};

// Groups in the order of their first appearance.
using TParameterDevices = std::vector<TParameterDevice>;

// Appends aParameter to the group named exactly aGroupName (case-sensitive),
// creating that group at the end when there is none yet.
void AddParameterToGroup(TParameterDevices &aGroups, const QString &aGroupName, TParameterData aParameter);
