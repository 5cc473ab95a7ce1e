#include "broker/BrokerAddress.h"

#include <QCoreApplication>
#include <QUuid>

namespace halvora::test {

QString brokerHost()
{
    const QString host = qEnvironmentVariable("HALVORA_BROKER_HOST");
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

int brokerPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("HALVORA_BROKER_PORT", &ok);
    return ok && port > 0 ? port : 61613;
}

QString uniqueDestination(const QString &stem)
{
    // Id128 gives the UUID as bare hex digits, with no braces or dashes.
    return QStringLiteral("/topic/test.%1.%2").arg(stem, QUuid::createUuid().toString(QUuid::Id128));
}

} // namespace halvora::test
