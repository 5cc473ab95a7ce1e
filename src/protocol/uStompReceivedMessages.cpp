/*
 * Implements the constructors and the few behaviours of the received records: membership tests on
 * comma-separated department and pager lists, the identity rule for system alarms, and the checked
 * remaining time of pumps. Membership goes through ListHas, which scans the stored string in
 * place. Pump times go through CheckedRemaining, which substitutes fixed parts and logs whenever
 * the hours or minutes are not decimal integers.
 */
#include "protocol/uStompReceivedMessages.h"

#include "logging/uLogger.h"

namespace {

const QLatin1Char kListSeparator(',');

// Element test on a ","-separated list without splitting or copying it
// (every alarm asks it): an occurrence with a separator or an end on each side.
bool ListHas(QStringView aList, QStringView aElement)
{
    // A hit counts only if each side is a comma or the end of the string. Otherwise the search
    // resumes one character later, so overlapping hits are still found. Example: looking for "12"
    // in "112,12" rejects the hit at 1 (preceded by '1') and accepts the one at 4. Nothing is
    // trimmed, so "b" is not found in "a, b".
    for (qsizetype at = aList.indexOf(aElement); at >= 0; at = aList.indexOf(aElement, at + 1)) {
        const qsizetype end = at + aElement.size();
        if ((at == 0 || aList[at - 1] == kListSeparator) && (end == aList.size() || aList[end] == kListSeparator))
            return true;
    }
    return false;
}

bool IsInteger(const QString &aText)
{
    // Empty text, non-digits and values outside int's range all leave ok false. A leading sign
    // such as "-3" still counts as an integer.
    bool ok = false;
    aText.toInt(&ok, 10);
    return ok;
}

} // namespace

TStompDepartmentMessage::TStompDepartmentMessage(QString aDepartmentList) : FDepartmentList(std::move(aDepartmentList))
{
}

bool TStompDepartmentMessage::Contains(const QString &aDepartment) const
{
    return ListHas(FDepartmentList, aDepartment);
}

TStompPINMessage::TStompPINMessage(QString aPin) : FPIN(std::move(aPin)) {}

TStompHelpMeAlarm::TStompHelpMeAlarm(QString aRequestedByPager, QString aBed, QString aTime, QString aUser)
    : FBedHelpMe(std::move(aBed)), FTimeHelpMe(std::move(aTime)), FUserHelpMe(std::move(aUser)),
      FRequestedByPager(std::move(aRequestedByPager))
{
}

TStompBedList::TStompBedList(QString aBedId, QString aBedName)
    : FBedId(std::move(aBedId)), FBedName(std::move(aBedName))
{
}

TStompDeviceRealTime::TStompDeviceRealTime(QString aDeviceID, QString aDeviceName, qint32 aDeviceStatus,
                                           QString aPump_Nr, bool aIsGateway)
    : FDeviceInfo(std::move(aDeviceID), std::move(aDeviceName), aDeviceStatus, std::move(aPump_Nr), aIsGateway)
{
}

TStompAlarmMessage::TStompAlarmMessage(QString aAlarmGUID, QString aPinList, QString aAlarmId)
    : FPinList(std::move(aPinList)), FAlarmGUID(std::move(aAlarmGUID)), FAlarmId(std::move(aAlarmId))
{
}

bool TStompAlarmMessage::Contains(const QString &aPin) const
{
    // The empty list is tested first, so it matches every pin, the empty pin included, without a
    // scan.
    return FPinList.isEmpty() || ListHas(FPinList, aPin);
}

// Base classes are initialised before members, so the condition reads aBedNumber before FBedNumber
// moves from it. The chosen branch is a copy, so FBedNumber still receives the full value. The
// test is case-sensitive: "SYS01" becomes the AlarmId, but "sys01" keeps aAlarmId.
TStompNotificationAlarmMessage::TStompNotificationAlarmMessage(QString aAlarmGUID, QString aPinList, QString aBedNumber,
                                                               QString aAlarmDescription, QString aAlarmId)
    : TStompAlarmMessage(std::move(aAlarmGUID), std::move(aPinList),
                         aBedNumber.startsWith(QLatin1String("SYS")) ? aBedNumber : std::move(aAlarmId)),
      FBedNumber(std::move(aBedNumber)), FDescription(std::move(aAlarmDescription))
{
}

TStompStatusAlarmMessage::TStompStatusAlarmMessage(QString aAlarmGUID, QString aPinList, QString aAlarmId,
                                                   TAlarmStatus aStatus)
    : TStompAlarmMessage(std::move(aAlarmGUID), std::move(aPinList), std::move(aAlarmId))
{
    // Set in the body because the base constructor takes no status. FStatus is protected for this
    // reason.
    FStatus = aStatus;
}

TStompPump::TRemaining TStompPump::CheckedRemaining() const
{
    TRemaining r{FRemaining_Hours, FRemaining_Minutes, FRemaining_Seconds};
    // Hours are checked first, and bad hours replace all three parts even if the minutes are fine.
    // Seconds are never checked, and nothing is zero-padded. Examples: "x","5","7" gives 24:00:00;
    // "2","x","7" gives 2:59:00; "2","5","7" gives 2:5:7.
    if (!IsInteger(r.Hours)) {
        r = {QStringLiteral("24"), QStringLiteral("00"), QStringLiteral("00")};
        LogDebug(QStringLiteral("Pump Message Error"));
    } else if (!IsInteger(r.Minutes)) {
        r.Minutes = QStringLiteral("59");
        r.Seconds = QStringLiteral("00");
        LogDebug(QStringLiteral("Pump Message Error"));
    }
    return r;
}

QString TStompPump::Time() const
{
    const TRemaining r = CheckedRemaining();
    return r.Hours + QLatin1Char(':') + r.Minutes + QLatin1Char(':') + r.Seconds;
}

QString TStompPump::TimeWithoutHours() const
{
    // Uses the same checked parts, so bad hours turn the result into "00:00" even when the
    // received minutes are valid.
    const TRemaining r = CheckedRemaining();
    return r.Minutes + QLatin1Char(':') + r.Seconds;
}
