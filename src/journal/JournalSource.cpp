/*
 * Runs each of the source's questions on the global thread pool. Ask wraps a query function in a
 * task that opens its own reader connection to FPath, lets the query fill a TJournalAnswer's value
 * and error, and returns the task's future.
 */
#include "journal/JournalSource.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {
template <typename T, typename F>
QFuture<TJournalAnswer<T>> Ask(const QString &aPath, F aQuery)
{
    return QtConcurrent::run([aPath, aQuery] {
        TJournalAnswer<T> answer;
        // The reader and the query write into the same Error field; if the file cannot be opened
        // the query never runs and Value keeps its default.
        WithJournalReader(
            aPath, [&](QSqlDatabase &aDb) { answer.Value = aQuery(aDb, answer.Error); }, answer.Error);
        return answer;
    });
}
} // namespace

QFuture<TJournalAnswer<std::vector<TAlarmHistoryRow>>> TJournalSource::History(const THistoryFilter &aFilter) const
{
    // The filter is captured by value because the task runs after this call has returned.
    return Ask<std::vector<TAlarmHistoryRow>>(
        FPath, [aFilter](QSqlDatabase &aDb, QString &aError) { return QueryAlarmHistory(aDb, aFilter, aError); });
}

QFuture<TJournalAnswer<std::vector<TJournalRow>>> TJournalSource::Timeline(const QString &aGuid) const
{
    return Ask<std::vector<TJournalRow>>(
        FPath, [aGuid](QSqlDatabase &aDb, QString &aError) { return QueryAlarmTimeline(aDb, aGuid, aError); });
}

QFuture<TJournalAnswer<TJournalStatistics>> TJournalSource::Statistics(const THistoryFilter &aFilter) const
{
    return Ask<TJournalStatistics>(
        FPath, [aFilter](QSqlDatabase &aDb, QString &aError) { return QueryJournalStatistics(aDb, aFilter, aError); });
}
