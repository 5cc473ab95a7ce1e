// The alarm journal's costs. Prints "name: value" lines; each figure has a
// baseline measured in the same run:
//   journal_rows_per_s       rows through the journal thread (hash, batch, WAL commit)
//   sqlite_plain_rows_per_s  baseline: the same rows inserted in one plain transaction
//   journal_storm_share_added  main-thread CPU share of handing 5000 events/s to the
//                            journal, minus the same loop without it
//   db_mb_per_100k_alarms    file size for 100 000 alarm lives (5 rows each)
//   history_query_ms, stats_query_ms  over 1 000 000 rows; count_all_ms the baseline, and
//                            stats_query_from_rows_ms the statistics without the summaries
//   verify_ms                halvora-journal verify's work over the same rows
//   tile_load_refresh_ms     the tiles' alarm loads of 101 beds over 30 days of 420 000 alarms,
//                            read on a pool thread (median of five); tile_load_from_rows_ms the
//                            baseline: the same counts from the rows alone
//   huddle_sheet_ms, shift_stats_ms  the huddle sheet (figures and its document) and the shifts
//                            alone over 30 days of a 40-bed ward (420 000 alarms);
//                            huddle_baseline_history_ms the baseline: the history of the same
//                            alarms, which also reads each alarm's rows once
// `bench_journal huddle [FOLDER]` runs the huddle figures alone, the ward's
// journal kept in FOLDER when given (for a look at the sheet);
// "bench_journal tileload" runs the tile load figures alone.
#include "bedview/load/TileLoadRefresh.h"
#include "journal/JournalQueries.h"
#include "journal/JournalSchema.h"
#include "journal/JournalStore.h"
#include "journal/JournalWriter.h"
#include "journal/huddle/HuddleQuery.h"
#include "journal/huddle/sheet/HuddleSheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// AlarmLife adds one received row and four follow-up rows, so each alarm life is five rows. The
// constant sizes the reservation in Lives.
constexpr int kRowsPerAlarm = 5;

// One alarm's life: received, painted, sound, taken in charge, closed.
std::vector<TJournalEvent> AlarmLife(int aAlarm, const QDateTime &aAt)
{
    // Spreads alarms over beds BED01 to BED24. For example, alarm 25 gives 25 % 24 + 1 = 2, which
    // is BED02.
    const QString bed = QStringLiteral("BED%1").arg(aAlarm % 24 + 1, 2, 10, QLatin1Char('0'));
    // The alarm number is written as eight zero-padded hex digits, for example 255 becomes
    // 000000ff. Every alarm number therefore gets its own GUID.
    const QString guid = QStringLiteral("{%1-7c1e-4b7a-9d1e-bench}").arg(aAlarm, 8, 16, QLatin1Char('0'));
    static const char *const kSeverities[] = {"high", "medium", "low", "technical"};
    TJournalEvent received = JournalEvent(TJournalKind::AlarmReceived, aAt);
    received.Bed = bed, received.Guid = guid, received.Severity = QLatin1String(kSeverities[aAlarm % 4]);
    received.Description = QStringLiteral("SpO2 low limit violated"), received.Parameter = QStringLiteral("SpO2");
    received.Value = QString::number(80 + aAlarm % 10), received.ServerTime = aAt.toString(Qt::ISODate);
    received.Destination = QStringLiteral("/topic/alarm");
    std::vector<TJournalEvent> life{received};
    // Offsets in milliseconds after receipt: painted at 30, sound at 31, taken in charge between
    // 20 and 109 seconds depending on aAlarm % 90, and closed at 200 seconds.
    for (auto [kind, ms] : {std::pair{TJournalKind::AlarmPainted, 30},
                            {TJournalKind::SoundStarted, 31},
                            {TJournalKind::TakenInCharge, 20000 + (aAlarm % 90) * 1000},
                            {TJournalKind::AlarmClosed, 200000}}) {
        TJournalEvent e = JournalEvent(kind, aAt.addMSecs(ms));
        e.Bed = bed, e.Guid = guid;
        // Only the take-in-charge row carries an actor, and only the close row carries a detail.
        if (kind == TJournalKind::TakenInCharge)
            e.Actor = QStringLiteral("7001 Anna");
        if (kind == TJournalKind::AlarmClosed)
            e.Detail = QStringLiteral("server");
        life.push_back(e);
    }
    return life;
}

