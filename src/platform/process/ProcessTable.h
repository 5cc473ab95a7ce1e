#pragma once
// The running processes of the machine with their image names.
#include <QString>
#include <vector>

struct TProcess {
    QString Process;   // image name: the executable's file name
    QString ImagePath; // the executable's full path; empty when it cannot be read
    quint32 PID = 0;
};

// Every live process (zombies and kernel threads left out).
std::vector<TProcess> ReadProcessTable();

// Pids that are never ended: 0, 1 and the calling process itself.
bool IsProtectedPid(quint32 pid);

// Ends the process at once (SIGKILL). False for protected pids and when the
// system refuses (gone already, another user's process).
bool EndProcessById(quint32 pid);
