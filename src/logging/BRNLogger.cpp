/*
 * Writes level-filtered log lines to a file whose name may change with time. Write formats each
 * line into a pending buffer and switches files when FileNameAt gives a new name. Flush appends
 * the buffer to the open file and reopens the file if it has gone. Lines reach the disk only at a
 * flush: at 256 KiB of pending text, when Flush is called, or on destruction.
 */
#include "logging/BRNLogger.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qsizetype kFlushThreshold = 256 * 1024;
}

TBRNLogger::TBRNLogger(TThreadId aLoggerThreadId, const QString &aLevel, const QString &aLogFormat,
                       const QString &aFileName, const QString &aFileSuffix, TLogClock aClock)
    : FLevel(aLevel), FFileName(aFileName), FFileSuffix(aFileSuffix), FLogFormat(aLogFormat),
      FClock(aClock ? std::move(aClock) : SystemLogClock()), FLtidText(FormatLoggerThreadId(aLoggerThreadId)),
      FPatternShowsMsec(aLogFormat.contains(QLatin1Char('z'), Qt::CaseInsensitive))
{
    // "log/app.log" splits into "log/", "app" and ".log"; a name with no dot gets no extension.
    const QFileInfo info(FFileName);
    FDir = info.path();
    if (!FDir.endsWith(QLatin1Char('/')))
        FDir += QLatin1Char('/');
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    FBaseName = dot < 0 ? name : name.left(dot);
    FExtension = dot < 0 ? QString() : name.mid(dot);
}

TBRNLogger::~TBRNLogger()
{
    try {
        Flush();
    } catch (const std::exception &) {
        // Closing a logger must not throw; the lines are lost either way.
    }
    CloseFile();
}

QString TBRNLogger::FileNameAt(const TLogTime &aTime)
{
    if (FLogFormat.isEmpty())
        return FDir + FBaseName + FExtension;
    TLogTime key = aTime;
    // Without milliseconds in the pattern, entries within one second share a key and reuse the
    // cached name.
    if (!FPatternShowsMsec)
        key.Msec = 0;
    if (!(key == FNameTime)) {
        FNameTime = key;
        FNameOfTime = FDir + FBaseName + QLatin1Char('_') + FormatDatePattern(FLogFormat, aTime) + FExtension;
    }
    return FNameOfTime;
}

void TBRNLogger::Write(char aLevel, const QString &aMessage)
{
    // The letter is normalised before the filter, so an unknown letter passes only when the filter
    // enables 'D'.
    if (aLevel != 'I' && aLevel != 'T' && aLevel != 'W' && aLevel != 'E')
        aLevel = 'D';
    if (!LevelEnabled(FLevel, aLevel))
        return;
    const TLogTime now = FClock();
    // The file is checked before the line is built, so a file switch first flushes the earlier
    // lines into the file they belong to.
    EnsureFile(FileNameAt(now));

    QString line;
    line.reserve(48 + aMessage.size());
    line += QLatin1String("[LTID:");
    line += FLtidText;
    line += QLatin1String("][LT:");
    AppendLogTime(line, now);
    line += QLatin1String("][");
    line += LevelName(aLevel);
    line += QLatin1Char(']');
    line += aMessage;
    line += QLatin1String("\r\n");
    FPending += line.toUtf8();
    if (FPending.size() >= kFlushThreshold)
        Flush();
}

void TBRNLogger::EnsureFile(const QString &aName)
{
    // Names that differ only in case count as the same file.
    if (FFileStream && aName.compare(FCurrentFileName, Qt::CaseInsensitive) != 0) {
        Flush();
        CloseFile();
    }
    if (!FFileStream)
        OpenFile(aName);
}

void TBRNLogger::OpenFile(const QString &aName)
{
    // Set before the open, so a later Flush can retry this file after an open that threw.
    FCurrentFileName = aName;
    const QString dir = QFileInfo(aName).absolutePath();
    if (!QDir().mkpath(dir) && !QFileInfo(dir).isDir())
        throw ELogFile("cannot create log folder " + dir.toStdString());
    auto file = std::make_unique<QFile>(aName);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        throw ELogFile("cannot open log file " + aName.toStdString() + ": " + file->errorString().toStdString());
    FFileStream = std::move(file);
}

void TBRNLogger::CloseFile()
{
    FFileStream.reset();
}

void TBRNLogger::Flush()
{
    if (FPending.isEmpty())
        return;
    // The batch is taken out before writing, so when the write throws it is not kept for a retry.
    const QByteArray data = std::exchange(FPending, QByteArray());
    // A file deleted while the station runs is recreated; checked here, once
    // per batch, so that the collected lines land in the file that exists.
    if (!FFileStream || !QFile::exists(FCurrentFileName)) {
        CloseFile();
        OpenFile(FCurrentFileName);
    }
    if (FFileStream->write(data) != data.size())
        throw ELogFile("cannot write log file " + FCurrentFileName.toStdString() + ": " +
                       FFileStream->errorString().toStdString());
}
