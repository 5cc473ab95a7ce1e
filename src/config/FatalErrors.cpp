/*
 * Records a fatal error and restarts the station. FatalError appends a timestamped line to the
 * current hour's log in the log folder, starts the supervisor command, then calls the terminate
 * callback when one was given.
 */
#include "config/FatalErrors.h"

#include "config/ConfigLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

#include <utility>

namespace {

#ifdef Q_OS_WIN
constexpr const char *LineEnd = "\r\n";
#else
constexpr const char *LineEnd = "\n";
#endif

} // namespace

TFatalErrors::TFatalErrors(QString aLogFolder, TSupervisorCommand aCommand, IProcessStarter &aStarter,
                           std::function<void()> aTerminate)
    : FLogFolder(std::move(aLogFolder)), FCommand(std::move(aCommand)), FStarter(aStarter),
      FTerminate(std::move(aTerminate))
{
}

QString TFatalErrors::FatalErrorLogFileName() const
{
    // The folder is joined without a separator, so it must end with one. The yyyyMMddHH stamp
    // gives one file per hour, so errors of the same hour append to one file.
    return FLogFolder + QStringLiteral("WEBERROR_HLV_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHH")) + QStringLiteral(".LOG");
}

// A log that cannot be written is reported but never keeps the station from
// restarting: the restart is what brings the alarms back.
void TFatalErrors::FatalError(const QString &aMessage)
{
    // The result of mkpath is unchecked; a folder that cannot be made shows up as the open below
    // failing and being logged.
    QDir().mkpath(FLogFolder);
    QFile log(FatalErrorLogFileName());
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("HH.mm.ss")) + QStringLiteral(": AV:") + aMessage)
            .toUtf8() +
        LineEnd;
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(line) != line.size() || !log.flush())
        ConfigLogError(QStringLiteral("Unable to write to ") + log.fileName());
    log.close();

    QThread::msleep(100);
    FCommand.Start(FStarter, true);
    if (FTerminate)
        FTerminate();
}
