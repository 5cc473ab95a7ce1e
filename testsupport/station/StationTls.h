#pragma once
// A station and the ward simulator on the test broker's TLS connector, with
// the certificates scripts/tls-certs made for this run.
#include "broker/BrokerTls.h"

#include <QStringList>

namespace station_harness {

inline QString TlsFile(const char *aName)
{
    return halvora::test::brokerTlsDir() + u'/' + QString::fromLatin1(aName);
}

// The [STOMP] lines of a station that trusts aCaFile and shows its own certificate.
inline QStringList TlsStompLines(const char *aCaFile = "ca.pem")
{
    return {QStringLiteral("SSL=1"),
            QStringLiteral("SSL_CA_FILE=") + TlsFile(aCaFile),
            QStringLiteral("SSL_CERT_FILE=") + TlsFile("station.pem"),
            QStringLiteral("SSL_KEY_FILE=") + TlsFile("station.key")};
}

inline QStringList WardsimTlsArguments()
{
    return {QStringLiteral("--ssl"),
            QStringLiteral("--ssl-ca-file"),
            TlsFile("ca.pem"),
            QStringLiteral("--ssl-cert-file"),
            TlsFile("station.pem"),
            QStringLiteral("--ssl-key-file"),
            TlsFile("station.key")};
}

} // namespace station_harness
