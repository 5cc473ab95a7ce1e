#pragma once
// The catalogue of requests the station sends to the central server. Each
// request is a SEND frame whose meaning lies in its headers: the first key and
// its code tell the kind, the rest are its parameters. Every function returns
// a new header list with the entries in the order the server expects; values
// are sent as given (nothing trimmed, checked or escaped).

#include "transport/StompTypes.h"

#include <QDateTime>
#include <QString>

// What the bed-list request takes from the configuration.
struct TBedListFilter {
    bool CVMobileActive = false; // CVMOBILE_ACTIVE
    QString FilterDepartment;    // FILTER_DEPARTMENT
};

class TStompHeadersFactory {
public:
    TStompHeadersFactory() = delete;

    // Registration step aId ("1", "2") of the station identified by aMac.
    static StompHeadersPtr NewInstallationHeaders(const QString &aId, const QString &aMac);
    static StompHeadersPtr NewDepartmentHeaders(const QString &aId, const QString &aMac, const QString &aDepartment);
    static StompHeadersPtr HLVVersionToSend(const QString &aVersion, const QString &aDeviceName,
                                            const QString &aOSVersion, const QString &aPin);
    // Stamped with the current local time.
    static StompHeadersPtr NewEchoHeaders(const QString &aPin, const QString &aGuid);
    static StompHeadersPtr NewEchoHeaders(const QString &aPin, const QString &aGuid, const QDateTime &aNow);
    // Mobile variant (bed=5 with the department filter) when aFilter enables
    // it; otherwise bed=6 for the configured bed list, bed=1 for all.
    static StompHeadersPtr NewBedListRequest(const QString &aDepartment, bool aBedListFromConfiguration,
                                             const TBedListFilter &aFilter);
    static StompHeadersPtr NewAlarmListRequest(const QString &aDepartment, const QString &aPager);
    static StompHeadersPtr NewPagerListRequest(const QString &aGuid, const QString &aPager);
    static StompHeadersPtr NewPumpsListRequest(const QString &aDepartment, const QString &aPager);
    static StompHeadersPtr TakeInChargeAlarmRequest(const QString &aAlarmGuid, const QString &aPager);
    static StompHeadersPtr CodeBlueRequest(const QString &aBed, const QString &aPager);
    static StompHeadersPtr HelpMeRequest(const QString &aGuid, const QString &aPager);
    static StompHeadersPtr TakeInChargeHelpMeRequest(const QString &aGuid, const QString &aPager);
    static StompHeadersPtr PatientInfoRequest(const QString &aBedName, const QString &aPager,
                                              const QString &aPatientFirstName, const QString &aPatientLastName,
                                              const QString &aPatientID, const QString &aPatientNotes,
                                              const QString &aPatientExistsErrMsg);
    static StompHeadersPtr NewDeviceListRequest(const QString &aBedId, const QString &aPin);
    static StompHeadersPtr NewDeviceRealtime(const QString &aBedId, const QString &aDevId, const QString &aPin,
                                             const QString &aPumpNr);

    // "YYYY/MM/DD HH:NN:SS" in 24-hour form, as the server reads request times.
    static QString RequestTimeStamp(const QDateTime &aTime);
};
