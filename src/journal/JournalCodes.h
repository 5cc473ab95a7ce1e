#pragma once
// The numbers rows store for their texts and GUIDs, remembered so a batch
// looks each text up once. Numbers given in a transaction that is rolled
// back are forgotten with it.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>
#include <vector>

class TJournalCodes {
public:
    enum class TTable { Texts, Guids };
    struct TCode {
        qint64 Number = 0; // 0: the empty text, stored as NULL
        bool New = false;  // added by this call
    };

    std::optional<TCode> Code(QSqlDatabase &aDb, TTable aTable, const QString &aText, QSqlError &aError);
    void Commit() { FAdded.clear(); }
    void Rollback();
    void Clear();

private:
    QHash<QString, qint64> FTexts;
    QHash<QString, qint64> FGuids;
    std::vector<std::pair<TTable, QString>> FAdded;
};
