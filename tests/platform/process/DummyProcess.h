#pragma once
// Copies of the dummy helper under unique names, so that tests running side
// by side never end each other's processes.
#include "platform/process/ProcessTable.h"

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace halvora::test {

struct TDummyStart {
    quint32 pid = 0;
    QStringList arguments;
};

class TDummyProgram {
public:
    // stem: the start of the unique name, e.g. "skvx" or "halvora".
    explicit TDummyProgram(const QString &stem = QStringLiteral("skvx"));
    ~TDummyProgram(); // ends every process still running under the name

    const QString &Name() const { return fName; }
    QString Folder() const; // ends with "/"
    QString Path() const;

    // Starts a copy detached (not our child, as the supervisor's restarts are
    // not) and waits until it has recorded its start.
    quint32 Start(const QStringList &arguments = {});
    std::vector<TDummyStart> Starts() const;
    std::vector<quint32> RunningPids() const;
    // Waits up to timeoutMs until n starts are recorded.
    bool WaitForStarts(size_t n, int timeoutMs = 10000) const;
    bool WaitUntilNoneRuns(int timeoutMs = 10000) const;

private:
    QTemporaryDir fDir;
    QString fName;
};

QString UniqueName(const QString &stem);

} // namespace halvora::test
