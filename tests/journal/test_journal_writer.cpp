// The journal thread against real files: what is recorded comes back field
// for field; a flush writes it at once; a folder that cannot hold the file,
// a damaged file and a full disk each show a notice, lose nothing recorded
// meanwhile once the fault is gone, and a damaged file is kept.

#include "JournalTestKit.h"
#include "journal/JournalWriter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <mutex>

namespace {

// Builds options for one journal path with a 100 ms retry interval, so a journal that hit a fault
// tries again quickly enough for WaitUntil to see it recover; every other option keeps the
// TJournalOptions default.
TJournalOptions Options(const QString &aPath)
{
    TJournalOptions options;
    options.Path = aPath;
    options.RetryIntervalMs = 100;
    return options;
}

// All events share one base time and step 1 ms apart, with the detail set to the tag plus the
// index. For example, Burst(3, "a") gives AlarmReceived events at now, now+1 ms and now+2 ms with
// details "a0", "a1" and "a2".
std::vector<TJournalEvent> Burst(int aCount, const QString &aTag)
{
    std::vector<TJournalEvent> events;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < aCount; ++i)
        events.push_back(SampleEvent(TJournalKind::AlarmReceived, now.addMSecs(i), aTag + QString::number(i)));
    return events;
}

// Keeps only each row's Event, in file order, so what was read can be compared directly with what
// was recorded.
std::vector<TJournalEvent> EventsOf(const std::vector<TJournalRow> &aRows)
{
    std::vector<TJournalEvent> events;
    for (const TJournalRow &row : aRows)
        events.push_back(row.Event);
    return events;
}

// Milliseconds survive the file; the time zone does not need to.
std::vector<TJournalEvent> AsStored(std::vector<TJournalEvent> aEvents)
{
    // Rebuilding from epoch milliseconds turns the expected time into the same form as the one
    // read back, so the comparison checks only the instant.
    for (TJournalEvent &e : aEvents)
        e.StationTime = QDateTime::fromMSecsSinceEpoch(e.StationTime.toMSecsSinceEpoch());
    return aEvents;
}

TEST(JournalWriter, RecordsEveryFieldAndTheChainVerifies)
{
    QTemporaryDir dir;
    // The "journal" folder does not exist yet, so the journal must create it before the file can
    // appear.
    const QString path = dir.filePath("journal/halvora-journal.sqlite");
    auto events = Burst(250, "a");
    // Two kinds besides AlarmReceived make the round trip check more than one kind.
    events[7].Kind = TJournalKind::HelpConfirmed;
    events[8].Kind = TJournalKind::ConfigurationSaved;
    {
        TJournal journal(Options(path));
        for (const TJournalEvent &e : events)
            journal.Record(e);
        // Waits only for the file to exist; the remaining rows depend on the write at close.
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(path); }));
    } // the rest is written when the journal closes
    TJournalFile file(path);
    // Every field and the order of all 250 events must come back.
    EXPECT_EQ(EventsOf(file.Rows()), AsStored(events));
    EXPECT_FALSE(VerifyJournal(file.Db()).Break.has_value());
    QSqlQuery q(file.Db());
    ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
    EXPECT_EQ(q.value(0).toString(), "wal");
}

TEST(JournalWriter, RowsAppearWithinABatchIntervalWhileTheStationRuns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("j.sqlite");
    TJournal journal(Options(path));
    journal.Record(SampleEvent(TJournalKind::AlarmPainted, QDateTime::currentDateTime(), "p"));
    // The journal stays open here, so the row can only come from a timed batch. Each check opens a
    // fresh TJournalFile so it reads what is on disk at that moment.
    EXPECT_TRUE(WaitUntil(
        [&] {
            TJournalFile file(path);
            return file.Rows().size() == 1;
        },
        2000));
}

