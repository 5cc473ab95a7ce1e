#pragma once
// What the store, retention and verify share about the chain on an open
// connection: the meta keys, reading the chain's start, walking the rows and
// writing rows inside a caller's transaction. Not for the views.

#include "journal/JournalStore.h"

#include <QSqlQuery>
#include <QVariant>

const QString kAnchorKey = QStringLiteral("anchor_hash"); // the full hash of the last row retention removed
const QString kAnchorIdKey = QStringLiteral("anchor_id");
const QString kHeadIdKey = QStringLiteral("head_id"); // the last row written, and its full hash
const QString kHeadHashKey = QStringLiteral("head_hash");
const QString kOldRuleKey = QStringLiteral("old_rule_last_id"); // rows up to it hashed without their day
const QString kOldAnchorKey = QStringLiteral("old_anchor_id");  // where a version without prune rows left the start
const QString kJournalIdKey = QStringLiteral("journal_id");

std::optional<QVariant> ReadJournalMeta(QSqlDatabase &aDb, const QString &aKey, QSqlError &aError);
bool WriteJournalMeta(QSqlQuery &aQuery, const QString &aKey, const QVariant &aValue);

struct TChainStart {
    QByteArray Anchor;
    qint64 AnchorId = 0;
    qint64 OldRuleLastId = 0;
};

std::optional<TChainStart> ReadChainStart(QSqlDatabase &aDb, QSqlError &aError);

// Feeds the rows with ids below aEndId (0: all) to aVerifier.
bool WalkJournalRows(QSqlDatabase &aDb, TChainVerifier &aVerifier, qint64 aEndId, QSqlError &aError);

// Inserts the events after aHead inside the caller's transaction, and the new head.
bool InsertJournalRows(QSqlDatabase &aDb, TChainHead &aHead, const std::vector<TJournalEvent> &aEvents,
                       QSqlError &aError);