// aAlarms lives spread over aDays up to now.
std::vector<TJournalEvent> Lives(int aFirst, int aAlarms, int aDays)
{
    // aFirst offsets the alarm numbers, so separate calls with different starts produce different
    // GUIDs.
    std::vector<TJournalEvent> events;
    events.reserve(size_t(aAlarms) * kRowsPerAlarm);
    const QDateTime start = QDateTime::currentDateTime().addDays(-aDays);
    // Spaces the alarms evenly over the span. For example, 20000 alarms over one day are 86400000
    // / 20000 = 4320 ms apart. The max keeps the division valid when aAlarms is 0.
    const qint64 stepMs = qint64(aDays) * 86400000 / std::max(1, aAlarms);
    for (int i = 0; i < aAlarms; ++i)
        for (TJournalEvent &e : AlarmLife(aFirst + i, start.addMSecs(stepMs * i)))
            events.push_back(std::move(e));
    return events;
}

// Opens a reader on the file for each call. Errors are ignored, so a failing query counts as 0
// rows.
qint64 RowCount(const QString &aPath)
{
    qint64 rows = 0;
    QString error;
    WithJournalReader(
        aPath,
        [&](QSqlDatabase &aDb) {
            QSqlQuery q(aDb);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM events")) && q.next())
                rows = q.value(0).toLongLong();
        },
        error);
    return rows;
}

// The timer covers handing every event to the journal and then polling the row count until every
// event is stored. The rate is events divided by elapsed seconds, so 100 000 rows in 2 s gives 50
// 000. The 20 ms polling interval adds up to one interval of slack to the timing.
double JournalRowsPerSecond(const QString &aPath, const std::vector<TJournalEvent> &aEvents)
{
    QElapsedTimer timer;
    timer.start();
    {
        // Closing the block destroys the journal inside the timed span, so its shutdown is
        // included in the rate.
        TJournal journal(TJournalOptions{aPath, 0});
        for (const TJournalEvent &e : aEvents)
            journal.Record(e);
        while (RowCount(aPath) < qint64(aEvents.size())) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    }
    return double(aEvents.size()) / (double(timer.nsecsElapsed()) / 1e9);
}

double PlainRowsPerSecond(const QString &aPath, const std::vector<TJournalEvent> &aEvents)
{
    // Uses its own named connection so it does not clash with the journal's. WAL mode matches the
    // journal, but the flat table has no hashing or chain.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
    db.setDatabaseName(aPath);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("CREATE TABLE t(ms INTEGER, kind TEXT, bed TEXT, guid TEXT, severity TEXT, "
                          "description TEXT, value TEXT, actor TEXT, detail TEXT)"));
    // The timer starts after the table is created, so only the prepared inserts and the single
    // commit are counted.
    QElapsedTimer timer;
    timer.start();
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO t VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const TJournalEvent &e : aEvents) {
        const QVariantList values{e.StationTime.toMSecsSinceEpoch(),
                                  JournalKindName(e.Kind),
                                  e.Bed,
                                  e.Guid,
                                  e.Severity,
                                  e.Description,
                                  e.Value,
                                  e.Actor,
                                  e.Detail};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        q.exec();
    }
    db.commit();
    const double perSecond = double(aEvents.size()) / (double(timer.nsecsElapsed()) / 1e9);
    // The query and the database handle are released before removeDatabase, because Qt expects no
    // open handles on a connection when it is removed.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return perSecond;
}

