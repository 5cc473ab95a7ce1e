#include "journal/JournalSchema.h"

#include "journal/JournalEvent.h"
#include "journal/JournalLives.h"
#include "journal/JournalSummary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {
// Version 3. Rows hold numbers: the kind's code, texts and GUIDs by their
// number in a table of their own (NULL for none), so a row of an alarm's
// life is a few dozen bytes. `day` is the station's local date (Julian day)
// so retention and the statistics count whole days. The triggers keep rows
// and texts as written; the view `events` reads rows back as texts.
constexpr const char *kTables[] = {
    "CREATE TABLE kinds (code INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE texts (id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE)",
    "CREATE TABLE guids (id INTEGER PRIMARY KEY, guid TEXT NOT NULL UNIQUE)",
    "CREATE TABLE entries ("
    " id INTEGER PRIMARY KEY,"
    " station_ms INTEGER NOT NULL,"
    " day INTEGER NOT NULL,"
    " kind INTEGER NOT NULL,"
    " guid INTEGER, bed INTEGER, severity INTEGER, device INTEGER, parameter INTEGER, value INTEGER,"
    " description INTEGER, destination INTEGER, actor INTEGER, detail INTEGER,"
    " server_time TEXT,"
    " hash BLOB NOT NULL)",
    // Alarms received (kind 0) by time, covering what the statistics count
    // (kind too: the planner reads it from the index, where a 0 costs no byte);
    // an alarm's rows by its GUID; calls and the station's own rows (kinds
    // from 8) by kind and time.
    "CREATE INDEX entries_received ON entries(station_ms, day, bed, severity, guid, kind) WHERE kind = 0",
    "CREATE INDEX entries_guid ON entries(guid, kind) WHERE guid IS NOT NULL",
    "CREATE INDEX entries_station ON entries(kind, station_ms) WHERE kind >= 8",
    "CREATE TRIGGER entries_append_only BEFORE UPDATE ON entries"
    " BEGIN SELECT RAISE(ABORT, 'journal rows are never changed'); END",
    "CREATE TRIGGER texts_kept BEFORE UPDATE ON texts"
    " BEGIN SELECT RAISE(ABORT, 'journal rows are never changed'); END",
    "CREATE TRIGGER guids_kept BEFORE UPDATE ON guids"
    " BEGIN SELECT RAISE(ABORT, 'journal rows are never changed'); END",
    "CREATE VIEW events AS SELECT e.id AS id, e.station_ms AS station_ms, e.day AS day,"
    " COALESCE((SELECT name FROM kinds WHERE code = e.kind), '') AS kind,"
    " COALESCE(e.server_time, '') AS server_time,"
    " COALESCE((SELECT text FROM texts WHERE id = e.bed), '') AS bed,"
    " COALESCE((SELECT text FROM texts WHERE id = e.device), '') AS device,"
    " COALESCE((SELECT text FROM texts WHERE id = e.parameter), '') AS parameter,"
    " COALESCE((SELECT text FROM texts WHERE id = e.value), '') AS value,"
    " COALESCE((SELECT text FROM texts WHERE id = e.severity), '') AS severity,"
    " COALESCE((SELECT text FROM texts WHERE id = e.description), '') AS description,"
    " COALESCE((SELECT guid FROM guids WHERE id = e.guid), '') AS guid,"
    " COALESCE((SELECT text FROM texts WHERE id = e.destination), '') AS destination,"
    " COALESCE((SELECT text FROM texts WHERE id = e.actor), '') AS actor,"
    " COALESCE((SELECT text FROM texts WHERE id = e.detail), '') AS detail,"
    " e.hash AS hash FROM entries e",
};

