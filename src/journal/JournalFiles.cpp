#include "journal/JournalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DefaultJournalPath(const QString &aStartFolder)
{
    return QDir(aStartFolder).filePath(QStringLiteral("journal/halvora-journal.sqlite"));
}

QString DamagedJournalName(const QString &aPath, const QDateTime &aNow)
{
    const QFileInfo info(aPath);
    return info.dir().filePath(QStringLiteral("%1.damaged-%2.%3")
                                   .arg(info.completeBaseName(), aNow.toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                        info.suffix()));
}

QString MoveJournalAside(const QString &aPath, const QDateTime &aNow, QString &aError)
{
    QString target = DamagedJournalName(aPath, aNow);
    for (int n = 2; QFile::exists(target); ++n)
        target = DamagedJournalName(aPath, aNow) + QStringLiteral(".%1").arg(n);
    if (!QFile::rename(aPath, target)) {
        aError = QStringLiteral("cannot move %1 to %2").arg(aPath, target);
        return {};
    }
    // The companions belong to the damaged file; a new database must not pick them up.
    for (const char *suffix : {"-wal", "-shm"})
        if (QFile::exists(aPath + QLatin1String(suffix)))
            QFile::rename(aPath + QLatin1String(suffix), target + QLatin1String(suffix));
    return target;
}
