/*
 * Test helpers that open a journal's SQLite file on their own connection, read its rows, recompute
 * its hash chain from the stored rows, rewrite that chain from a given row onward, wait on the
 * event loop, and build fully filled sample events.
 */
#include "JournalTestKit.h"

#include <QSqlError>
#include <QVariant>
#include <gtest/gtest.h>

TJournalFile::TJournalFile(const QString &aPath)
{
    // The counter gives each object its own connection name, so two objects, even on one path,
    // never share a Qt connection; a failed open fails the test but still builds the object.
    static int counter = 0;
    FName = QStringLiteral("journal-test-%1").arg(++counter);
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    FDb.setDatabaseName(aPath);
    EXPECT_TRUE(FDb.open()) << FDb.lastError().text().toStdString();
}

TJournalFile::~TJournalFile()
{
    FDb.close();
    // The handle is cleared before removeDatabase, since Qt expects no QSqlDatabase to refer to a
    // connection while it is removed.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
}

std::vector<TJournalRow> TJournalFile::Rows()
{
    std::vector<TJournalRow> rows;
    QSqlQuery q(FDb);
    // Before the journal thread made the table there are no rows yet.
    q.exec(QStringLiteral("SELECT %1 FROM events ORDER BY id").arg(QLatin1String(kJournalRowColumns)));
    while (q.next())
        rows.push_back(ReadJournalRow(q));
    return rows;
}

void TJournalFile::Exec(const QString &aSql)
{
    QSqlQuery q(FDb);
    EXPECT_TRUE(q.exec(aSql)) << aSql.toStdString() << ": " << q.lastError().text().toStdString();
}

namespace {
QVariant Meta(TJournalFile &aFile, const char *aKey)
{
    QSqlQuery q(aFile.Db());
    q.prepare("SELECT value FROM meta WHERE key = ?");
    q.addBindValue(QString::fromLatin1(aKey));
    // A failed query or an absent key gives a null QVariant.
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// Walks the chain from the anchor; aEach gets each row and its full hash.
void WalkChain(TJournalFile &aFile, const std::function<void(const TJournalRow &, QByteArray &)> &aEach)
{
    const QVariant anchor = Meta(aFile, "anchor_hash");
    // Without a stored anchor the chain starts at JournalChainOrigin(); an absent old_rule_last_id
    // reads as 0, so every row with a positive id uses the full rule.
    QByteArray previous = anchor.isNull() ? JournalChainOrigin() : anchor.toByteArray();
    const qint64 oldRule = Meta(aFile, "old_rule_last_id").toLongLong();
    for (const TJournalRow &row : aFile.Rows()) {
        QByteArray full = JournalRowHash(previous, row, row.Id <= oldRule ? TChainRule::WithoutDay : TChainRule::Full);
        aEach(row, full);
        // Each row's full hash is the previous one for the next row, so changing one row changes
        // every later hash.
        previous = full;
    }
}
} // namespace

void RehashChainFrom(TJournalFile &aFile, qint64 aFromId)
{
    aFile.Exec("DROP TRIGGER IF EXISTS entries_append_only");
    QByteArray head;
    qint64 headId = 0;
    // Hashes are made from row contents, not from stored hashes, so the updates made during the
    // walk do not change later results; rows before aFromId are walked only to carry the chain
    // forward.
    WalkChain(aFile, [&](const TJournalRow &aRow, QByteArray &aFull) {
        if (aRow.Id >= aFromId) {
            QSqlQuery q(aFile.Db());
            q.prepare("UPDATE entries SET hash = ? WHERE id = ?");
            q.addBindValue(JournalRowCheck(aFull, TChainRule::Full));
            q.addBindValue(aRow.Id);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        // The last row walked becomes the recorded head; an empty file records an empty hash and
        // id 0.
        head = aFull;
        headId = aRow.Id;
    });
    QSqlQuery q(aFile.Db());
    q.prepare("INSERT OR REPLACE INTO meta VALUES('head_hash', ?), ('head_id', ?)");
    q.addBindValue(head);
    q.addBindValue(headId);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

QByteArray FullHashAt(TJournalFile &aFile, qint64 aRowId)
{
    QByteArray found;
    WalkChain(aFile, [&](const TJournalRow &aRow, QByteArray &aFull) {
        if (aRow.Id == aRowId)
            found = aFull;
    });
    return found;
}

bool WaitUntil(const std::function<bool()> &aDone, int aTimeoutMs)
{
    QDeadlineTimer deadline(aTimeoutMs);
    // aDone is tested before the deadline, so a condition already met returns true even with a
    // zero timeout; between tries, events run for up to 20 ms and the thread sleeps 5 ms.
    while (!aDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

TJournalEvent SampleEvent(TJournalKind aKind, const QDateTime &aTime, const QString &aTag)
{
    TJournalEvent e = JournalEvent(aKind, aTime);
    // The texts carry non-ASCII letters, a quote and a newline, so writing and reading them back
    // tests encoding and quoting.
    e.ServerTime = aTime.toUTC().toString(Qt::ISODate);
    e.Bed = QStringLiteral("BED-%1").arg(aTag);
    e.Device = QStringLiteral("dev %1").arg(aTag);
    e.Parameter = QStringLiteral("SpO₂");
    e.Value = QStringLiteral("88");
    e.Severity = QStringLiteral("high");
    e.Description = QStringLiteral("Désaturation, \"%1\"\nsecond line").arg(aTag);
    e.Guid = QStringLiteral("guid-%1").arg(aTag);
    e.Destination = QStringLiteral("/topic/alarm");
    e.Actor = QStringLiteral("7001 Zoë");
    e.Detail = aTag;
    return e;
}
