#include "station/LinkFromConfiguration.h"

#include "config/uConfiguration.h"
#include "identity/uVersionInfo.h"
#include "l10n/fmResourceLocalizer.h"
#include "logging/uLogger.h"
#include "protocol/uStompSender.h"
#include "station/StationRules.h"
#include "station/StationTexts.h"
#include "station/adapters/uProtocolConfiguration.h"
#include "transport/TlsSetting.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QSysInfo>

namespace {

constexpr int kTlsFlagRefusedText = 362;

// The broker port: [STOMP] PORT when set (a test or demo broker), else the
// standard one.
int BrokerPort(TConfiguration &aConfiguration)
{
    bool ok = false;
    const int port = aConfiguration.ReadValue(QStringLiteral("STOMP"), QStringLiteral("PORT"), false, QString())
                         .trimmed()
                         .toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : TStompSenderSettings::DefaultPort;
}

// [STOMP] MAX_FRAME_BYTES, read as MaxFrameBytesSetting says.
qint64 MaxFrameBytes(TConfiguration &aConfiguration)
{
    return MaxFrameBytesSetting(
        aConfiguration.ReadValue(QStringLiteral("STOMP"), QStringLiteral("MAX_FRAME_BYTES"), false, QString()));
}

QString StompValue(TConfiguration &aConfiguration, const char *aKey)
{
    return aConfiguration.ReadValue(QStringLiteral("STOMP"), QString::fromLatin1(aKey), false, QString());
}

} // namespace

// A TLS flag of [STOMP] that is neither yes nor no, in the station's
// language; empty when both read.
QString BrokerTlsRefusal(TConfiguration &aConfiguration)
{
    const auto refused =
        RefusedTlsFlag(StompValue(aConfiguration, "SSL"), StompValue(aConfiguration, "SSL_VERIFY_HOST"));
    return refused
               ? TDAResourceLocalizer::MessageText(StationText(kTlsFlagRefusedText)).arg(refused->Key, refused->Value)
               : QString();
}

QString StationFileVersion()
{
    return TVersionInfoExtractor::GetVersionInformation(QCoreApplication::applicationFilePath()).FileVersion;
}

namespace {

// TLS to the broker from [STOMP], as TlsSetting reads it; a refused flag
// opens no connection and says so in the station's language.
halvora::net::TlsSettings BrokerTls(TConfiguration &aConfiguration)
{
    const auto value = [&aConfiguration](const char *aKey) { return StompValue(aConfiguration, aKey); };
    auto tls = TlsSetting(
        value("SSL"), value("SSL_CA_FILE"), value("SSL_CERT_FILE"), value("SSL_KEY_FILE"), value("SSL_VERIFY_HOST"));
    if (const QString refusal = BrokerTlsRefusal(aConfiguration); !refusal.isEmpty())
        tls.Refusal = refusal.toStdString();
    return tls;
}

} // namespace

TLinkSettings LinkSettingsFromConfiguration(TConfiguration &aConf)
{
    TLinkSettings s;
    s.Host = aConf.Corvane().fIpAddress;
    s.Port = BrokerPort(aConf);
    s.Login = aConf.Stomp().fBrokerLogin;
    s.Passcode = aConf.Stomp().fBrokerPasscode;
    s.MaxFrameBytes = MaxFrameBytes(aConf);
    s.Tls = BrokerTls(aConf);
    s.Sender = SenderSettingsFromConfiguration(aConf);
    s.Sender.Port = s.Port;
    s.Sender.MaxFrameBytes = s.MaxFrameBytes;
    s.Sender.Tls = s.Tls;
    // The worker thread must not reach the configuration, which is released
    // at destruction while a request may still be on the network.
    if (aConf.Setting().fDebug == 3) {
        s.Sender.Trace = [](const QString &aSuffix, const QString &aMsg) {
            LogDebug(QStringLiteral("[SW:") + aSuffix + QStringLiteral("] ") + aMsg);
        };
        s.Trace = s.Sender.Trace;
    }
    s.InstallationQueue = aConf.Stomp().fInstallationQueue;
    s.EchoQueue = aConf.Stomp().fEchoQueue;
    s.EchoMessage = aConf.Stomp().fEchoMessage;
    s.Guid = aConf.Corvane().fGUID;
    s.Department = aConf.Corvane().fDepartment;
    s.BedListFilter = BedListFilterFromConfiguration(aConf);
    s.Pin = aConf.Corvane().fPIN;
    s.DeviceQueue = aConf.Stomp().fDeviceQueue;
    s.AlarmQueue = aConf.Stomp().fAlarmQueue;
    s.BedQueue = aConf.Stomp().fBedQueue;
    s.AlarmListQueue = aConf.Stomp().fAlarmListQueue;
    s.PumpsListQueue = aConf.Stomp().fPumpsListQueue;
    s.RetrieveAlarmList = aConf.Setting().fRetrieveAlarmList;
    s.ShowPumpsList = aConf.Layout().fShowPumpsList;
    s.PumpsListRefreshSec = aConf.Layout().fShowPumpsListRefreshTime;
    s.FileVersion = StationFileVersion();
    s.ComputerName = StationComputerName(qEnvironmentVariable("COMPUTERNAME"), QHostInfo::localHostName());
    s.OsName = QSysInfo::prettyProductName();
    return s;
}
