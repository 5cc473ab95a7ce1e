#pragma once
// What service handling asks of the system: a service's process id and
// running a script with elevated rights. Both can be replaced (tests).
#include <QString>

#include <functional>
#include <stdexcept>

// The main process id of a running system service; 0 when it does not run or
// cannot be queried.
quint32 SystemServicePid(const QString &serviceName);

struct EElevatedStart : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the script with elevated rights; throws EElevatedStart when the start
// fails or elevation is refused.
using TElevatedRunner = std::function<void(const QString &scriptPath)>;
void RunElevatedWithPkexec(const QString &scriptPath);

struct TServiceHost {
    std::function<quint32(const QString &serviceName)> ServicePid = SystemServicePid;
    TElevatedRunner RunElevated = RunElevatedWithPkexec;
};
