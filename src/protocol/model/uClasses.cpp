/*
 * Builds the device and parameter records and their message texts, and files parameters into named
 * groups of the parameter tree.
 */
#include "protocol/model/uClasses.h"

#include <algorithm>
#include <utility>

TDeviceInfo::TDeviceInfo(QString aId, QString aName, qint32 aStatus, QString aPumpNumber, bool aIsGateway)
    : FID(std::move(aId)), FName(std::move(aName)), FStatus(aStatus), FIsGateway(aIsGateway),
      FPump_Number(std::move(aPumpNumber))
{
}

QString TDeviceInfo::MessageString() const
{
    return FID + QLatin1Char(' ') + FName + QLatin1Char(' ') + QString::number(FStatus);
}

TParameterValue::TParameterValue(QString aName, QString aValue) : FName(std::move(aName)), FValue(std::move(aValue)) {}

QString TParameterValue::MessageString() const
{
    return FName + QLatin1Char(' ') + FValue;
}

TParameterData::TParameterData(QString aId, QString aValue, QString aType)
    : FID(std::move(aId)), FType(std::move(aType)), FValue(std::move(aValue))
{
}

TParameterDevice::TParameterDevice(QString aName) : FName(std::move(aName)) {}

void AddParameterToGroup(TParameterDevices &aGroups, const QString &aGroupName, TParameterData aParameter)
{
    // A linear search by exact name, so each added parameter costs up to one comparison per
    // existing group. The first group with that name is used.
    auto group =
        std::find_if(aGroups.begin(), aGroups.end(), [&](const TParameterDevice &g) { return g.Name() == aGroupName; });
    if (group == aGroups.end())
        group = aGroups.insert(aGroups.end(), TParameterDevice(aGroupName));
    group->Parameters().push_back(std::move(aParameter));
}
