#pragma once
// Reading a journal file back in tests, on a connection of the test's own.

#include "journal/JournalStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <ostream>
#include <vector>

// Texts as text in test failures, not as arrays of UTF-16 units.
inline void PrintTo(const QString &aText, std::ostream *aOut)
{
    *aOut << '"' << aText.toStdString() << '"';
}

// A connection to a journal file for the length of a scope.
class TJournalFile {
public:
    explicit TJournalFile(const QString &aPath);
    ~TJournalFile();
    TJournalFile(const TJournalFile &) = delete;
    TJournalFile &operator=(const TJournalFile &) = delete;

    QSqlDatabase &Db() { return FDb; }
    std::vector<TJournalRow> Rows();
    // Runs one statement; fails the test when it fails.
    void Exec(const QString &aSql);

private:
    QString FName;
    QSqlDatabase FDb;
};

// What someone with the file in hand can do: hash the chain again from row
// aFromId to the end and record the new head, as the journal would have.
void RehashChainFrom(TJournalFile &aFile, qint64 aFromId);

// The chain's full hash after row aRowId, as a witness line names it.
QByteArray FullHashAt(TJournalFile &aFile, qint64 aRowId);

// Spins the event loop until aDone or the deadline.
bool WaitUntil(const std::function<bool()> &aDone, int aTimeoutMs = 10000);

// An event of aKind at aTime with every text field filled from aTag.
TJournalEvent SampleEvent(TJournalKind aKind, const QDateTime &aTime, const QString &aTag);
