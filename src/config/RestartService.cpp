#include "config/RestartService.h"

#include "config/ConfigLog.h"

#include <QThread>

#include <utility>

TRestartService::TRestartService(TSupervisorCommand aCommand, IProcessStarter &aStarter, IFatalErrors &aFatal)
    : FCommand(std::move(aCommand)), FStarter(aStarter), FFatal(aFatal)
{
}

void TRestartService::RestartHalvora(const QString &aMessage, bool aClose)
{
    const QString commandLine = aClose ? FCommand.StopCommandLine() : FCommand.RestartCommandLine();
    // The supervisor ends this process as soon as it runs: a second start
    // (the window's close after a save) would only log and end it again.
    if (FEndAsked) {
        if (ConfigLoggerReady())
            ConfigLogDebug(aMessage + QStringLiteral(": the supervisor was started already"));
        return;
    }
    FEndAsked = true;
    if (FEnding)
        FEnding(aMessage, !aClose);
    if (ConfigLoggerReady()) {
        if (aClose)
            ConfigLogDebug(aMessage + QStringLiteral(". ") + commandLine);
        else
            ConfigLogError(QStringLiteral("Restart for ") + aMessage + QStringLiteral(". ") + commandLine);
    }
    if (aClose) {
        QThread::msleep(100);
        FCommand.Start(FStarter, false);
        return;
    }
    FFatal.FatalError(commandLine);
}

void TRestartService::OnSupervisorEnding(TSupervisorEnding aEnding)
{
    FEnding = std::move(aEnding);
}
