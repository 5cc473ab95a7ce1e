/*
 * Talks to the test broker for station tests: Publisher opens a STOMP 1.0 session as guest, and
 * RunBrokerScript runs the broker script with the port and extra variables in its environment.
 * PrivateBroker drives start, stop, pause and resume through that script and remembers whether its
 * start succeeded.
 */
#include "station/StationTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace station_test {

StompClientPtr Publisher(const QString &aHost, int aPort)
{
    return StompUtils::NewStomp(
        aHost, aPort, QString(), QStringLiteral("guest"), QStringLiteral("guest"), STOMP_Version_1_0);
}

bool RunBrokerScript(const QString &aVerb, int aPort, const QStringList &aSettings)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVORA_BROKER_PORT"), QString::number(aPort));
    env.remove(QStringLiteral("HALVORA_BROKER_TLS_PORT")); // held by the test broker
    for (const QString &setting : aSettings)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(HALVORA_BROKER_SCRIPT), {aVerb});
    // Success needs the script to finish within 120 s with a normal exit and code 0.
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

bool PrivateBroker::Run(const QString &aVerb)
{
    return RunBrokerScript(aVerb, FPort);
}

bool PrivateBroker::Start()
{
    // Set only on success, so Stop never runs "stop" for a broker that failed to start.
    FStarted = Run(QStringLiteral("start"));
    return FStarted;
}

bool PrivateBroker::Stop()
{
    // Cleared before stopping, so the destructor's own Stop does nothing a second time, even when
    // this stop failed.
    if (!FStarted)
        return true;
    FStarted = false;
    return Run(QStringLiteral("stop"));
}

} // namespace station_test
