/*
 * Finds processes by name through IProcessSystem and ends them. MatchingProcesses is the one
 * filter: protected PIDs are skipped and the name must match. IsNameRunning and KillName both
 * build on it, and ReadKillList supplies the names for list-file mode.
 */
#include "uKillName.h"

#include <QFile>
#include <QTextStream>

bool MatchesName(const TProcess &process, const QString &name)
{
    // An empty name matches nothing, so KillName with an empty name ends nothing.
    if (name.isEmpty())
        return false;
    // The image name is compared without regard to case, but the path is compared exactly.
    return process.Process.compare(name, Qt::CaseInsensitive) == 0 || process.ImagePath == name;
}

std::vector<TProcess> MatchingProcesses(const IProcessSystem &system, const QString &name)
{
    std::vector<TProcess> matching;
    for (TProcess &process : system.Processes()) {
        if (!IsProtectedPid(process.PID) && MatchesName(process, name))
            matching.push_back(std::move(process));
    }
    return matching;
}

bool IsNameRunning(const IProcessSystem &system, const QString &name)
{
    return !MatchingProcesses(system, name).empty();
}

int KillName(IProcessSystem &system, const QString &name)
{
    int ended = 0;
    for (const TProcess &process : MatchingProcesses(system, name)) {
        // Failed ends are not counted and do not stop the loop.
        if (system.End(process.PID))
            ++ended;
    }
    return ended;
}

QStringList ReadKillList(const QString &path)
{
    QStringList names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Lines are trimmed, and blank or whitespace-only lines are skipped.
        const QString name = in.readLine().trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}
