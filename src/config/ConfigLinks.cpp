// The configuration's links to the global logger and the station identity.
#include "config/ConfigLog.h"
#include "identity/uBRNUtility.h"
#include "logging/uLogger.h"

QString StationUniqueId()
{
    return TBRNUtility::GetUniqueId();
}

bool ConfigLoggerReady()
{
    const TGlobalLogger *global = TGlobalLogger::Global();
    return global && global->Initialized();
}

void ConfigLogError(const QString &text)
{
    LogError(text);
}

void ConfigLogDebug(const QString &text)
{
    LogDebug(text);
}

void ConfigLogInfo(const QString &text)
{
    const TGlobalLogger *global = TGlobalLogger::Global();
    if (!global)
        return;
    if (const auto logger = global->InstanceOrNull())
        logger->Info(text);
}
