#pragma once
// A fatal error: its line in the hour's fatal-error log, the supervisor
// started to restart the station, and the station asked to end.
#include "config/ConfigServices.h"
#include "config/SupervisorCommand.h"

#include <QString>

#include <functional>

class IFatalErrors {
public:
    virtual ~IFatalErrors() = default;
    virtual void FatalError(const QString &aMessage) = 0;
};

class TFatalErrors final : public IFatalErrors {
public:
    // aLogFolder ends with the separator; aTerminate asks the station to end.
    TFatalErrors(QString aLogFolder, TSupervisorCommand aCommand, IProcessStarter &aStarter,
                 std::function<void()> aTerminate);

    void FatalError(const QString &aMessage) override;
    QString FatalErrorLogFileName() const; // of the current hour

private:
    QString FLogFolder;
    TSupervisorCommand FCommand;
    IProcessStarter &FStarter;
    std::function<void()> FTerminate;
};
