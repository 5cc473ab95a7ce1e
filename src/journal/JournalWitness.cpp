/*
 * Formats the chain-head line written to outside logs and finds such lines again in log text. The
 * hash is printed as lowercase hex (QByteArray::toHex), which is the form the parser's pattern
 * requires.
 */
#include "journal/JournalWitness.h"

#include <QRegularExpression>

QString JournalWitnessLine(const QString &aJournalId, qint64 aRowId, const QByteArray &aHash, const QString &aWhy)
{
    return QStringLiteral("journal %1 head row %2 hash %3 (%4)")
        .arg(aJournalId)
        .arg(aRowId)
        .arg(QString::fromLatin1(aHash.toHex()), aWhy);
}

std::vector<TJournalWitness> ParseJournalWitnesses(const QString &aText)
{
    // The pattern is not anchored, so a log's timestamp or prefix before the text is skipped. A
    // journal id containing whitespace would not match \S+.
    static const QRegularExpression witness(QStringLiteral("journal (\\S+) head row (\\d+) hash ([0-9a-f]{64})"));
    std::vector<TJournalWitness> found;
    for (const QString &line : aText.split(u'\n')) {
        const auto m = witness.match(line);
        // Only the first witness on a line is taken. The kept Line is the whole trimmed line,
        // prefix included.
        if (m.hasMatch())
            found.push_back({m.captured(1),
                             m.captured(2).toLongLong(),
                             QByteArray::fromHex(m.captured(3).toLatin1()),
                             line.trimmed()});
    }
    return found;
}
