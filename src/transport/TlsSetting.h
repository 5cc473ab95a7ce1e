#pragma once
// TLS to the broker from its setting texts ([STOMP] SSL, SSL_CA_FILE,
// SSL_CERT_FILE, SSL_KEY_FILE, SSL_VERIFY_HOST, or the simulator's options):
// on only for SSL "1", host names checked unless SSL_VERIFY_HOST is "0".

#include "platform/net/TlsSettings.h"

#include <QString>

halvora::net::TlsSettings TlsSetting(const QString &aSsl, const QString &aCaFile, const QString &aCertFile,
                                     const QString &aKeyFile, const QString &aVerifyHost);
