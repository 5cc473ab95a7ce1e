#pragma once
// Ending every process of a name, and the check that none is left.
#include "platform/process/ProcessSystem.h"

#include <QStringList>

// The image file name equals the name without regard to case, or the full
// image path equals it.
bool MatchesName(const TProcess &process, const QString &name);

// Matching processes other than 0, 1 and the supervisor itself.
std::vector<TProcess> MatchingProcesses(const IProcessSystem &system, const QString &name);
bool IsNameRunning(const IProcessSystem &system, const QString &name);

// Ends all matching processes, not only the first; those that cannot be
// ended are skipped. Returns how many were ended.
int KillName(IProcessSystem &system, const QString &name);

// The names of a list file, one a line; none when the file cannot be read.
QStringList ReadKillList(const QString &path);
