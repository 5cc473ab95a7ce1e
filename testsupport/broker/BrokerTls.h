#pragma once
// The TLS connector of the test broker (scripts/broker with
// HALVORA_BROKER_TLS_PORT) and the certificates it was started with
// (HALVORA_BROKER_TLS_DIR, made by scripts/tls-certs).

#include "platform/net/TlsSettings.h"

#include <QFile>
#include <QString>

namespace halvora::test {

inline int brokerTlsPort()
{
    return qEnvironmentVariableIntValue("HALVORA_BROKER_TLS_PORT");
}

inline QString brokerTlsDir()
{
    return qEnvironmentVariable("HALVORA_BROKER_TLS_DIR");
}

inline std::string tlsFile(const QString &name)
{
    return QFile::encodeName(brokerTlsDir() + QLatin1Char('/') + name).toStdString();
}

// What a station of the test ward uses: the test CA, its own certificate.
inline halvora::net::TlsSettings stationTls()
{
    halvora::net::TlsSettings tls;
    tls.Enabled = true;
    tls.CaFile = tlsFile(QStringLiteral("ca.pem"));
    tls.CertFile = tlsFile(QStringLiteral("station.pem"));
    tls.KeyFile = tlsFile(QStringLiteral("station.key"));
    tls.HandshakeTimeout = std::chrono::milliseconds(3000);
    return tls;
}

} // namespace halvora::test
