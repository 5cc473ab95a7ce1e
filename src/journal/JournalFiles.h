#pragma once
// The journal's files on disk.

#include <QDateTime>
#include <QString>

#include <memory>

class QLockFile;

// journal/halvora-journal.sqlite below the folder the station starts from.
QString DefaultJournalPath(const QString &aStartFolder);

// The name a damaged journal is moved to, beside it:
// halvora-journal.sqlite -> halvora-journal.damaged-20261213-101500.sqlite
QString DamagedJournalName(const QString &aPath, const QDateTime &aNow);

// Moves the database and its WAL and shared-memory files aside (never
// deletes them). Returns the new name of the database, empty on failure.
QString MoveJournalAside(const QString &aPath, const QDateTime &aNow, QString &aError);

// The one file a station writes: aPath unless another running station holds
// it, then halvora-journal-<identity>.sqlite beside it (with -2, -3 ... when
// that is held too). The lock is held for as long as the value lives.
struct TJournalFileClaim {
    QString Path;
    std::shared_ptr<QLockFile> Lock; // empty: no file could be claimed
    QString Notice;                  // why it is not aPath
};

TJournalFileClaim ClaimJournalFile(const QString &aPath, const QString &aIdentity);
