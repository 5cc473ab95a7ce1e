/*
 * Turns texts and GUIDs into the row numbers of the texts and guids tables. It looks first in a
 * cache kept per table, then in the table, and inserts the text when it is absent. Numbers
 * inserted since the last Commit are listed, so Rollback can drop them from the cache when the
 * caller's transaction is undone.
 */
#include "journal/JournalCodes.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// GUIDs come new with every alarm: the memory of them is bounded.
constexpr qsizetype kMaxRemembered = 50000;
} // namespace

std::optional<TJournalCodes::TCode> TJournalCodes::Code(QSqlDatabase &aDb, TTable aTable, const QString &aText,
                                                        QSqlError &aError)
{
    // The empty text is never looked up or stored; it gets number 0 and New false.
    if (aText.isEmpty())
        return TCode{};
    QHash<QString, qint64> &known = aTable == TTable::Texts ? FTexts : FGuids;
    if (const auto found = known.constFind(aText); found != known.cend())
        return TCode{*found, false};
    // Past the bound both caches are emptied, and the list of new numbers with them, so a Rollback
    // afterwards has nothing left to forget.
    if (known.size() >= kMaxRemembered)
        Clear();
    const QString table = aTable == TTable::Texts ? QStringLiteral("texts") : QStringLiteral("guids");
    const QString column = aTable == TTable::Texts ? QStringLiteral("text") : QStringLiteral("guid");
    QSqlQuery q(aDb);
    // Only the table and column names, chosen from fixed literals above, go into the SQL text; the
    // text itself is bound.
    q.prepare(QStringLiteral("SELECT id FROM %1 WHERE %2 = ?").arg(table, column));
    q.addBindValue(aText);
    if (!q.exec()) {
        aError = q.lastError();
        return std::nullopt;
    }
    TCode code;
    if (q.next()) {
        code.Number = q.value(0).toLongLong();
    } else {
        q.prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(?)").arg(table, column));
        q.addBindValue(aText);
        if (!q.exec()) {
            aError = q.lastError();
            return std::nullopt;
        }
        code = TCode{q.lastInsertId().toLongLong(), true};
        // Recorded only for rows this call inserted, so Rollback forgets just those and keeps
        // numbers that already existed.
        FAdded.emplace_back(aTable, aText);
    }
    known.insert(aText, code.Number);
    return code;
}

void TJournalCodes::Rollback()
{
    for (const auto &[table, text] : FAdded)
        (table == TTable::Texts ? FTexts : FGuids).remove(text);
    FAdded.clear();
}

void TJournalCodes::Clear()
{
    FTexts.clear();
    FGuids.clear();
    FAdded.clear();
}