// Uses the POSIX clock for the calling thread only, so work done on the journal's own thread never
// shows up in this figure.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The main thread's CPU share while it hands 5000 events a second for two
// seconds to aSink (nothing when null), the events made alike either way.
double StormShare(IJournalSink *aSink)
{
    // Prepares 2000 alarm lives (10 000 rows) before timing starts, and cycles through them by
    // index.
    const auto events = Lives(0, 2000, 1);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = ThreadCpuSeconds();
    size_t next = 0;
    // 200 ticks of 10 ms give two seconds. At 50 events per tick that is 5000 events a second.
    for (int tick = 0; tick < 200; ++tick) { // 10 ms ticks, 50 events each
        for (int i = 0; i < 50; ++i) {
            // The copy is made even when there is no sink, so the cost of copying appears in both
            // runs and cancels out in the difference.
            TJournalEvent e = events[next++ % events.size()];
            if (aSink)
                aSink->Record(std::move(e));
        }
        // Lets queued main-thread work run inside the measured span, so whatever the journal posts
        // back to this thread is counted.
        QCoreApplication::processEvents();
        // Each deadline is measured from the start, not from the previous tick, so a late tick
        // does not push back the ticks after it. Sleeping in 200 µs steps adds almost no CPU time.
        const qint64 due = qint64(tick + 1) * 10;
        while (wall.elapsed() < due)
            QThread::usleep(200);
    }
    // Returns CPU seconds divided by wall seconds. For example, 0.05 s of CPU over 2.0 s gives a
    // share of 0.025.
    return (ThreadCpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
}

// Wall-clock time of a single call, in milliseconds.
template <typename F>
double Milliseconds(F aWork)
{
    QElapsedTimer timer;
    timer.start();
    aWork();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of five runs of aWork on a pool thread, each timed there.
template <typename F>
double PoolMedianMs(F aWork)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(QtConcurrent::run([&] { return Milliseconds(aWork); }).result());
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

constexpr int kWardBeds = 101;

QString WardBed(int aIndex)
{
    // Three-digit numbering from BED001 to BED101, unlike the two-digit names used by AlarmLife
    // and WardAlarm.
    return QStringLiteral("BED%1").arg(aIndex + 1, 3, 10, QLatin1Char('0'));
}

// One alarm of a busy ward: most are heard, four in ten close by themselves
// within half a minute, the others are taken in charge within two minutes,
// one in ten after an escalation.
std::vector<TJournalEvent> WardAlarm(int aAlarm, const QDateTime &aAt)
{
    // The parameter cycles through eight values and the severity through seven. Medium appears
    // three times in seven, so it is the most common severity.
    static const char *const kParameters[] = {"SpO2", "HR", "NIBP", "RR", "Temp", "ECG lead off", "Battery", "ST"};
    static const char *const kSeverities[] = {"high", "medium", "medium", "low", "low", "technical", "medium"};
    const QString bed = QStringLiteral("BED%1").arg(aAlarm % 40 + 1, 2, 10, QLatin1Char('0'));
    const QString guid = QStringLiteral("{%1-ward-huddle}").arg(aAlarm, 8, 16, QLatin1Char('0'));
    TJournalEvent received = JournalEvent(TJournalKind::AlarmReceived, aAt);
    received.Bed = bed, received.Guid = guid, received.Parameter = QLatin1String(kParameters[aAlarm % 8]);
    received.Severity = QLatin1String(kSeverities[aAlarm % 7]);
    received.Value = QString::number(80 + aAlarm % 10);
    std::vector<TJournalEvent> life{received};
    // Adds one follow-up row at an offset from receipt. Sound rows are the only ones written
    // without the alarm's GUID.
    const auto add = [&](TJournalKind aKind, qint64 aMs, const QString &aDetail = {}) {
        TJournalEvent e = JournalEvent(aKind, aAt.addMSecs(aMs));
        e.Bed = bed, e.Detail = aDetail;
        if (aKind != TJournalKind::SoundStarted)
            e.Guid = guid;
        life.push_back(e);
    };
    add(TJournalKind::AlarmPainted, 30);
    // One alarm in five (aAlarm % 5 == 0) never starts a sound.
    if (aAlarm % 5 != 0)
        add(TJournalKind::SoundStarted, 31, QStringLiteral("alarm"));
    // Remainders 0 and 1 close by themselves between 2 and 29 seconds after receipt. For example,
    // alarm 31 has 31 % 5 = 1 and 31 % 28 = 3, so it closes at 5000 ms.
    if (aAlarm % 5 < 2) {
        add(TJournalKind::AlarmClosed, 2000 + (aAlarm % 28) * 1000, QStringLiteral("server"));
        return life;
    }
    // Taken in charge between 5 and 119 seconds after receipt.
    const qint64 taken = 5000 + (aAlarm % 115) * 1000;
    // aAlarm % 10 == 3 also means aAlarm % 5 == 3, so these alarms always reach this point. The
    // escalation comes one second before the take-in-charge, but never later than 60 s. Alarm 13
    // is taken at 18000 ms and escalated at 17000. Alarm 113 is taken at 118000 ms and escalated
    // at 60000.
    if (aAlarm % 10 == 3)
        add(TJournalKind::AlarmEscalated, std::min<qint64>(taken - 1000, 60000), QStringLiteral("level 1"));
    add(TJournalKind::TakenInCharge, taken);
    add(TJournalKind::AlarmClosed, taken + 30000, QStringLiteral("server"));
    return life;
}

// Chunks of rows written as the journal thread writes them; aAfterChunk
// (when given) sees the file after each.
void FillJournal(const QString &aPath, int aChunks, const std::function<std::vector<TJournalEvent>(int)> &aChunk,
                 const std::function<void(QSqlDatabase &, int)> &aAfterChunk = {})
{
    {
        // The enclosing block destroys this handle before removeDatabase runs after it. The schema
        // is created first if needed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(aPath);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        QString error;
        EnsureJournalSchema(db, error);
        // The chain head starts from the origin and is passed by reference, so each chunk
        // continues the chain left by the previous one. SQL errors are collected but not checked.
        TChainHead head{0, JournalChainOrigin(), 0};
        QSqlError sqlError;
        for (int chunk = 0; chunk < aChunks; ++chunk) {
            AppendJournalRows(db, head, aChunk(chunk), sqlError);
            if (aAfterChunk)
                aAfterChunk(db, chunk);
        }
        // Folds the WAL back into the main file and truncates it, so the file's size reflects
        // every row written.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// aAlarms of a 40-bed ward over aDays up to now, in time order as they reach the journal.
void WriteWard(const QString &aPath, int aAlarms, int aDays)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(-aDays);
    // For 30 days and 420 000 alarms, 2592000000 / 420000 gives a step of 6171 ms. The chunk count
    // rounds up, giving 210 chunks of 2000. The loop's min bound stops the last chunk at aAlarms
    // when the count is not a multiple of 2000.
    const qint64 stepMs = qint64(aDays) * 86400000 / aAlarms;
    constexpr int kChunk = 2000;
    FillJournal(aPath, (aAlarms + kChunk - 1) / kChunk, [&](int aChunk) {
        std::vector<TJournalEvent> events;
        for (int i = aChunk * kChunk; i < std::min(aAlarms, (aChunk + 1) * kChunk); ++i)
            for (TJournalEvent &e : WardAlarm(i, start.addMSecs(stepMs * i)))
                events.push_back(std::move(e));
        // One alarm's later rows would otherwise come before the next alarms' receipts. Sorting by
        // station time puts the chunk in arrival order, and the stable sort keeps equal times in
        // the order they were built.
        std::stable_sort(events.begin(), events.end(), [](const TJournalEvent &a, const TJournalEvent &b) {
            return a.StationTime < b.StationTime;
        });
        return events;
    });
}

void HuddleFigures(const QString &aFolder)
{
    constexpr int kDays = 30, kAlarms = 420000;
    const QString path = aFolder + QStringLiteral("/ward.sqlite");
    // The ward file is written only when it is missing, so a FOLDER given on the command line is
    // reused on later runs.
    if (!QFileInfo::exists(path))
        WriteWard(path, kAlarms, kDays);
    QString error;
    WithJournalReader(
        path,
        [&](QSqlDatabase &aDb) {
            THuddleRequest month = LastDayRequest(QDateTime::currentDateTime(), QString());
            // Widens the last-day request to start kDays + 1 days before its end.
            month.From = month.To.addDays(-kDays - 1);
            THistoryFilter history;
            // An unlimited limit makes the baseline history return every alarm in the span, and
            // that count is printed below.
            history.From = month.From, history.To = month.To, history.Limit = std::numeric_limits<int>::max();
            size_t alarms = 0;
            std::printf("huddle_baseline_history_ms: %.1f\n",
                        Milliseconds([&] { alarms = QueryAlarmHistory(aDb, history, error).size(); }));
            std::printf("huddle_alarms: %zu\n", alarms);
            qsizetype sheetSize = 0;
            std::printf("huddle_sheet_ms: %.1f\n", Milliseconds([&] {
                            sheetSize = HuddleSheetHtml(QueryHuddle(aDb, month, error), month.To).size();
                        }));
            size_t shifts = 0;
            std::printf("shift_stats_ms: %.1f\n", Milliseconds([&] {
                            const auto facts = QueryAlarmFacts(aDb, month.From, month.To, error);
                            shifts = ShiftLoad(facts,
                                               month.From.toMSecsSinceEpoch(),
                                               month.To.toMSecsSinceEpoch(),
                                               month.ShiftStarts,
                                               month.Zone)
                                         .size();
                        }));
            std::printf("huddle_shifts: %zu\n", shifts);
            const THuddleRequest lastDay = LastDayRequest(QDateTime::currentDateTime(), QString());
            std::printf("huddle_sheet_last_day_ms: %.1f\n", Milliseconds([&] {
                            // Adds the last-day sheet's length to the month sheet's, so
                            // huddle_sheet_chars is the total of both sheets.
                            sheetSize += HuddleSheetHtml(QueryHuddle(aDb, lastDay, error), lastDay.To).size();
                        }));
            std::printf("huddle_sheet_chars: %lld\n", static_cast<long long>(sheetSize));
        },
        error);
    if (!error.isEmpty())
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(error));
}

// 420 000 alarms over the 30 days up to now across 101 beds, some busier
// than others: received, taken in charge and closed.
void WriteMonth(const QString &aPath)
{
    // Three rows per alarm: received, taken in charge and closed. The step is 2592000000 / 420000
    // = 6171 ms, and 420000 / 2000 gives exactly 210 chunks.
    constexpr int kAlarms = 420000, kChunk = 2000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 stepMs = 30LL * 86400000 / kAlarms;
    const auto month = [&](int aFirst) {
        std::vector<TJournalEvent> events;
        for (int i = aFirst; i < aFirst + kChunk; ++i) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(now - 30LL * 86400000 + stepMs * i);
            const QString guid = QStringLiteral("m%1").arg(i);
            TJournalEvent received = JournalEvent(TJournalKind::AlarmReceived, at);
            // Every third alarm is limited to the first 11 beds, which makes those beds busier.
            // For example, i = 21 is a multiple of 7, so it uses 21 / 7 = 3 and lands on BED004. i
            // = 10 gives 10 % 101 = 10, which is BED011. i = 9 gives 9 % 11 = 9, which is BED010.
            received.Bed = WardBed((i % 7 == 0 ? i / 7 : i) % (i % 3 == 0 ? 11 : kWardBeds));
            received.Guid = guid, received.Severity = QLatin1String(i % 2 ? "high" : "medium");
            received.Description = QStringLiteral("SpO2 low limit violated");
            events.push_back(received);
            // Taken in charge between 20 and 79 seconds after receipt, and always closed at 200
            // seconds. Odd alarms are high, even ones medium.
            TJournalEvent taken = JournalEvent(TJournalKind::TakenInCharge, at.addSecs(20 + i % 60));
            taken.Bed = received.Bed, taken.Guid = guid, taken.Actor = QStringLiteral("7001 Anna");
            events.push_back(taken);
            TJournalEvent closed = JournalEvent(TJournalKind::AlarmClosed, at.addSecs(200));
            closed.Bed = received.Bed, closed.Guid = guid, closed.Detail = QStringLiteral("server");
            events.push_back(closed);
        }
        return events;
    };
    FillJournal(aPath, kAlarms / kChunk, [&](int aChunk) { return month(aChunk * kChunk); });
}

void TileLoadFigures(const QString &aPath)
{
    WriteMonth(aPath);
    QStringList beds;
    for (int i = 0; i < kWardBeds; ++i)
        beds << WardBed(i);
    TTileLoadAnswer answer;
    // answer keeps the result of the last of the five runs. Its error, bed count and noisiest
    // flags are reported below.
    const double refresh =
        PoolMedianMs([&] { answer = ReadTileLoads(aPath, beds, QDateTime::currentMSecsSinceEpoch()); });
    if (!answer.Error.isEmpty())
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(answer.Error));
    const auto noisiest = std::count_if(
        answer.Loads.begin(), answer.Loads.end(), [](const auto &aLoad) { return aLoad.second.Noisiest; });
    const double rows = PoolMedianMs([&] {
        QString error;
        WithJournalReader(
            aPath,
            [&](QSqlDatabase &aDb) {
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                QSqlQuery q(aDb);
                // The baseline counts rows per bed over the same kTileLoadSpanMs window ending
                // now. The empty loop steps through every result row so that reading them is timed
                // too.
                q.prepare(
                    QStringLiteral("SELECT bed, COUNT(*) FROM entries WHERE kind = 0 AND station_ms BETWEEN ? AND ?"
                                   " GROUP BY bed"));
                q.addBindValue(now - kTileLoadSpanMs);
                q.addBindValue(now);
                q.exec();
                while (q.next()) {
                }
            },
            error);
    });
    std::printf("tile_load_beds: %zu\n", answer.Loads.size());
    std::printf("tile_load_noisiest_beds: %lld\n", static_cast<long long>(noisiest));
    std::printf("tile_load_refresh_ms: %.1f\n", refresh);
    std::printf("tile_load_from_rows_ms: %.1f\n", rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Line buffering prints each figure as soon as it is ready, even when output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (const QStringList args = app.arguments(); args.value(1) == QLatin1String("huddle")) {
        // Uses the given folder when there is one, and otherwise the temporary folder, which is
        // deleted at exit.
        HuddleFigures(args.size() > 2 ? args[2] : dir.path());
        return 0;
    }
    if (app.arguments().value(1) == QLatin1String("tileload")) {
        TileLoadFigures(dir.filePath("month.sqlite"));
        return 0;
    }

    // 20 000 lives over one day, five rows each, give 100 000 rows.
    const auto lives = Lives(0, 20000, 1);
    std::printf("journal_rows_per_s: %.0f\n", JournalRowsPerSecond(dir.filePath("rate.sqlite"), lives));
    std::printf("sqlite_plain_rows_per_s: %.0f\n", PlainRowsPerSecond(dir.filePath("plain.sqlite"), lives));

    // The run without a journal comes first. The journal's block closes before printing, so its
    // thread is stopped before the figures are reported.
    const double without = StormShare(nullptr);
    double with = 0;
    {
        TJournal journal(TJournalOptions{dir.filePath("storm.sqlite"), 0});
        with = StormShare(&journal);
    }
    std::printf("storm_main_thread_share_without_journal: %.4f\n", without);
    std::printf("journal_storm_share_added: %.4f\n", with - without);

    // A million rows written as the journal thread writes them, 100 000 alarms first.
    const QString big = dir.filePath("big.sqlite");
    // 200 chunks of 1000 alarms give 200 000 alarms and 1 000 000 rows. Each chunk's Lives spans
    // the same last day, so all chunks overlap in time.
    constexpr int kChunk = 1000;
    FillJournal(
        big,
        200,
        [](int aChunk) { return Lives(aChunk * kChunk, kChunk, 1); },
        [&big](QSqlDatabase &aDb, int aChunk) {
            // After chunk 99, 100 × 1000 = 100 000 alarms have been written. The WAL is truncated
            // so the file size covers them all, reported in units of 10^6 bytes.
            if ((aChunk + 1) * kChunk == 100000) {
                QSqlQuery(aDb).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                std::printf("db_mb_per_100k_alarms: %.1f\n", double(QFileInfo(big).size()) / 1e6);
            }
        });
    QString error;
    WithJournalReader(
        big,
        [&](QSqlDatabase &aDb) {
            QSqlQuery q(aDb);
            std::printf("rows: %lld\n",
                        q.exec(QStringLiteral("SELECT COUNT(*) FROM entries")) && q.next() ? q.value(0).toLongLong()
                                                                                           : 0LL);
            std::printf("count_all_ms: %.1f\n", Milliseconds([&] {
                            QSqlQuery c(aDb);
                            c.exec(QStringLiteral("SELECT COUNT(*), SUM(bed) FROM entries"));
                            c.next();
                        }));
            THistoryFilter lastDay;
            // Only the start of the window is set, one day back.
            lastDay.From = QDateTime::currentDateTime().addDays(-1);
            std::printf("history_query_ms: %.1f\n", Milliseconds([&] { QueryAlarmHistory(aDb, lastDay, error); }));
            THistoryFilter bed;
            bed.Bed = QStringLiteral("BED07");
            std::printf("history_one_bed_query_ms: %.1f\n", Milliseconds([&] { QueryAlarmHistory(aDb, bed, error); }));
            std::printf("stats_query_ms: %.1f\n", Milliseconds([&] { QueryJournalStatistics(aDb, lastDay, error); }));
            // Baseline: the same statistics from the rows alone (a text every row matches skips the summaries).
            THistoryFilter lastDayRows = lastDay;
            lastDayRows.Text = QStringLiteral("bed");
            std::printf("stats_query_from_rows_ms: %.1f\n",
                        Milliseconds([&] { QueryJournalStatistics(aDb, lastDayRows, error); }));
            // The whole chain and the statistics' tables checked again (count_all_ms the baseline).
            bool whole = false;
            std::printf("verify_ms: %.1f\n", Milliseconds([&] { whole = VerifyJournal(aDb).Whole(); }));
            // Prints the verification result as 1 when the chain is whole and 0 otherwise.
            std::printf("verify_whole: %d\n", whole ? 1 : 0);
        },
        error);
    if (!error.isEmpty())
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(error));
    // After the main figures, the huddle and tile-load figures run in the same temporary folder.
    HuddleFigures(dir.path());
    TileLoadFigures(dir.filePath("month.sqlite"));
    return 0;
}
