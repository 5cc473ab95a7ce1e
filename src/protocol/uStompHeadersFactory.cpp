#include "protocol/uStompHeadersFactory.h"

#include <initializer_list>
#include <utility>

namespace {

StompHeadersPtr Headers(std::initializer_list<std::pair<QString, QString>> aEntries)
{
    StompHeadersPtr headers = StompUtils::NewHeaders();
    for (const auto &[key, value] : aEntries)
        headers->Add(key, value);
    return headers;
}

// aValue's last aDigits decimal digits at aAt.
void PutDigits(QChar *aAt, int aValue, int aDigits)
{
    for (int i = aDigits - 1; i >= 0; --i, aValue /= 10)
        aAt[i] = QChar(u'0' + aValue % 10);
}

} // namespace

StompHeadersPtr TStompHeadersFactory::NewInstallationHeaders(const QString &aId,
                                                             const QString &aMac)
{
    return Headers({{QStringLiteral("ip"), aId}, {QStringLiteral("mac"), aMac}});
}

StompHeadersPtr TStompHeadersFactory::NewDepartmentHeaders(const QString &aId,
                                                           const QString &aMac,
                                                           const QString &aDepartment)
{
    return Headers({{QStringLiteral("ip"), aId}, {QStringLiteral("mac"), aMac}, {QStringLiteral("dep"), aDepartment}});
}

StompHeadersPtr TStompHeadersFactory::HLVVersionToSend(const QString &aVersion,
                                                       const QString &aDeviceName,
                                                       const QString &aOSVersion,
                                                       const QString &aPin)
{
    return Headers({{QStringLiteral("vers"), aVersion},
                    {QStringLiteral("pager"), aPin},
                    {QStringLiteral("apk"), QStringLiteral("1.0")},
                    {QStringLiteral("Model"), aOSVersion},
                    {QStringLiteral("Brand"), QStringLiteral("win")},
                    {QStringLiteral("Device"), aDeviceName}});
}

StompHeadersPtr TStompHeadersFactory::NewEchoHeaders(const QString &aPin, const QString &aGuid)
{
    return NewEchoHeaders(aPin, aGuid, QDateTime::currentDateTime());
}

StompHeadersPtr TStompHeadersFactory::NewEchoHeaders(const QString &aPin, const QString &aGuid,
                                                     const QDateTime &aNow)
{
    return Headers({{QStringLiteral("datereceive"), RequestTimeStamp(aNow)},
                    {QStringLiteral("guid"), aGuid},
                    {QStringLiteral("pager"), aPin},
                    {QStringLiteral("sec"), QStringLiteral("5")},
                    {QStringLiteral("bat"), QStringLiteral("90")},
                    {QStringLiteral("opz"), QString()}});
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
    return Headers({{QStringLiteral("al"), QStringLiteral("3")},
                    {QStringLiteral("dep"), aDepartment},
                    {QStringLiteral("pager"), aPager},
                    {QStringLiteral("showAllAl"), QStringLiteral("1")}});
}

StompHeadersPtr TStompHeadersFactory::NewPagerListRequest(const QString &aGuid,
                                                          const QString &aPager)
{
    return Headers({{QStringLiteral("up"), QStringLiteral("1")}, {QStringLiteral("guid"), aGuid}, {QStringLiteral("pager"), aPager}});
}

StompHeadersPtr TStompHeadersFactory::NewPumpsListRequest(const QString &aDepartment,
                                                          const QString &aPager)
{
    return Headers({{QStringLiteral("ch"), QStringLiteral("103")}, {QStringLiteral("dep"), aDepartment}, {QStringLiteral("pager"), aPager}});
}

StompHeadersPtr TStompHeadersFactory::TakeInChargeAlarmRequest(const QString &aAlarmGuid,
                                                               const QString &aPager)
{
    return Headers({{QStringLiteral("ch"), QStringLiteral("1")}, {QStringLiteral("guid"), aAlarmGuid}, {QStringLiteral("pager"), aPager}});
}

StompHeadersPtr TStompHeadersFactory::CodeBlueRequest(const QString &aBed, const QString &aPager)
{
    return Headers({{QStringLiteral("hl"), QStringLiteral("2")}, {QStringLiteral("pager"), aPager}, {QStringLiteral("bedid"), aBed}});
}

StompHeadersPtr TStompHeadersFactory::HelpMeRequest(const QString &aGuid, const QString &aPager)
{
    return Headers({{QStringLiteral("guid"), aGuid}, {QStringLiteral("hl"), QStringLiteral("1")}, {QStringLiteral("pager"), aPager}});
}

StompHeadersPtr TStompHeadersFactory::TakeInChargeHelpMeRequest(const QString &aGuid,
                                                                const QString &aPager)
{
    return Headers({{QStringLiteral("guid"), aGuid}, {QStringLiteral("chhl"), QStringLiteral("1")}, {QStringLiteral("pager"), aPager}});
}

StompHeadersPtr TStompHeadersFactory::PatientInfoRequest(
    const QString &aBedName, const QString &aPager, const QString &aPatientFirstName,
    const QString &aPatientLastName, const QString &aPatientID, const QString &aPatientNotes,
    const QString &aPatientExistsErrMsg)
{
    return Headers({{QStringLiteral("ch"), QStringLiteral("11")},
                    {QStringLiteral("pager"), aPager},
                    {QStringLiteral("bedname"), aBedName},
                    {QStringLiteral("patientname"), aPatientFirstName},
                    {QStringLiteral("patientsurname"), aPatientLastName},
                    {QStringLiteral("patientid"), aPatientID},
                    {QStringLiteral("patientnotes"), aPatientNotes},
                    {QStringLiteral("patientmsgex"), aPatientExistsErrMsg},
                    {QStringLiteral("patientapplastupd"), QStringLiteral("hlv")}});
}

StompHeadersPtr TStompHeadersFactory::NewDeviceListRequest(const QString &aBedId,
                                                           const QString &aPin)
{
    return Headers({{QStringLiteral("bed"), QStringLiteral("2")},
                    {QStringLiteral("bedId"), aBedId},
                    {QStringLiteral("showAllDev"), QStringLiteral("1")},
                    {QStringLiteral("pager"), aPin}});
}

StompHeadersPtr TStompHeadersFactory::NewDeviceRealtime(const QString &aBedId,
                                                        const QString &aDevId,
                                                        const QString &aPin,
                                                        const QString &aPumpNr)
{
    return Headers({{QStringLiteral("dev"), QStringLiteral("1")},
                    {QStringLiteral("bedId"), aBedId},
                    {QStringLiteral("devId"), aDevId},
                    {QStringLiteral("pager"), aPin},
                    {QStringLiteral("pumpNr"), aPumpNr}});
}

// Spelled by hand: every alarm's receipt carries one, and the locale's
// formatter costs more than the rest of the receipt.
QString TStompHeadersFactory::RequestTimeStamp(const QDateTime &aTime)
{
    const QDate date = aTime.date();
    if (!aTime.isValid() || date.year() < 1000 || date.year() > 9999)
        return aTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QTime time = aTime.time();
    QString text = QStringLiteral("0000/00/00 00:00:00");
    QChar *at = text.data();
    PutDigits(at, date.year(), 4);
    PutDigits(at + 5, date.month(), 2);
    PutDigits(at + 8, date.day(), 2);
    PutDigits(at + 11, time.hour(), 2);
    PutDigits(at + 14, time.minute(), 2);
    PutDigits(at + 17, time.second(), 2);
    return text;
}
