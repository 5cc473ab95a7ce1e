#include "OwnBroker.h"

#include "broker/BrokerAddress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

namespace link_test {

namespace {

// The state letter of /proc/<pid>/task/<tid>/stat comes after the name in
// parentheses; 'T' is stopped by a signal.
bool AllThreadsStopped(qint64 aPid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(aPid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        // Stopped, or past running anything of the broker's (ending, or inside
        // the kernel until the stop takes it).
        if (close < 0 || close + 2 >= text.size() || !QByteArray("TtZXD").contains(text[close + 2]))
            return false;
    }
    return !threads.isEmpty();
}

} // namespace

TOwnBroker::TOwnBroker(int aOffset)
    : FPort(aOffset + (qEnvironmentVariableIntValue("HALVORA_LINK_BROKER_PORT") > 0
                           ? qEnvironmentVariableIntValue("HALVORA_LINK_BROKER_PORT")
                           : halvora::test::brokerPort() + 1010))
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
    const bool ran =
        script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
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

// A stop signal reaches each thread of the broker in its own time: the
// broker is silent once every one of them is stopped.
bool TOwnBroker::Freeze()
{
    FFrozen = FPid > 0 && ::kill(pid_t(FPid), SIGSTOP) == 0;
    QElapsedTimer clock;
    clock.start();
    while (FFrozen && !AllThreadsStopped(FPid)) {
        if (clock.elapsed() > 15000)
            return false;
        QThread::msleep(1);
    }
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