// The table of schemas 1 and 2, kept for bringing such files up.
constexpr const char *kVersion1Events =
    "CREATE TABLE events (id INTEGER PRIMARY KEY, station_ms INTEGER NOT NULL, day INTEGER NOT NULL,"
    " kind TEXT NOT NULL, server_time TEXT NOT NULL DEFAULT '', bed TEXT NOT NULL DEFAULT '',"
    " device TEXT NOT NULL DEFAULT '', parameter TEXT NOT NULL DEFAULT '', value TEXT NOT NULL DEFAULT '',"
    " severity TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '', guid TEXT NOT NULL DEFAULT '',"
    " destination TEXT NOT NULL DEFAULT '', actor TEXT NOT NULL DEFAULT '', detail TEXT NOT NULL DEFAULT '',"
    " hash BLOB NOT NULL)";

const char *const kTextColumns[] = {
    "bed", "device", "parameter", "value", "severity", "description", "destination", "actor", "detail"};

QStringList KindRows()
{
    QStringList statements;
    for (const auto &[code, name] : JournalKindTable())
        statements << QStringLiteral("INSERT OR IGNORE INTO kinds VALUES(%1, '%2')").arg(code).arg(name);
    return statements;
}

// Rows of schema 1 and 2 copied into the numbered layout, their hashes as
// they were: they stay verifiable under the rule they were written with.
QStringList FromVersion2()
{
    QStringList statements{QStringLiteral("ALTER TABLE events RENAME TO old_events"),
                           QStringLiteral("DROP VIEW IF EXISTS events")};
    for (const char *statement : kTables)
        statements << QString::fromLatin1(statement);
    statements << KindRows();
    for (const char *column : kTextColumns)
        statements << QStringLiteral("INSERT OR IGNORE INTO texts(text) SELECT DISTINCT %1 FROM old_events"
                                     " WHERE %1 <> ''")
                          .arg(QLatin1String(column));
    statements << QStringLiteral("INSERT OR IGNORE INTO guids(guid) SELECT DISTINCT guid FROM old_events"
                                 " WHERE guid <> ''");
    QString codes;
    for (const char *column :
         {"bed", "severity", "device", "parameter", "value", "description", "destination", "actor", "detail"})
        codes += QStringLiteral(", (SELECT id FROM texts WHERE text = o.%1)").arg(QLatin1String(column));
    statements << QStringLiteral("INSERT INTO entries SELECT o.id, o.station_ms, o.day,"
                                 " COALESCE((SELECT code FROM kinds WHERE name = o.kind), -1),"
                                 " (SELECT id FROM guids WHERE guid = o.guid)%1, NULLIF(o.server_time, ''), o.hash"
                                 " FROM old_events o ORDER BY o.id")
                      .arg(codes)
               << QStringLiteral("INSERT OR REPLACE INTO meta SELECT 'old_rule_last_id', COALESCE(MAX(id), 0)"
                                 " FROM old_events")
               << QStringLiteral("INSERT OR REPLACE INTO meta SELECT 'old_anchor_id', value FROM meta"
                                 " WHERE key = 'anchor_id'")
               << QStringLiteral("DROP TABLE old_events") << QStringLiteral("DROP TABLE IF EXISTS alarm_hours")
               << QStringLiteral("DROP TABLE IF EXISTS answer_hours");
    return statements;
}

int UserVersion(QSqlDatabase &aDb)
{
    QSqlQuery q(aDb);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

const char *JournalVersion2EventsTable()
{
    return kVersion1Events;
}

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
    QStringList statements;
    if (version < 1) {
        for (const char *statement : kTables)
            statements << QString::fromLatin1(statement);
        statements << KindRows() << QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB)");
    } else if (version < 3) {
        statements << FromVersion2();
    }
    // The name witnesses give this file, so lines of another station's journal are told apart.
    if (version < 3)
        statements << QStringLiteral("INSERT OR IGNORE INTO meta(key, value) VALUES('journal_id', '%1')")
                          .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
                   << JournalSummarySchema();
    // Version 4: each alarm's life in one row, made from the rows written so far.
    statements << AlarmLivesSchema();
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
