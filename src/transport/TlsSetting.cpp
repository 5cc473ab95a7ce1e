#include "transport/TlsSetting.h"

#include <QFile>

halvora::net::TlsSettings TlsSetting(const QString &aSsl, const QString &aCaFile, const QString &aCertFile,
                                     const QString &aKeyFile, const QString &aVerifyHost)
{
    const auto path = [](const QString &aText) { return QFile::encodeName(aText.trimmed()).toStdString(); };
    halvora::net::TlsSettings tls;
    // Anything but an exact "1" keeps the default, so a typo never half-enables it;
    // host checking is given up only on an explicit "0".
    tls.Enabled = aSsl.trimmed() == QLatin1String("1");
    tls.CaFile = path(aCaFile);
    tls.CertFile = path(aCertFile);
    tls.KeyFile = path(aKeyFile);
    tls.VerifyHost = aVerifyHost.trimmed() != QLatin1String("0");
    return tls;
}
