/*
 * Builds the header list for each request the station sends, and returns each as a fresh
 * StompHeadersPtr. Most functions pass a braced list of key/value pairs to the local Headers
 * helper, which adds them in the written order, so the call site fixes the order.
 * NewBedListRequest adds its entries directly because its keys depend on the filter. Echo headers
 * get their time stamp from RequestTimeStamp, which writes digits into a fixed template instead of
 * calling a date formatter. No function keeps state, so they can be called in any order.
 */
#include "protocol/uStompHeadersFactory.h"

#include <initializer_list>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Adds the pairs one by one in initializer-list order. No call in this file repeats a key, so what
// Add does with a duplicate never comes into play here.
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
    // Fills the slots from right to left, taking the lowest digit each step. Digits above aDigits
    // are dropped and missing ones become '0': for example, 7 with 2 digits gives "07", and 2024
    // with 2 digits gives "24". The caller must supply aDigits writable characters at aAt.
    for (int i = aDigits - 1; i >= 0; --i, aValue /= 10)
        aAt[i] = QChar(u'0' + aValue % 10);
}

} // namespace

// Two entries, ip then mac. The registration step number travels under the key "ip".
StompHeadersPtr TStompHeadersFactory::NewInstallationHeaders(const QString &aId, const QString &aMac)
{
    return Headers({{u"ip"_s, aId}, {u"mac"_s, aMac}});
}

// The installation entries plus the chosen department under "dep", always in that order.
StompHeadersPtr TStompHeadersFactory::NewDepartmentHeaders(const QString &aId, const QString &aMac,
                                                           const QString &aDepartment)
{
    return Headers({{u"ip"_s, aId}, {u"mac"_s, aMac}, {u"dep"_s, aDepartment}});
}

// The apk and Brand values are fixed strings. The OS version goes out under the key "Model", and
// the device name goes out under "Device".
StompHeadersPtr TStompHeadersFactory::HLVVersionToSend(const QString &aVersion, const QString &aDeviceName,
                                                       const QString &aOSVersion, const QString &aPin)
{
    return Headers({{u"vers"_s, aVersion},
                    {u"pager"_s, aPin},
                    {u"apk"_s, QStringLiteral("1.0")},
                    {u"Model"_s, aOSVersion},
                    {u"Brand"_s, QStringLiteral("win")},
                    {u"Device"_s, aDeviceName}});
}

// Delegates with the current local time. A caller that needs a fixed stamp can call the
// three-argument overload directly.
StompHeadersPtr TStompHeadersFactory::NewEchoHeaders(const QString &aPin, const QString &aGuid)
{
    return NewEchoHeaders(aPin, aGuid, QDateTime::currentDateTime());
}

StompHeadersPtr TStompHeadersFactory::NewEchoHeaders(const QString &aPin, const QString &aGuid, const QDateTime &aNow)
{
    // Only the stamp depends on time. The sec and bat values are fixed strings, and opz is given a
    // null QString, so the header type decides how that value goes out.
    return Headers({{u"datereceive"_s, RequestTimeStamp(aNow)},
                    {u"guid"_s, aGuid},
                    {u"pager"_s, aPin},
                    {u"sec"_s, QStringLiteral("5")},
                    {u"bat"_s, QStringLiteral("90")},
                    {u"opz"_s, QString()}});
}

// An active mobile filter takes priority, and aBedListFromConfiguration is then ignored. Example:
// with CVMobileActive true the entries are bed=5, filter=FilterDepartment, dep, showAllBed=1 (four
// in all). Otherwise they are bed=6 or bed=1, then dep and showAllBed=1 (three in all).
StompHeadersPtr TStompHeadersFactory::NewBedListRequest(const QString &aDepartment, bool aBedListFromConfiguration,
                                                        const TBedListFilter &aFilter)
{
    StompHeadersPtr headers = StompUtils::NewHeaders();
    if (aFilter.CVMobileActive) {
        headers->Add(QStringLiteral("bed"), QStringLiteral("5"));
        headers->Add(QStringLiteral("filter"), aFilter.FilterDepartment);
    } else {
        headers->Add(QStringLiteral("bed"), aBedListFromConfiguration ? QStringLiteral("6") : QStringLiteral("1"));
    }
    headers->Add(QStringLiteral("dep"), aDepartment);
    headers->Add(QStringLiteral("showAllBed"), QStringLiteral("1"));
    return headers;
}

// Alarm list of one department for this pager, with showAllAl fixed at "1".
StompHeadersPtr TStompHeadersFactory::NewAlarmListRequest(const QString &aDepartment, const QString &aPager)
{
    return Headers({{u"al"_s, QStringLiteral("3")},
                    {u"dep"_s, aDepartment},
                    {u"pager"_s, aPager},
                    {u"showAllAl"_s, QStringLiteral("1")}});
}

