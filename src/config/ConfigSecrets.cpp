/*
 * Builds the station's secrets from the built-in defaults, letting a key file replace the cipher
 * key and the default password. Load starts from BuiltIn and returns the built-in values when the
 * file is missing, unreadable or unparseable. Problems are collected as texts that name the file,
 * never a value. The broker login and passcode keep their built-in values here.
 */
#include "config/ConfigSecrets.h"

#include "config/IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString SecretsSection = QStringLiteral("SECRETS");
}

TConfigSecrets TConfigSecrets::BuiltIn()
{
    TConfigSecrets s;
    s.cipherKey = QByteArrayLiteral("qorv7b2mxa91tz3kpl0we5yh8nc4dsfu");
    s.defaultPassword = QStringLiteral("403172");
    s.defaultBrokerLogin = QStringLiteral("guest");
    s.defaultBrokerPasscode = QStringLiteral("vbrok");
    return s;
}

TConfigSecrets TConfigSecrets::Load(const QString &keyFile)
{
    TConfigSecrets s = BuiltIn();
    const QFileInfo info(keyFile);
    if (!info.exists())
        return s;
#ifndef Q_OS_WIN
    // Outside Windows, any group or other read or write bit is reported, but the file is still
    // used.
    const auto others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    if (info.permissions() & others)
        s.problems << QStringLiteral("%1 can be read or written by other users; restrict it to its owner").arg(keyFile);
#endif
    if (!info.isReadable()) {
        s.problems << QStringLiteral("%1 cannot be read; built-in secrets are used").arg(keyFile);
        return s;
    }
    const TIniFile ini(keyFile);
    if (ini.Unreadable()) {
        s.problems << QStringLiteral("%1 cannot be read; built-in secrets are used").arg(keyFile);
        return s;
    }
    const QByteArray key = ini.ReadString(SecretsSection, QStringLiteral("CIPHER_KEY"), QString()).toUtf8();
    // A key of any length but 32 bytes is rejected. For example, 31 bytes keeps the built-in key.
    // The length counts UTF-8 bytes, and an absent or empty setting is not reported.
    if (key.size() == 32)
        s.cipherKey = key;
    else if (!key.isEmpty())
        s.problems << QStringLiteral("%1: CIPHER_KEY must be 32 bytes long; the built-in key is used").arg(keyFile);
    const QString password = ini.ReadString(SecretsSection, QStringLiteral("DEFAULT_PASSWORD"), QString());
    if (!password.isEmpty())
        s.defaultPassword = password;
    return s;
}
