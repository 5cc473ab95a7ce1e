/*
 * Forwards every argument unchanged to a TLoggerWriter, whose constructor starts the writer
 * thread; the clock stays empty, so local time is used.
 */
#include "logging/LoggerWriter.h"
#include "logging/uLogger.h"

std::shared_ptr<ILogger> TLoggerFactory::NewLogger(const QString &aFileName,
                                                   std::shared_ptr<ILoggerInformation> aObject, const QString &aAppName,
                                                   TLoggerTypes aLoggerTypes, const QString &aLevel,
                                                   const QString &aLogFormat, TThreadId aThreadId)
{
    return std::make_shared<TLoggerWriter>(
        aFileName, std::move(aObject), aAppName, aLoggerTypes, aLevel, aLogFormat, aThreadId);
}