// Before the supervisor ends the station: what was recorded is in the file
// when Flush returns, long before the next batch; a file that cannot be
// written says so and keeps the rows for its retry.
TEST(JournalWriter, FlushWritesEverythingRecordedBeforeItReturns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal/halvora-journal.sqlite");
    // A plain file named "journal" takes the folder's place, so the folder cannot be created.
    QFile blocker(dir.filePath("journal"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TJournalOptions options = Options(path);
    // With both intervals at a minute, neither a batch nor a retry can write during the test;
    // anything in the file got there through Flush.
    options.FlushIntervalMs = 60000;
    options.RetryIntervalMs = 60000;
    TJournal journal(options);
    const auto refused = Burst(3, "refused");
    for (const TJournalEvent &e : refused)
        journal.Record(e);
    EXPECT_FALSE(journal.Flush(2000)) << "the folder cannot be made";

    // Once the blocker is gone, a single Flush must write the three refused rows ahead of the
    // three new ones, in the order they were recorded.
    ASSERT_TRUE(QFile::remove(dir.filePath("journal")));
    const auto events = Burst(3, "ending");
    for (const TJournalEvent &e : events)
        journal.Record(e);
    EXPECT_TRUE(journal.Flush(2000));
    TJournalFile file(path);
    auto all = refused;
    all.insert(all.end(), events.begin(), events.end());
    EXPECT_EQ(EventsOf(file.Rows()), AsStored(all));
}

TEST(JournalWriter, AFolderThatCannotHoldTheFileShowsANoticeAndTheRowsFollowOnceItCan)
{
    QTemporaryDir dir;
    // A file where the journal's folder should be: nothing can be created below it.
    QFile blocker(dir.filePath("journal"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath("journal/halvora-journal.sqlite");

    TJournal journal(Options(path));
    // Counts each Fault emission. The test expects one, however many retries fail.
    QSignalSpy faults(&journal, &TJournal::Fault);
    const auto events = Burst(20, "ro");
    for (const TJournalEvent &e : events)
        journal.Record(e);
    ASSERT_TRUE(WaitUntil([&] { return !journal.Notice().isEmpty(); }));
    EXPECT_TRUE(journal.Notice().startsWith("Alarm journal not written: cannot create the folder"))
        << journal.Notice().toStdString();
    QThread::msleep(300); // several retries: the error log gets the fault once
    QCoreApplication::processEvents();
    EXPECT_EQ(faults.count(), 1);

    // Removing the blocker lets a retry create the folder. The notice clears only after the
    // waiting 20 rows are written.
    ASSERT_TRUE(QFile::remove(dir.filePath("journal")));
    ASSERT_TRUE(WaitUntil([&] { return journal.Notice().isEmpty(); }));
    TJournalFile file(path);
    EXPECT_EQ(EventsOf(file.Rows()), AsStored(events));
}

TEST(JournalWriter, ADamagedFileIsKeptAsideAndANewJournalStarts)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> damage;
    };
    const Case cases[] = {
        {"not a database",
         [](const QString &aPath) {
             QFile f(aPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         }},
        {"a page overwritten",
         [](const QString &aPath) {
             {
                 // A real journal first writes 2000 rows and closes. Then one 4096-byte span at
                 // offset 3 × 4096 is overwritten with 0x5a bytes. ASSERT_GT makes sure the file
                 // is longer than four such spans, so the overwrite lands inside it.
                 TJournal journal(Options(aPath));
                 for (const TJournalEvent &e : Burst(2000, "old"))
                     journal.Record(e);
             }
             QFile f(aPath);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_GT(f.size(), 4 * 4096);
             f.seek(3 * 4096);
             f.write(QByteArray(4096, '\x5a'));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("halvora-journal.sqlite");
        c.damage(path);
        // The damaged bytes are read before the journal opens the file, so the kept copy can be
        // compared with them byte for byte.
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        const QByteArray damagedBytes = damaged.readAll();
        damaged.close();

        TJournal journal(Options(path));
        const auto events = Burst(3, "new");
        for (const TJournalEvent &e : events)
            journal.Record(e);
        ASSERT_TRUE(WaitUntil([&] { return journal.Notice().contains("damaged"); }));
        EXPECT_TRUE(journal.Notice().contains("kept as halvora-journal.damaged-")) << journal.Notice().toStdString();
        // Exactly one kept file must match the pattern, holding the damaged bytes unchanged.
        const QStringList kept = QDir(dir.path()).entryList({"halvora-journal.damaged-*.sqlite"});
        ASSERT_EQ(kept.size(), 1);
        QFile keptFile(dir.filePath(kept.front()));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), damagedBytes);
        // A new file at the original path must end up holding only the three new rows.
        ASSERT_TRUE(WaitUntil([&] {
            TJournalFile file(path);
            return file.Rows().size() == events.size();
        }));
    }
}

// The process's file-size limit stands in for a full disk.
class FileSizeLimit {
public:
    // Saves the process's current RLIMIT_FSIZE, then lowers only the soft limit to aBytes. The
    // limit applies to the whole process, so it also holds for the journal thread's writes.
    explicit FileSizeLimit(rlim_t aBytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit limit = FSaved;
        limit.rlim_cur = aBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The destructor lifts the limit too, so an assertion that leaves the test early still
    // restores it. Calling Lift a second time just sets the saved value again.
    ~FileSizeLimit() { Lift(); }
    void Lift() { setrlimit(RLIMIT_FSIZE, &FSaved); }

private:
    // The limits as they were before construction; Lift puts them back.
    rlimit FSaved{};
};

TEST(JournalWriter, AFullDiskShowsANoticeAndTheWaitingRowsAreWrittenWhenThereIsRoomAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("j.sqlite");
    TJournal journal(Options(path));
    const auto before = Burst(5, "before");
    for (const TJournalEvent &e : before)
        journal.Record(e);
    // The five earlier rows must be on disk before the limit is set, so they are written with no
    // limit in place.
    ASSERT_TRUE(WaitUntil([&] {
        TJournalFile file(path);
        return file.Rows().size() == before.size();
    }));

    // With 256 KiB allowed, 5000 further events force the file past the limit.
    FileSizeLimit limit(256 * 1024);
    const auto during = Burst(5000, "during");
    for (const TJournalEvent &e : during)
        journal.Record(e);
    ASSERT_TRUE(WaitUntil([&] { return journal.Notice().contains("cannot write"); })) << journal.Notice().toStdString();
    limit.Lift();
    ASSERT_TRUE(WaitUntil([&] { return journal.Notice().isEmpty(); }));

    TJournalFile file(path);
    auto expected = AsStored(before);
    const auto rest = AsStored(during);
    expected.insert(expected.end(), rest.begin(), rest.end());
    // After the limit is lifted, all 5005 rows are in the file in recorded order, and the chain
    // still verifies.
    EXPECT_EQ(EventsOf(file.Rows()), expected);
    EXPECT_FALSE(VerifyJournal(file.Db()).Break.has_value());
}

TEST(JournalWriter, EventsMissedByTheRunBeforeAreAddedOnlyWhenLaterThanItsLastRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("j.sqlite");
    // The first run's only row is stamped 60 s in the past.
    const QDateTime lastRow = QDateTime::currentDateTime().addSecs(-60);
    {
        TJournal journal(Options(path));
        journal.Record(SampleEvent(TJournalKind::StationStarted, lastRow, "run1"));
    }
    TJournal journal(Options(path));
    // One missed event lies 30 s before that row and one lies 20 s after it. Only the later one
    // may be added, which gives two rows with "missed" last.
    journal.RecordMissed({SampleEvent(TJournalKind::CrashRestart, lastRow.addSecs(-30), "already seen"),
                          SampleEvent(TJournalKind::CrashRestart, lastRow.addSecs(20), "missed")});
    ASSERT_TRUE(WaitUntil([&] {
        TJournalFile file(path);
        return file.Rows().size() == 2;
    }));
    TJournalFile file(path);
    EXPECT_EQ(file.Rows().back().Event.Detail, "missed");
}

// Two stations started from one folder: the second writes a file of its own,
// named by its identity, and says so; neither write fails.
TEST(JournalWriter, ASecondStationOnTheSameFileWritesItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal/halvora-journal.sqlite");
    TJournalOptions second = Options(path);
    // The identity contains a space and a slash. The expected file name has underscores in their
    // place: "ward 3/station b" becomes "ward_3_station_b".
    second.Identity = "ward 3/station b";
    // Both journals are open at once on the same path. Only the second one moves to its own file
    // and shows a notice.
    TJournal first(Options(path));
    TJournal other(second);
    EXPECT_EQ(first.Path(), path);
    EXPECT_EQ(other.Path(), dir.filePath("journal/halvora-journal-ward_3_station_b.sqlite"));
    const auto mine = Burst(3, "first"), theirs = Burst(4, "second");
    for (const TJournalEvent &e : mine)
        first.Record(e);
    for (const TJournalEvent &e : theirs)
        other.Record(e);
    EXPECT_TRUE(first.Flush(5000));
    EXPECT_TRUE(other.Flush(5000));
    ASSERT_TRUE(WaitUntil([&] { return !other.Notice().isEmpty(); }));
    EXPECT_EQ(other.Notice(),
              "Alarm journal: halvora-journal.sqlite is written by another station; this station "
              "writes halvora-journal-ward_3_station_b.sqlite");
    EXPECT_TRUE(first.Notice().isEmpty()) << first.Notice().toStdString();
    TJournalFile a(first.Path()), b(other.Path());
    EXPECT_EQ(EventsOf(a.Rows()), AsStored(mine));
    EXPECT_EQ(EventsOf(b.Rows()), AsStored(theirs));
}

// The head goes outside the file as the journal starts and stops (and each
// hour and after each prune), as lines verify --witness reads back.
TEST(JournalWriter, TheHeadIsWitnessedAtStartAndStop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("j.sqlite");
    // The lambda connected below has no context object, so it runs in whichever thread emits
    // Witnessed. The shared list is therefore guarded.
    std::mutex guard;
    QStringList lines;
    // Each call opens a journal, records aRows events and closes it when the lambda returns.
    auto run = [&](int aRows) {
        TJournal journal(Options(path));
        QObject::connect(&journal, &TJournal::Witnessed, [&](const QString &aLine) {
            std::lock_guard lock(guard);
            lines << aLine;
        });
        for (const TJournalEvent &e : Burst(aRows, "w"))
            journal.Record(e);
    };
    // The expected lines are: the first run's stop at row 2, the second run's start at row 2, and
    // its stop at row 5.
    run(2);
    run(3);
    std::lock_guard lock(guard);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString(); // stop, start, stop
    std::vector<TJournalWitness> witnesses;
    for (const QString &line : lines)
        witnesses.push_back(ParseJournalWitnesses(line).front());
    EXPECT_TRUE(lines[0].endsWith("(stop)"));
    EXPECT_TRUE(lines[1].endsWith("(start)"));
    EXPECT_EQ(witnesses[1].RowId, 2);
    EXPECT_EQ(witnesses[2].RowId, 5);
    TJournalFile file(path);
    // Verification against the witnesses must find the chain whole, and every witness must hold.
    const TJournalVerification verified = VerifyJournal(file.Db(), witnesses);
    EXPECT_TRUE(verified.Whole());
    for (const TWitnessCheck &check : verified.Witnesses)
        EXPECT_EQ(check.What, TWitnessCheck::Holds) << check.Text.toStdString();
}

// A clock set more than the days kept ahead would have every row removed:
// nothing goes, the status line and the error log say why.
TEST(JournalWriter, AClockFarAheadRemovesNothingAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("j.sqlite");
    const auto before = Burst(5, "before");
    {
        // Five rows are written under the real clock.
        TJournal journal(Options(path));
        for (const TJournalEvent &e : before)
            journal.Record(e);
    }
    TJournalOptions ahead = Options(path);
    // The clock reads 401 days ahead while only 400 days are kept, so a prune would remove every
    // row. The notice must report 401 days past the newest row.
    ahead.RetentionDays = 400;
    ahead.Clock = [] { return QDateTime::currentDateTime().addDays(401); };
    TJournal journal(ahead);
    QSignalSpy faults(&journal, &TJournal::Fault);
    ASSERT_TRUE(WaitUntil([&] { return !journal.Notice().isEmpty(); })) << journal.Notice().toStdString();
    EXPECT_TRUE(journal.Notice().startsWith("Alarm journal: old days not removed: the clock"))
        << journal.Notice().toStdString();
    EXPECT_TRUE(journal.Notice().contains("401 days past the newest row")) << journal.Notice().toStdString();
    // Fault is emitted once, and its first argument is the same text as the notice.
    ASSERT_TRUE(WaitUntil([&] { return faults.count() == 1; }));
    EXPECT_EQ(faults.front().front().toString(), journal.Notice());
    // A row stamped under the ahead clock is still recorded. The file then holds the five old rows
    // unchanged plus the new one.
    journal.Record(SampleEvent(TJournalKind::AlarmPainted, QDateTime::currentDateTime().addDays(401), "ahead"));
    ASSERT_TRUE(journal.Flush(5000));
    TJournalFile file(path);
    const auto rows = file.Rows();
    ASSERT_EQ(rows.size(), before.size() + 1);
    EXPECT_EQ(EventsOf({rows.begin(), rows.begin() + qsizetype(before.size())}), AsStored(before));
    EXPECT_TRUE(journal.Notice().contains("old days not removed")) << "it stays shown";
}

} // namespace
