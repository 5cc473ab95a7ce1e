#pragma once
// TLS to the broker from its setting texts ([STOMP] SSL, SSL_CA_FILE,
// SSL_CERT_FILE, SSL_KEY_FILE, SSL_VERIFY_HOST, or the simulator's options).
// A flag that reads as neither yes nor no is refused: the settings then open
// no connection at all, so a slip never sends the login in clear nor drops
// the host check.

#include "platform/net/TlsSettings.h"

#include <QString>

#include <optional>

// A yes/no setting: 1/0, true/false, yes/no, on/off in any case, blanks
// around ignored. Empty and anything else give nothing.
std::optional<bool> SettingFlag(const QString &aText);

// The first of SSL, SSL_VERIFY_HOST whose text is set but no yes/no value.
struct TRefusedTlsFlag {
    QString Key;
    QString Value;
};
std::optional<TRefusedTlsFlag> RefusedTlsFlag(const QString &aSsl, const QString &aVerifyHost);

// Off when SSL is empty, host names checked when SSL_VERIFY_HOST is empty.
// A refused flag leaves Refusal set (in English, for the log) and nothing is
// connected; a caller with the station's language may replace the text.
halvora::net::TlsSettings TlsSetting(const QString &aSsl, const QString &aCaFile, const QString &aCertFile,
                                     const QString &aKeyFile, const QString &aVerifyHost);
