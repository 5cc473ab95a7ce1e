/*
 * The real process system: listing and ending are passed to the process table functions, and
 * starting goes through QProcess::startDetached, which runs the program itself without a shell.
 */
#include "platform/process/ProcessSystem.h"

#include <QProcess>

std::vector<TProcess> TSystemProcesses::Processes() const
{
    return ReadProcessTable();
}

bool TSystemProcesses::End(quint32 pid)
{
    return EndProcessById(pid);
}

bool TSystemProcesses::StartDetached(const QStringList &arguments, QString *error)
{
    // An empty list or an empty program name is refused before QProcess sees it, with its own
    // error text.
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        if (error)
            *error = QStringLiteral("no program to start");
        return false;
    }
    QProcess process;
    process.setProgram(arguments.first());
    process.setArguments(arguments.mid(1));
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}
