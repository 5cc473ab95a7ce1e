#pragma once
// The content of the service script for a service-style name: one block per
// comma-separated name, stopping its process and, with restart, starting the
// service again.
#include "platform/process/ProcessTable.h"
#include "platform/process/ServiceScript.h"

#include <functional>

struct TServiceBatchInput {
    QString prog;          // the first argument, as given
    QString apolloCommand; // ApolloService
    bool restart = true;   // false while the stop marker exists
    std::vector<TProcess> processes;
    std::function<quint32(const QString &serviceName)> servicePid;
};

TServiceScript BuildServiceBatch(const TServiceBatchInput &input);

// "xyzservice.exe" is the service "xyzSvc": the names in the first argument
// are image names, the service name replaces service.exe by Svc.
QStringList ServiceNames(const QString &prog);
QString ImageNameOfService(QString serviceName);
