#include "JournalTestKit.h"

#include <QSqlError>
#include <gtest/gtest.h>

TJournalFile::TJournalFile(const QString &aPath)
{
    static int counter = 0;
    FName = QStringLiteral("journal-test-%1").arg(++counter);
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    FDb.setDatabaseName(aPath);
    EXPECT_TRUE(FDb.open()) << FDb.lastError().text().toStdString();
}

TJournalFile::~TJournalFile()
{
    FDb.close();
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

bool WaitUntil(const std::function<bool()> &aDone, int aTimeoutMs)
{
    QDeadlineTimer deadline(aTimeoutMs);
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
