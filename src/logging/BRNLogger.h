#pragma once
// File logger of the writer thread: level filter, hourly file name, one
// line per entry. Used by one thread only, so it has no lock.
#include "logging/LogFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>

// A log file that cannot be opened or written.
class ELogFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBRNLogger {
public:
    TBRNLogger(TThreadId aLoggerThreadId, const QString &aLevel, const QString &aLogFormat, const QString &aFileName,
               const QString &aFileSuffix, TLogClock aClock = {});
    ~TBRNLogger();
    TBRNLogger(const TBRNLogger &) = delete;
    TBRNLogger &operator=(const TBRNLogger &) = delete;

    void Info(const QString &aMessage) { Write('I', aMessage); }
    void Error(const QString &aMessage) { Write('E', aMessage); }
    void Trace(const QString &aMessage) { Write('T', aMessage); }
    void Debug(const QString &aMessage) { Write('D', aMessage); }
    void Warning(const QString &aMessage) { Write('W', aMessage); }
    // Entry by level letter; an unknown letter is written as debug.
    // Throws ELogFile when the file cannot be opened or written.
    void Write(char aLevel, const QString &aMessage);
    void SetLogLevel(const QString &aLogLevel) { FLevel = aLogLevel; }

    // Lines are collected and appended to the file here; the writer calls it
    // after every batch. Throws ELogFile on a write failure.
    void Flush();

    QString CurrentFileName() const { return FCurrentFileName; }
    // The file the next entry would go to at the given time.
    QString FileNameAt(const TLogTime &aTime);

private:
    void EnsureFile(const QString &aName);
    void OpenFile(const QString &aName);
    void CloseFile();

    QString FLevel;
    QString FFileName;
    QString FFileSuffix;
    QString FLogFormat;
    TLogClock FClock;
    QString FDir, FBaseName, FExtension;
    QString FLtidText;
    // The file name of the last time asked for; the pattern is formatted
    // again only when the time it can show has changed.
    bool FPatternShowsMsec = false;
    TLogTime FNameTime{-1};
    QString FNameOfTime;
    std::unique_ptr<QFile> FFileStream;
    QString FCurrentFileName;
    QByteArray FPending;
};
