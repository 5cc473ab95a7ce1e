#include "OwnBroker.h"

#include "broker/BrokerAddress.h"

#include <QProcess>
#include <QRegularExpression>

#include <signal.h>

namespace link_test {

TOwnBroker::TOwnBroker()
    : FPort(qEnvironmentVariableIntValue("HALVORA_LINK_BROKER_PORT") > 0
                ? qEnvironmentVariableIntValue("HALVORA_LINK_BROKER_PORT")
                : halvora::test::brokerPort() + 1010)
{
}

TOwnBroker::~TOwnBroker()
{
    Thaw();
    if (FPid > 0)
        Script(QStringLiteral("stop"));
}

QString TOwnBroker::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(FPort);
}

bool TOwnBroker::Script(const QString &aVerb, QString *aOutput) const
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVORA_BROKER_PORT"), QString::number(FPort));
    env.remove(QStringLiteral("HALVORA_BROKER_TLS_PORT")); // held by the test broker
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(HALVORA_BROKER_SCRIPT), {aVerb});
    const bool ran = script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit
                     && script.exitCode() == 0;
    if (aOutput)
        *aOutput = QString::fromUtf8(script.readAllStandardOutput());
    return ran;
}

// The pid comes from the script's own record ("(pid N)" in its answer).
bool TOwnBroker::Start()
{
    QString output;
    if (!Script(QStringLiteral("start"), &output) || !Script(QStringLiteral("status"), &output))
        return false;
    const QRegularExpressionMatch pid = QRegularExpression(QStringLiteral("\\(pid (\\d+)\\)")).match(output);
    FPid = pid.hasMatch() ? pid.captured(1).toLongLong() : 0;
    return FPid > 0;
}

bool TOwnBroker::Kill()
{
    if (!Thaw() || !Script(QStringLiteral("kill")))
        return false;
    FPid = 0;
    return true;
}

bool TOwnBroker::Freeze()
{
    FFrozen = FPid > 0 && ::kill(pid_t(FPid), SIGSTOP) == 0;
    return FFrozen;
}

bool TOwnBroker::Thaw()
{
    if (!FFrozen)
        return true;
    FFrozen = ::kill(pid_t(FPid), SIGCONT) != 0;
    return !FFrozen;
}

} // namespace link_test
