#pragma once
// The chain's head written outside the file (the system log, the station's
// error log) and read back from what those logs print: a witness names the
// journal, a row and the full hash the chain had at that row.

#include <QByteArray>
#include <QString>

#include <vector>

struct TJournalWitness {
    QString JournalId;
    qint64 RowId = 0;
    QByteArray Hash;
    QString Line; // as it was read
};

// "journal <id> head row <n> hash <64 hex> (<why>)"
QString JournalWitnessLine(const QString &aJournalId, qint64 aRowId, const QByteArray &aHash, const QString &aWhy);

// Every witness in aText, whatever a log put before it on its line.
std::vector<TJournalWitness> ParseJournalWitnesses(const QString &aText);
