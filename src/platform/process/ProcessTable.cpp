#include "platform/process/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <limits>
#include <sys/types.h>
#include <unistd.h>

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

// State letter from /proc/<pid>/stat; the command name in parentheses may
// itself contain ") ", so search from the last one.
char processState(const QString &procDir)
{
    const QByteArray stat = readSmallFile(procDir + QStringLiteral("/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return '?';
    return stat.at(close + 2);
}

QString executablePath(const QString &procDir)
{
    QString target = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    // A program replaced on disk while running still is that program.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

} // namespace

std::vector<TProcess> ReadProcessTable()
{
    std::vector<TProcess> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const quint32 pid = entry.toUInt(&isPid);
        if (!isPid)
            continue;
        const QString procDir = QStringLiteral("/proc/") + entry;
        const char state = processState(procDir);
        if (state == '?' || state == 'Z' || state == 'X')
            continue; // gone meanwhile, or dead and only waiting to be reaped
        TProcess process;
        process.PID = pid;
        process.ImagePath = executablePath(procDir);
        if (!process.ImagePath.isEmpty()) {
            process.Process = QFileInfo(process.ImagePath).fileName();
        } else {
            // Another user's process: the link is not readable, the name is.
            // Kernel threads have no command line and are left out.
            if (readSmallFile(procDir + QStringLiteral("/cmdline")).isEmpty())
                continue;
            process.Process = QString::fromUtf8(readSmallFile(procDir + QStringLiteral("/comm"))).trimmed();
        }
        if (!process.Process.isEmpty())
            processes.push_back(std::move(process));
    }
    return processes;
}

bool IsProtectedPid(quint32 pid)
{
    return pid <= 1 || pid == static_cast<quint32>(::getpid());
}

bool EndProcessById(quint32 pid)
{
    if (IsProtectedPid(pid) || pid > static_cast<quint32>(std::numeric_limits<pid_t>::max()))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}