StompHeadersPtr TStompHeadersFactory::NewPagerListRequest(const QString &aGuid, const QString &aPager)
{
    return Headers({{u"up"_s, QStringLiteral("1")}, {u"guid"_s, aGuid}, {u"pager"_s, aPager}});
}

StompHeadersPtr TStompHeadersFactory::NewPumpsListRequest(const QString &aDepartment, const QString &aPager)
{
    return Headers({{u"ch"_s, QStringLiteral("103")}, {u"dep"_s, aDepartment}, {u"pager"_s, aPager}});
}

// An alarm is taken in charge with ch=1. A Help-Me uses the separate "chhl" key instead (see
// TakeInChargeHelpMeRequest).
StompHeadersPtr TStompHeadersFactory::TakeInChargeAlarmRequest(const QString &aAlarmGuid, const QString &aPager)
{
    return Headers({{u"ch"_s, QStringLiteral("1")}, {u"guid"_s, aAlarmGuid}, {u"pager"_s, aPager}});
}

// Code Blue and Help-Me share the "hl" key and differ only by its value: 2 here and 1 in
// HelpMeRequest. Code Blue names the bed under "bedid", while Help-Me sends a guid.
StompHeadersPtr TStompHeadersFactory::CodeBlueRequest(const QString &aBed, const QString &aPager)
{
    return Headers({{u"hl"_s, QStringLiteral("2")}, {u"pager"_s, aPager}, {u"bedid"_s, aBed}});
}

StompHeadersPtr TStompHeadersFactory::HelpMeRequest(const QString &aGuid, const QString &aPager)
{
    return Headers({{u"guid"_s, aGuid}, {u"hl"_s, QStringLiteral("1")}, {u"pager"_s, aPager}});
}

StompHeadersPtr TStompHeadersFactory::TakeInChargeHelpMeRequest(const QString &aGuid, const QString &aPager)
{
    return Headers({{u"guid"_s, aGuid}, {u"chhl"_s, QStringLiteral("1")}, {u"pager"_s, aPager}});
}

// The parameters arrive with the bed name first, but the pager is added first. Every patient field
// is added even when it is empty, and patientapplastupd is always "hlv".
StompHeadersPtr TStompHeadersFactory::PatientInfoRequest(const QString &aBedName, const QString &aPager,
                                                         const QString &aPatientFirstName,
                                                         const QString &aPatientLastName, const QString &aPatientID,
                                                         const QString &aPatientNotes,
                                                         const QString &aPatientExistsErrMsg)
{
    return Headers({{u"ch"_s, QStringLiteral("11")},
                    {u"pager"_s, aPager},
                    {u"bedname"_s, aBedName},
                    {u"patientname"_s, aPatientFirstName},
                    {u"patientsurname"_s, aPatientLastName},
                    {u"patientid"_s, aPatientID},
                    {u"patientnotes"_s, aPatientNotes},
                    {u"patientmsgex"_s, aPatientExistsErrMsg},
                    {u"patientapplastupd"_s, QStringLiteral("hlv")}});
}

StompHeadersPtr TStompHeadersFactory::NewDeviceListRequest(const QString &aBedId, const QString &aPin)
{
    return Headers({{u"bed"_s, QStringLiteral("2")},
                    {u"bedId"_s, aBedId},
                    {u"showAllDev"_s, QStringLiteral("1")},
                    {u"pager"_s, aPin}});
}

// The keys are mixed case (bedId, devId, pumpNr) and go out exactly as spelled. They differ from
// the lowercase "bedid" used by CodeBlueRequest.
StompHeadersPtr TStompHeadersFactory::NewDeviceRealtime(const QString &aBedId, const QString &aDevId,
                                                        const QString &aPin, const QString &aPumpNr)
{
    return Headers({{u"dev"_s, QStringLiteral("1")},
                    {u"bedId"_s, aBedId},
                    {u"devId"_s, aDevId},
                    {u"pager"_s, aPin},
                    {u"pumpNr"_s, aPumpNr}});
}

// Spelled by hand: every alarm's receipt carries one, and the locale's
// formatter costs more than the rest of the receipt.
QString TStompHeadersFactory::RequestTimeStamp(const QDateTime &aTime)
{
    const QDate date = aTime.date();
    // An invalid time, or a year outside 1000–9999, falls back to QDateTime::toString with the
    // same pattern, because the template only has room for four year digits. For an invalid
    // QDateTime that fallback returns an empty string.
    if (!aTime.isValid() || date.year() < 1000 || date.year() > 9999)
        return aTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QTime time = aTime.time();
    // The separators stay fixed in the template, and only the digit slots are overwritten. Offsets
    // 0, 5, 8, 11, 14 and 17 are where year, month, day, hour, minute and second start. Example:
    // 2024-03-07 09:05:02 becomes "2024/03/07 09:05:02".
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
