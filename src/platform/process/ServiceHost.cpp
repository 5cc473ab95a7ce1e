/*
 * Asks systemctl for a service's main process id, and runs a script as root through pkexec,
 * turning pkexec's failure outcomes into EElevatedStart exceptions.
 */
#include "platform/process/ServiceHost.h"

#include <QProcess>

quint32 SystemServicePid(const QString &serviceName)
{
    QProcess systemctl;
    systemctl.start(QStringLiteral("systemctl"),
                    {QStringLiteral("show"),
                     QStringLiteral("--property=MainPID"),
                     QStringLiteral("--value"),
                     QStringLiteral("--"),
                     serviceName});
    // A five-second timeout, a crash or a nonzero exit all give 0. The process is killed and given
    // up to a second to end before the QProcess object is destroyed.
    if (!systemctl.waitForFinished(5000) || systemctl.exitStatus() != QProcess::NormalExit ||
        systemctl.exitCode() != 0) {
        systemctl.kill();
        systemctl.waitForFinished(1000);
        return 0;
    }
    bool ok = false;
    const quint32 pid = QString::fromUtf8(systemctl.readAllStandardOutput()).trimmed().toUInt(&ok);
    // Output that is not an unsigned number also gives 0.
    return ok ? pid : 0;
}

void RunElevatedWithPkexec(const QString &scriptPath)
{
    // pkexec exits with 126 when the user dismissed the authentication and
    // 127 when authorisation failed; otherwise with the script's own code.
    constexpr int dismissed = 126;
    constexpr int notAuthorised = 127;
    QProcess pkexec;
    // Forwarded channels let the output of pkexec and of the script reach this program's own
    // stdout and stderr.
    pkexec.setProcessChannelMode(QProcess::ForwardedChannels);
    pkexec.start(QStringLiteral("pkexec"), {QStringLiteral("/bin/sh"), scriptPath});
    if (!pkexec.waitForStarted())
        throw EElevatedStart("cannot start pkexec: " + pkexec.errorString().toStdString());
    // Waits with no limit, since authentication takes as long as the user needs. Any exit code
    // other than 126 and 127, the script's own failures included, returns normally.
    pkexec.waitForFinished(-1);
    if (pkexec.exitStatus() != QProcess::NormalExit)
        throw EElevatedStart("pkexec ended abnormally");
    if (pkexec.exitCode() == dismissed)
        throw EElevatedStart("elevation was refused");
    if (pkexec.exitCode() == notAuthorised)
        throw EElevatedStart("elevation was not authorised");
}
