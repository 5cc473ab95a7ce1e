/*
 * Places the journal file, moves a damaged one aside, and claims a file for this station with a
 * lock file beside it. ClaimJournalFile first tries the given path. Only when another live process
 * holds that lock does it fall back to names carrying this station's identity, reporting the
 * switch in its message.
 */
#include "journal/JournalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

QString DefaultJournalPath(const QString &aStartFolder)
{
    return QDir(aStartFolder).filePath(QStringLiteral("journal/halvora-journal.sqlite"));
}

QString DamagedJournalName(const QString &aPath, const QDateTime &aNow)
{
    const QFileInfo info(aPath);
    // Example: j.sqlite gives j.damaged-yyyyMMdd-HHmmss.sqlite in the same folder, the time taken
    // from aNow.
    return info.dir().filePath(
        QStringLiteral("%1.damaged-%2.%3")
            .arg(info.completeBaseName(), aNow.toString(QStringLiteral("yyyyMMdd-HHmmss")), info.suffix()));
}

QString MoveJournalAside(const QString &aPath, const QDateTime &aNow, QString &aError)
{
    QString target = DamagedJournalName(aPath, aNow);
    // Numbers are appended after the whole name, giving ....sqlite.2, then ....sqlite.3, until one
    // is free.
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

namespace {
// Held: another station has it. Empty and not held: the folder does not let
// a lock be made (the writer reports that folder itself).
struct TLockAttempt {
    std::shared_ptr<QLockFile> Lock;
    bool Held = false;
};

TLockAttempt TryLock(const QString &aPath)
{
    // A folder that cannot be made gives no lock and not held, the same as a lock file that cannot
    // be created.
    if (!QDir().mkpath(QFileInfo(aPath).absolutePath()))
        return {};
    auto lock = std::make_shared<QLockFile>(aPath + QStringLiteral(".lock"));
    // Only a lock whose process is gone is taken over, however old.
    lock->setStaleLockTime(0);
    // tryLock(0) does not wait; a failure counts as held only when another process owns the lock,
    // not for other errors.
    if (lock->tryLock(0))
        return {lock, false};
    return {nullptr, lock->error() == QLockFile::LockFailedError};
}

QString IdentityName(const QString &aIdentity)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
    // Each run of characters outside letters, digits and _ . - becomes one underscore, so "Bed
    // 3/A" gives "Bed_3_A"; an empty result gives "station", and at most 64 characters are kept.
    const QString name = QString(aIdentity).replace(unsafe, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("station") : name.left(64);
}
} // namespace

TJournalFileClaim ClaimJournalFile(const QString &aPath, const QString &aIdentity)
{
    const TLockAttempt first = TryLock(aPath);
    // Not held covers both a lock taken and a folder where no lock can be made; in the latter case
    // a null lock comes back with no message.
    if (!first.Held)
        return {aPath, first.Lock, {}};
    const QFileInfo info(aPath);
    const QString stem = info.completeBaseName() + u'-' + IdentityName(aIdentity);
    // Tries name-identity, then name-identity-2 up to -20 beside the original; for example
    // journal.sqlite and "PIN 7" give journal-PIN_7.sqlite first.
    for (int n = 1; n <= 20; ++n) {
        const QString name = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        const QString path = info.dir().filePath(name + u'.' + info.suffix());
        if (auto lock = TryLock(path).Lock)
            return {path,
                    lock,
                    QStringLiteral("Alarm journal: %1 is written by another station; this station writes %2")
                        .arg(info.fileName(), QFileInfo(path).fileName())};
    }
    // When all twenty names are taken, the original path is returned with no lock.
    return {aPath, nullptr, QStringLiteral("Alarm journal: %1 is written by another station").arg(info.fileName())};
}
