#pragma once
// The process operations the supervisor needs, behind one interface so that
// tests can wrap the real system and another platform can add its own.
#include "platform/process/ProcessTable.h"

#include <QStringList>

class IProcessSystem {
public:
    virtual ~IProcessSystem() = default;
    virtual std::vector<TProcess> Processes() const = 0;
    // Ends at once; false when the process could not be ended.
    virtual bool End(quint32 pid) = 0;
    // Starts arguments[0] with the rest as its arguments, without a shell and
    // without waiting for it. False with *error filled when it cannot start.
    virtual bool StartDetached(const QStringList &arguments, QString *error) = 0;
};

class TSystemProcesses final : public IProcessSystem {
public:
    std::vector<TProcess> Processes() const override;
    bool End(quint32 pid) override;
    bool StartDetached(const QStringList &arguments, QString *error) override;
};
