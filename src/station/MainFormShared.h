#pragma once
// Small pieces the main window's source files share.

#include "config/uConfiguration.h"
#include "identity/uVersionInfo.h"
#include "l10n/fmResourceLocalizer.h"
#include "protocol/uStompSender.h"
#include "transport/TlsSetting.h"
#include "station/StationRules.h"
#include "station/StationTexts.h"

#include <QCoreApplication>
#include <QString>

namespace main_form {

// Controls with this tag stay usable while the connection is lost.
inline constexpr int kAlwaysEnabledTag = 10;
inline constexpr const char *kTag = "tag";
// Trace source of the main window.
inline QString Source()
{
    return QStringLiteral("Main");
}

// The broker port: [STOMP] PORT when set (a test or demo broker), else the
// standard one.
inline int BrokerPort(TConfiguration &aConfiguration)
{
    bool ok = false;
    const int port = aConfiguration.ReadValue(QStringLiteral("STOMP"), QStringLiteral("PORT"), false, QString())
                         .trimmed()
                         .toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : TStompSenderSettings::DefaultPort;
}

// [STOMP] MAX_FRAME_BYTES, read as MaxFrameBytesSetting says.
inline qint64 MaxFrameBytes(TConfiguration &aConfiguration)
{
    return MaxFrameBytesSetting(
        aConfiguration.ReadValue(QStringLiteral("STOMP"), QStringLiteral("MAX_FRAME_BYTES"), false, QString()));
}

inline QString StompValue(TConfiguration &aConfiguration, const char *aKey)
{
    return aConfiguration.ReadValue(QStringLiteral("STOMP"), QString::fromLatin1(aKey), false, QString());
}

// A TLS flag of [STOMP] that is neither yes nor no, in the station's
// language; empty when both read.
inline QString BrokerTlsRefusal(TConfiguration &aConfiguration)
{
    const auto refused = RefusedTlsFlag(StompValue(aConfiguration, "SSL"), StompValue(aConfiguration, "SSL_VERIFY_HOST"));
    return refused ? TDAResourceLocalizer::MessageText(StationText(362)).arg(refused->Key, refused->Value) : QString();
}

// TLS to the broker from [STOMP], as TlsSetting reads it; a refused flag
// opens no connection and says so in the station's language.
inline halvora::net::TlsSettings BrokerTls(TConfiguration &aConfiguration)
{
    const auto value = [&aConfiguration](const char *aKey) { return StompValue(aConfiguration, aKey); };
    auto tls = TlsSetting(value("SSL"), value("SSL_CA_FILE"), value("SSL_CERT_FILE"), value("SSL_KEY_FILE"),
                          value("SSL_VERIFY_HOST"));
    if (const QString refusal = BrokerTlsRefusal(aConfiguration); !refusal.isEmpty())
        tls.Refusal = refusal.toStdString();
    return tls;
}

inline QString FileVersion()
{
    return TVersionInfoExtractor::GetVersionInformation(QCoreApplication::applicationFilePath()).FileVersion;
}

} // namespace main_form
