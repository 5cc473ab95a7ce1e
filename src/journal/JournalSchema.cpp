#include "journal/JournalSchema.h"

#include "journal/JournalSummary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Version 1. `day` is the station's local date (Julian day) so retention and
// the statistics count whole days; the update trigger keeps rows as written.
constexpr const char *kVersion1[] = {
    "CREATE TABLE events ("
    " id INTEGER PRIMARY KEY,"
    " station_ms INTEGER NOT NULL,"
    " day INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " server_time TEXT NOT NULL DEFAULT '',"
    " bed TEXT NOT NULL DEFAULT '',"
    " device TEXT NOT NULL DEFAULT '',"
    " parameter TEXT NOT NULL DEFAULT '',"
    " value TEXT NOT NULL DEFAULT '',"
    " severity TEXT NOT NULL DEFAULT '',"
    " description TEXT NOT NULL DEFAULT '',"
    " guid TEXT NOT NULL DEFAULT '',"
    " destination TEXT NOT NULL DEFAULT '',"
    " actor TEXT NOT NULL DEFAULT '',"
    " detail TEXT NOT NULL DEFAULT '',"
    " hash BLOB NOT NULL)",
    "CREATE INDEX events_day ON events(day)",
    // Covering the history's and the statistics' scans, so they read no table rows.
    "CREATE INDEX events_kind_time ON events(kind, station_ms, day, bed, severity, guid)",
    "CREATE INDEX events_bed ON events(bed, kind, station_ms)",
    "CREATE INDEX events_guid ON events(guid, kind, station_ms)",
    "CREATE TRIGGER events_append_only BEFORE UPDATE ON events"
    " BEGIN SELECT RAISE(ABORT, 'journal rows are never changed'); END",
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB)",
};

int UserVersion(QSqlDatabase &aDb)
{
    QSqlQuery q(aDb);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

TSchemaOutcome EnsureJournalSchema(QSqlDatabase &aDb, QString &aError)
{
    const int version = UserVersion(aDb);
    if (version < 0) {
        aError = aDb.lastError().text();
        return TSchemaOutcome::Failed;
    }
    if (version > kJournalSchemaVersion) {
        aError = QStringLiteral("made by a newer version (schema %1)").arg(version);
        return TSchemaOutcome::NewerVersion;
    }
    if (version == kJournalSchemaVersion)
        return TSchemaOutcome::Ready;
    // Each version's statements bring the one before it up; version 2 adds
    // the statistics' summaries, filled from the rows already there.
    QStringList statements;
    if (version < 1)
        for (const char *statement : kVersion1)
            statements << QString::fromLatin1(statement);
    statements << JournalSummarySchema();
    QSqlQuery q(aDb);
    if (!aDb.transaction()) {
        aError = aDb.lastError().text();
        return TSchemaOutcome::Failed;
    }
    for (const QString &statement : statements) {
        if (!q.exec(statement)) {
            aError = q.lastError().text();
            aDb.rollback();
            return TSchemaOutcome::Failed;
        }
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kJournalSchemaVersion)) || !aDb.commit()) {
        aError = q.lastError().text();
        aDb.rollback();
        return TSchemaOutcome::Failed;
    }
    return TSchemaOutcome::Ready;
}
