/*
 * Writes a trace line only at debug level exactly 3, and only once the logger is ready.
 */
#include "config/TraceService.h"

#include "config/ConfigLog.h"

void TLevelTrace::LogSw(const QString &aSource, const QString &aText) const
{
    if (FDebugLevel == 3 && aSource != u"-" && ConfigLoggerReady())
        ConfigLogInfo(QStringLiteral("[SW:") + aSource + QStringLiteral("] ") + aText);
}
