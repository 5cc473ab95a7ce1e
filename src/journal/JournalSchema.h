#pragma once
// The journal's tables. The schema's version is the file's user_version;
// a file of an older version is brought up to this one, a newer one is not
// touched.

#include <QSqlDatabase>
#include <QString>

inline constexpr int kJournalSchemaVersion = 2;

enum class TSchemaOutcome { Ready, NewerVersion, Failed };

TSchemaOutcome EnsureJournalSchema(QSqlDatabase &aDb, QString &aError);
