/*
 * Stateless checks behind the header commands: whether the current hour is a sound-off hour, which
 * level a typed password opens, and which levels may run a guarded command.
 */
#include "station/views/StationCommandRules.h"

#include <QStringList>

bool InSoundOffHours(const QString &aPeriodOff, const QTime &aNow)
{
    if (!aNow.isValid())
        return false;
    // Example: ",22,23,00,01," at 00:30 reads "00" as 0 and matches; parts that are not numbers
    // are skipped.
    for (const QString &part : aPeriodOff.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int hour = part.trimmed().toInt(&ok);
        if (ok && hour == aNow.hour())
            return true;
    }
    return false;
}

std::optional<TPasswordLevel> MatchPassword(const std::optional<QString> &aEntry, const TStoredPassword &aAdmin,
                                            const TStoredPassword &aNurse)
{
    if (!aEntry)
        return std::nullopt;
    // Both sides are lowercased; this function never returns pswSysAdmin.
    const QString typed = aEntry->toLower();
    if (aAdmin.Readable && typed == aAdmin.Value.toLower())
        return TPasswordLevel::pswAdmin;
    if (aNurse.Readable && typed == aNurse.Value.toLower())
        return TPasswordLevel::pswNurse;
    return std::nullopt;
}

bool PasswordAllows(TGuardedCommand aCommand, TPasswordLevel aLevel)
{
    if (aCommand == TGuardedCommand::Configuration)
        return aLevel == TPasswordLevel::pswAdmin || aLevel == TPasswordLevel::pswSysAdmin;
    // Only Configuration is restricted; a nurse may clear all alarms or shut down.
    return true;
}
