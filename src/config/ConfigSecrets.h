#pragma once
// Secrets the station used to carry built in. Each has a default with the
// value it always had, so an installation without any setting keeps working;
// a ward's IT staff replace them in the key file beside the executable,
// "halvora.key" (INI form, section [SECRETS], readable by its owner only):
//   CIPHER_KEY        32 characters, the key of the stored passwords and images
//   DEFAULT_PASSWORD  the password a fresh configuration starts with
// The broker login lives in halvora.ini, [STOMP] LOGIN and PASSCODE (the
// passcode encrypted like the passwords).
#include <QByteArray>
#include <QString>
#include <QStringList>

struct TConfigSecrets {
    static constexpr const char *KeyFileName = "halvora.key";

    QByteArray cipherKey;
    QString defaultPassword;
    QString defaultBrokerLogin;
    QString defaultBrokerPasscode;
    // Problems met while reading the key file, for the error log; they name
    // the file and the setting, never a value.
    QStringList problems;

    static TConfigSecrets BuiltIn();
    // The built-in values, overridden by those of `keyFile` when it exists.
    static TConfigSecrets Load(const QString &keyFile);
};
