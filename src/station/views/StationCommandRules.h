#pragma once
// Sound-off hours and the password levels of the header commands.

#include <QString>
#include <QTime>

#include <optional>

// SOUND_PERIODOFF is a comma-framed list of hours (",22,23,00,01,"); hours
// are compared as numbers, so "0" and "00" both mean midnight.
bool InSoundOffHours(const QString &aPeriodOff, const QTime &aNow);

enum class TPasswordLevel { pswAdmin, pswSysAdmin, pswNurse };

// A configured password as read: a value that could not be decrypted is
// unreadable and matches nothing, not even an empty entry.
struct TStoredPassword {
    QString Value;
    bool Readable = true;
};

// The level an entry opens; nothing for a dismissed prompt (nullopt entry)
// or a wrong password. Case-insensitive; the administrator matches first.
std::optional<TPasswordLevel> MatchPassword(const std::optional<QString> &aEntry, const TStoredPassword &aAdmin,
                                            const TStoredPassword &aNurse);

enum class TGuardedCommand { Configuration, ClearAllAlarms, ShutDown };

bool PasswordAllows(TGuardedCommand aCommand, TPasswordLevel aLevel);
