#pragma once
// The journal as the windows read it: each question runs on a pool thread
// with a connection of its own and hands its answer back as a future, so a
// window never waits on the disk and never sees SQL.

#include "journal/JournalQueries.h"

#include <QFuture>

template <typename T>
struct TJournalAnswer {
    T Value{};
    QString Error; // empty: the answer is complete
};

class TJournalSource {
public:
    explicit TJournalSource(QString aPath) : FPath(std::move(aPath)) {}
    const QString &Path() const { return FPath; }

    QFuture<TJournalAnswer<std::vector<TAlarmHistoryRow>>> History(const THistoryFilter &aFilter) const;
    QFuture<TJournalAnswer<std::vector<TJournalRow>>> Timeline(const QString &aGuid) const;
    QFuture<TJournalAnswer<TJournalStatistics>> Statistics(const THistoryFilter &aFilter) const;

private:
    QString FPath;
};
