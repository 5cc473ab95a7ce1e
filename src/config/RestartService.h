#pragma once
// Ending or restarting the station through the supervisor, which ends this
// process as soon as it runs.
#include "config/ConfigServices.h"
#include "config/FatalErrors.h"
#include "config/SupervisorCommand.h"

#include <QString>

#include <functional>

// Told before the supervisor is started, with its reason (aRestart: the
// station starts again): what the station still holds must be written now.
using TSupervisorEnding = std::function<void(const QString &aReason, bool aRestart)>;

class IRestartService {
public:
    virtual ~IRestartService() = default;
    // Starts the supervisor to end this process (aClose) or to restart it;
    // only the first call of a run does, as the supervisor ends the process.
    virtual void RestartHalvora(const QString &aMessage, bool aClose) = 0;
    virtual void OnSupervisorEnding(TSupervisorEnding aEnding) = 0;
};

class TRestartService final : public IRestartService {
public:
    // A restart goes through aFatal, which logs it and ends the station.
    TRestartService(TSupervisorCommand aCommand, IProcessStarter &aStarter, IFatalErrors &aFatal);

    void RestartHalvora(const QString &aMessage, bool aClose) override;
    void OnSupervisorEnding(TSupervisorEnding aEnding) override;
    const TSupervisorCommand &Command() const { return FCommand; }

private:
    TSupervisorCommand FCommand;
    IProcessStarter &FStarter;
    IFatalErrors &FFatal;
    TSupervisorEnding FEnding;
    bool FEndAsked = false;
};
