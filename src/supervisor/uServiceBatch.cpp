#include "uServiceBatch.h"

#include "uKillName.h"

QStringList ServiceNames(const QString &prog)
{
    QString fExeName = prog.toLower();
    fExeName.replace(QStringLiteral("service.exe"), QStringLiteral("Svc"));
    return fExeName.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString ImageNameOfService(QString serviceName)
{
    return serviceName.replace(QStringLiteral("Svc"), QStringLiteral("service.exe"));
}

namespace {

// First process of exactly that image name (any case); the service's own
// process id otherwise. The script kills it as root, so a name that merely
// occurs within the image name must never do.
quint32 processIdFor(const TServiceBatchInput &input, const QString &serviceName, const QString &imageName)
{
    for (const TProcess &process : input.processes) {
        if (!IsProtectedPid(process.PID) && MatchesName(process, imageName))
            return process.PID;
    }
    return input.servicePid ? input.servicePid(serviceName) : 0;
}

} // namespace

TServiceScript BuildServiceBatch(const TServiceBatchInput &input)
{
    TServiceScript script;
    if (!input.restart)
        script.NoteStopOnly();
    for (const QString &serviceName : ServiceNames(input.prog)) {
        const QString imageName = ImageNameOfService(serviceName);
        script.EchoServiceFor(imageName);
        if (imageName.contains(u"apollo-mybroker")) {
            script.RunConfiguredCommand(input.apolloCommand + QStringLiteral(" STOP"));
            if (input.restart)
                script.RunConfiguredCommand(input.apolloCommand + QStringLiteral(" START"));
            continue;
        }
        script.StopProcess(processIdFor(input, serviceName, imageName));
        if (input.restart)
            script.StartService(serviceName);
    }
    return script;
}
