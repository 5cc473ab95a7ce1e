#pragma once
// The journal's tables. The schema's version is the file's user_version;
// a file of an older version is brought up to this one, a newer one is not
// touched. Files of version 1 and 2 are brought up by copying their rows
// into the numbered layout; those rows keep their hashes and are verified by
// the rule they were written with (meta old_rule_last_id). Version 4 adds the
// derived table of alarm lives (JournalLives) and the index of a bed's
// sounds it is rebuilt with: rows and hashes stay as they are.

#include <QSqlDatabase>
#include <QString>

inline constexpr int kJournalSchemaVersion = 4;

enum class TSchemaOutcome { Ready, NewerVersion, Failed };

TSchemaOutcome EnsureJournalSchema(QSqlDatabase &aDb, QString &aError);

// The rows' table of versions 1 and 2, for making such a file in tests.
const char *JournalVersion2EventsTable();
