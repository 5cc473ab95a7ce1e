/*
 * Counts alarms per bed from the journal off the main thread and hands the results back.
 * ReadTileLoads opens the journal through WithJournalReader and counts alarms over the last
 * kTileLoadSpanMs, then turns the counts into loads. TTileLoadRefresh runs it through QtConcurrent
 * on a timer, first after FirstMs and then every IntervalMs. Answered passes every result to the
 * show callback, and only the first error of a run of errors to the fault callback.
 */
#include "bedview/load/TileLoadRefresh.h"

#include "journal/JournalBedCounts.h"
#include "journal/JournalQueries.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>

TTileLoadAnswer ReadTileLoads(const QString &aJournalPath, const QStringList &aBeds, qint64 aNowMs)
{
    TTileLoadAnswer answer;
    std::map<QString, int> counts;
    const bool read = WithJournalReader(
        aJournalPath,
        [&](QSqlDatabase &aDb) { counts = QueryBedAlarmCounts(aDb, aNowMs - kTileLoadSpanMs, aNowMs, answer.Error); },
        answer.Error);
    // A file that is no database can fail without a driver text.
    if (!read && answer.Error.isEmpty())
        answer.Error = QStringLiteral("%1 is not a readable journal").arg(aJournalPath);
    // On any error, Loads stays empty.
    if (answer.Error.isEmpty())
        answer.Loads = TileLoads(aBeds, counts);
    return answer;
}

TTileLoadRefresh::TTileLoadRefresh(QString aJournalPath, std::function<QStringList()> aBeds,
                                   std::function<void(const TTileLoadAnswer &)> aShow,
                                   std::function<void(const QString &)> aFault, TTileLoadTiming aTiming)
    : FPath(std::move(aJournalPath)), FBeds(std::move(aBeds)), FShow(std::move(aShow)), FFault(std::move(aFault)),
      FTiming(aTiming)
{
    connect(&FWatcher, &QFutureWatcher<TTileLoadAnswer>::finished, this, &TTileLoadRefresh::Answered);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // The first timeout switches the timer from FirstMs to IntervalMs; later timeouts set the
        // same interval again.
        FTimer.setInterval(FTiming.IntervalMs);
        Refresh();
    });
    FTimer.start(FTiming.FirstMs);
}

void TTileLoadRefresh::Refresh()
{
    // A tick during a running read is dropped, not queued.
    if (FWatcher.isRunning())
        return;
    // The bed list and the current time are taken here on the calling thread; QtConcurrent::run
    // copies the arguments for the pool thread.
    FWatcher.setFuture(QtConcurrent::run(ReadTileLoads, FPath, FBeds(), QDateTime::currentMSecsSinceEpoch()));
}

void TTileLoadRefresh::Answered()
{
    const TTileLoadAnswer answer = FWatcher.result();
    ++FAnswers;
    // FFaulted stays set while errors keep coming, so only the first error of a run is reported; a
    // good answer clears it.
    if (!answer.Error.isEmpty() && !FFaulted && FFault)
        FFault(answer.Error);
    FFaulted = !answer.Error.isEmpty();
    FShow(answer);
}
