#pragma once
// Shared pieces of the supervisor tests: a folder of its own with a
// Skorvex.ini, short timer intervals, and waiting for the end of a run.
#include "supervisor/uSkorvexWork.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for lists of texts (script lines, arguments).
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << list.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace halvora::test {

// Same steps as the real defaults, only faster; Timer2 keeps a pause long
// enough for an ended process to leave the process table.
inline TSkorvexIntervals ShortIntervals()
{
    return {1, 1, 50, 10, 100};
}

class TSkorvexFolder {
public:
    explicit TSkorvexFolder(const QByteArray &extraServiceKeys = {})
    {
        QFile ini(fOwn.filePath(QStringLiteral("Skorvex.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[service]\nStartSec=2\nTempFolder=" + TempFolder().toUtf8() + "\n" + extraServiceKeys);
    }
    QString Own() const { return fOwn.path() + QLatin1Char('/'); }
    QString TempFolder() const { return fOwn.filePath(QStringLiteral("temp")); }

private:
    QTemporaryDir fOwn;
};

// Runs the work to its end; returns the exit code, -1 when it did not end.
inline int RunToEnd(TSkorvexWork &work, const QStringList &arguments, int timeoutMs = 15000)
{
    QSignalSpy finished(&work, &TSkorvexWork::Finished);
    work.Start(arguments);
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return -1;
    return finished.first().first().toInt();
}

} // namespace halvora::test
