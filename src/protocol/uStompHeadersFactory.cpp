#include "protocol/uStompHeadersFactory.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

StompHeadersPtr Headers(std::initializer_list<std::pair<const char *, QString>> aEntries)
{
    StompHeadersPtr headers = StompUtils::NewHeaders();
    for (const auto &[key, value] : aEntries)
        headers->Add(QString::fromLatin1(key), value);
    return headers;
}

} // namespace

StompHeadersPtr TStompHeadersFactory::NewInstallationHeaders(const QString &aId,
                                                             const QString &aMac)
{
    return Headers({{"ip", aId}, {"mac", aMac}});
}

StompHeadersPtr TStompHeadersFactory::NewDepartmentHeaders(const QString &aId,
                                                           const QString &aMac,
                                                           const QString &aDepartment)
{
    return Headers({{"ip", aId}, {"mac", aMac}, {"dep", aDepartment}});
}

StompHeadersPtr TStompHeadersFactory::HLVVersionToSend(const QString &aVersion,
                                                       const QString &aDeviceName,
                                                       const QString &aOSVersion,
                                                       const QString &aPin)
{
    return Headers({{"vers", aVersion},
                    {"pager", aPin},
                    {"apk", QStringLiteral("1.0")},
                    {"Model", aOSVersion},
                    {"Brand", QStringLiteral("win")},
                    {"Device", aDeviceName}});
}

StompHeadersPtr TStompHeadersFactory::NewEchoHeaders(const QString &aPin, const QString &aGuid)
{
    return NewEchoHeaders(aPin, aGuid, QDateTime::currentDateTime());
}

StompHeadersPtr TStompHeadersFactory::NewEchoHeaders(const QString &aPin, const QString &aGuid,
                                                     const QDateTime &aNow)
{
    return Headers({{"datereceive", RequestTimeStamp(aNow)},
                    {"guid", aGuid},
                    {"pager", aPin},
                    {"sec", QStringLiteral("5")},
                    {"bat", QStringLiteral("90")},
                    {"opz", QString()}});
}

StompHeadersPtr TStompHeadersFactory::NewBedListRequest(const QString &aDepartment,
                                                        bool aBedListFromConfiguration,
                                                        const TBedListFilter &aFilter)
{
    StompHeadersPtr headers = StompUtils::NewHeaders();
    if (aFilter.CVMobileActive) {
        headers->Add(QStringLiteral("bed"), QStringLiteral("5"));
        headers->Add(QStringLiteral("filter"), aFilter.FilterDepartment);
    } else {
        headers->Add(QStringLiteral("bed"),
                     aBedListFromConfiguration ? QStringLiteral("6") : QStringLiteral("1"));
    }
    headers->Add(QStringLiteral("dep"), aDepartment);
    headers->Add(QStringLiteral("showAllBed"), QStringLiteral("1"));
    return headers;
}

StompHeadersPtr TStompHeadersFactory::NewAlarmListRequest(const QString &aDepartment,
                                                          const QString &aPager)
{
    return Headers({{"al", QStringLiteral("3")},
                    {"dep", aDepartment},
                    {"pager", aPager},
                    {"showAllAl", QStringLiteral("1")}});
}

StompHeadersPtr TStompHeadersFactory::NewPagerListRequest(const QString &aGuid,
                                                          const QString &aPager)
{
    return Headers({{"up", QStringLiteral("1")}, {"guid", aGuid}, {"pager", aPager}});
}

StompHeadersPtr TStompHeadersFactory::NewPumpsListRequest(const QString &aDepartment,
                                                          const QString &aPager)
{
    return Headers({{"ch", QStringLiteral("103")}, {"dep", aDepartment}, {"pager", aPager}});
}

StompHeadersPtr TStompHeadersFactory::TakeInChargeAlarmRequest(const QString &aAlarmGuid,
                                                               const QString &aPager)
{
    return Headers({{"ch", QStringLiteral("1")}, {"guid", aAlarmGuid}, {"pager", aPager}});
}

StompHeadersPtr TStompHeadersFactory::CodeBlueRequest(const QString &aBed, const QString &aPager)
{
    return Headers({{"hl", QStringLiteral("2")}, {"pager", aPager}, {"bedid", aBed}});
}

StompHeadersPtr TStompHeadersFactory::HelpMeRequest(const QString &aGuid, const QString &aPager)
{
    return Headers({{"guid", aGuid}, {"hl", QStringLiteral("1")}, {"pager", aPager}});
}

StompHeadersPtr TStompHeadersFactory::TakeInChargeHelpMeRequest(const QString &aGuid,
                                                                const QString &aPager)
{
    return Headers({{"guid", aGuid}, {"chhl", QStringLiteral("1")}, {"pager", aPager}});
}

StompHeadersPtr TStompHeadersFactory::PatientInfoRequest(
    const QString &aBedName, const QString &aPager, const QString &aPatientFirstName,
    const QString &aPatientLastName, const QString &aPatientID, const QString &aPatientNotes,
    const QString &aPatientExistsErrMsg)
{
    return Headers({{"ch", QStringLiteral("11")},
                    {"pager", aPager},
                    {"bedname", aBedName},
                    {"patientname", aPatientFirstName},
                    {"patientsurname", aPatientLastName},
                    {"patientid", aPatientID},
                    {"patientnotes", aPatientNotes},
                    {"patientmsgex", aPatientExistsErrMsg},
                    {"patientapplastupd", QStringLiteral("hlv")}});
}

StompHeadersPtr TStompHeadersFactory::NewDeviceListRequest(const QString &aBedId,
                                                           const QString &aPin)
{
    return Headers({{"bed", QStringLiteral("2")},
                    {"bedId", aBedId},
                    {"showAllDev", QStringLiteral("1")},
                    {"pager", aPin}});
}

StompHeadersPtr TStompHeadersFactory::NewDeviceRealtime(const QString &aBedId,
                                                        const QString &aDevId,
                                                        const QString &aPin,
                                                        const QString &aPumpNr)
{
    return Headers({{"dev", QStringLiteral("1")},
                    {"bedId", aBedId},
                    {"devId", aDevId},
                    {"pager", aPin},
                    {"pumpNr", aPumpNr}});
}

// Spelled by hand: every alarm's receipt carries one, and the locale's
// formatter costs more than the rest of the receipt.
QString TStompHeadersFactory::RequestTimeStamp(const QDateTime &aTime)
{
    const QDate date = aTime.date();
    if (!aTime.isValid() || date.year() < 1000 || date.year() > 9999)
        return aTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QTime time = aTime.time();
    char text[32];
    const int size = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", date.year(), date.month(),
                                   date.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, size);
}
