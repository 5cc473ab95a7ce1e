#pragma once
// The journal's files on disk.

#include <QDateTime>
#include <QString>

// journal/halvora-journal.sqlite below the folder the station starts from.
QString DefaultJournalPath(const QString &aStartFolder);

// The name a damaged journal is moved to, beside it:
// halvora-journal.sqlite -> halvora-journal.damaged-20261213-101500.sqlite
QString DamagedJournalName(const QString &aPath, const QDateTime &aNow);

// Moves the database and its WAL and shared-memory files aside (never
// deletes them). Returns the new name of the database, empty on failure.
QString MoveJournalAside(const QString &aPath, const QDateTime &aNow, QString &aError);
