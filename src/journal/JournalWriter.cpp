/*
 * Writes journal events on a worker thread. TJournal claims the file, moves a TJournalWriter onto
 * its own thread and forwards Record, RecordMissed and Flush to it as queued calls. The writer
 * buffers events and writes them in batches after a timer. On failure it closes and retries. A
 * damaged or newer-version file is moved aside and a fresh file is started. Every hour it logs a
 * witness line and prunes old days. Its notice joins the start, damage and prune notices until a
 * write fault replaces it.
 */
#include "journal/JournalWriter.h"

#include "journal/JournalFiles.h"
#include "journal/JournalRetention.h"
#include "journal/JournalSchema.h"

#include "platform/systemlog/SystemLog.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSemaphore>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <csignal>
#include <memory>

namespace {
// SQLite's primary result codes that mean the file itself is bad.
const QString kCorrupt = QStringLiteral("11");
const QString kNotADatabase = QStringLiteral("26");

// Bounds one AppendJournalRows call. For example, 12000 pending events go in batches of 5000, 5000
// and 2000.
constexpr std::size_t kMaxRowsPerTransaction = 5000;
constexpr int kDayCheckMs = 60 * 60 * 1000; // retention and the hourly witness
constexpr qint64 kDayMs = 86400000;
constexpr const char *kSystemLogIdent = "halvora-journal";

// Each writer gets its own Qt connection name, so several writers never share a QSqlDatabase
// connection. fetchAndAddRelaxed returns the old value, so the first name ends in 0.
QString NextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("halvora-journal-writer-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString ReasonOf(const QSqlError &aError)
{
    // Prefers the driver's own message over Qt's composed text.
    const QString text = aError.databaseText().isEmpty() ? aError.text() : aError.databaseText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}
} // namespace

// Both timers are children of the writer, so they move with it when moveToThread is called.
TJournalWriter::TJournalWriter(TJournalOptions aOptions)
    : FOptions(std::move(aOptions)), FConnection(NextConnectionName()), FFlushTimer(new QTimer(this)),
      FDayTimer(new QTimer(this))
{
    FFlushTimer->setSingleShot(true);
    connect(FFlushTimer, &QTimer::timeout, this, &TJournalWriter::Flush);
    FDayTimer->setInterval(kDayCheckMs);
    connect(FDayTimer, &QTimer::timeout, this, &TJournalWriter::Hourly);
}

TJournalWriter::~TJournalWriter()
{
    Close();
}

// Runs on the writer's thread, queued by TJournal's constructor.
void TJournalWriter::Start()
{
    // A file-size limit must make a write fail, not end the station.
    std::signal(SIGXFSZ, SIG_IGN);
    // The wall time and the monotonic clock start together, giving ClockJumpedAhead its baseline.
    FStartWallMs = FOptions.Clock().toMSecsSinceEpoch();
    FRunClock.start();
    if (!FOptions.StartNotice.isEmpty()) {
        Q_EMIT Fault(FOptions.StartNotice);
        SetNotice(KeptNotice());
    }
    // If the open fails, the flush timer retries. Flush opens the file before writing anything.
    if (Open()) {
        Witness(QStringLiteral("start"));
        Prune();
    } else {
        ScheduleFlush(FOptions.RetryIntervalMs);
    }
    // The hourly timer runs even while the file is closed. Witness and Prune then return without
    // doing anything.
    FDayTimer->start();
}

void TJournalWriter::Hourly()
{
    Witness(QStringLiteral("hourly"));
    Prune();
}

void TJournalWriter::Witness(const QString &aWhy)
{
    // A LastId of 0 means no row exists yet, so there is no head to witness.
    if (!FOpen || FHead.LastId == 0)
        return;
    const QString line = JournalWitnessLine(FJournalId, FHead.LastId, FHead.LastHash, aWhy);
    platform::systemlog::Write(kSystemLogIdent, line);
    Q_EMIT Witnessed(line);
}

QString TJournalWriter::KeptNotice() const
{
    QStringList notices;
    for (const QString *notice : {&FOptions.StartNotice, &FDamageNotice, &FPruneNotice})
        if (!notice->isEmpty())
            notices << *notice;
    return notices.join(QStringLiteral("; "));
}

void TJournalWriter::Append(const TJournalEvent &aEvent)
{
    // The queue is bounded by dropping its oldest event. With MaxPending 3 and 3 events waiting, a
    // fourth drops the first and FDropped becomes 1. Flush later writes a gap row reporting the
    // count.
    if (FPending.size() >= FOptions.MaxPending) {
        FPending.pop_front();
        ++FDropped;
    }
    FPending.push_back(aEvent);
    // The timer is not restarted when already running. A burst is therefore written
    // FlushIntervalMs after its first event.
    if (!FFlushTimer->isActive())
        ScheduleFlush(FOptions.FlushIntervalMs);
}

void TJournalWriter::AppendMissed(const std::vector<TJournalEvent> &aEvents)
{
    FMissed.insert(FMissed.end(), aEvents.begin(), aEvents.end());
    // When the file is closed, the events wait for the next retry of Flush.
    if (FOpen)
        Flush();
}

bool TJournalWriter::WritePending()
{
    if (!FPending.empty() || !FMissed.empty() || FDropped > 0) {
        FFlushTimer->stop();
        Flush(); // one that fails schedules its own retry
    }
    // True only when nothing is left waiting. Flush has merged FMissed into FPending by then.
    return FPending.empty();
}

void TJournalWriter::Stop(QThread *aOwner)
{
    FDayTimer->stop();
    FFlushTimer->stop();
    // Makes one last attempt to open the file so that pending events are written.
    if (!FPending.empty() && (FOpen || Open()))
        Flush();
    // Stopped again because a failed Flush reschedules itself.
    FFlushTimer->stop();
    // Witness needs the file open, so it must come before Close.
    Witness(QStringLiteral("stop"));
    Close();
    // Handed back so the owner can delete it once this thread has ended.
    moveToThread(aOwner);
}

void TJournalWriter::ScheduleFlush(int aDelayMs)
{
    FFlushTimer->start(aDelayMs);
}

bool TJournalWriter::Open()
{
    // Closing first drops any previous connection before a new one is added under the same name.
    Close();
    const QFileInfo file(FOptions.Path);
    if (!QDir().mkpath(file.absolutePath())) {
        SetFault(QStringLiteral("cannot create the folder %1").arg(file.absolutePath()));
        return false;
    }
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    FDb.setDatabaseName(FOptions.Path);
    // Waits up to 2000 ms on a locked file before a statement fails.
    FDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!FDb.open()) {
        SetFault(QStringLiteral("cannot open %1: %2").arg(FOptions.Path, ReasonOf(FDb.lastError())));
        Close();
        return false;
    }
    QSqlQuery q(FDb);
    // WAL with NORMAL sync: a killed station loses nothing committed; only
    // a power cut may lose the last batches.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return Unusable(q.lastError(), QStringLiteral("open"));
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
        return Unusable(q.lastError(), QStringLiteral("check"));
    // Any result other than "ok" moves the file aside and opens a fresh one. A failed move returns
    // false.
    if (q.value(0).toString() != QLatin1String("ok"))
        return MoveAside(q.value(0).toString()) && Open();
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    QString error;
    switch (EnsureJournalSchema(FDb, error)) {
    case TSchemaOutcome::Ready:
        break;
    case TSchemaOutcome::NewerVersion:
        return MoveAside(error) && Open();
    case TSchemaOutcome::Failed:
        SetFault(QStringLiteral("cannot prepare %1: %2").arg(FOptions.Path, error));
        Close();
        return false;
    }
    QSqlError headError;
    const auto head = ReadChainHead(FDb, headError);
    if (!head)
        return Unusable(headError, QStringLiteral("read"));
    FHead = *head;
    FJournalId = JournalId(FDb);
    // Set only while negative, that is on the first open or after MoveAside reset it. It then
    // takes the last station time already in the file.
    if (FPreviousRunEndMs < 0)
        FPreviousRunEndMs = FHead.LastStationMs;
    FOpen = true;
    return true;
}

void TJournalWriter::Close()
{
    if (!FDb.isValid())
        return;
    FDb.close();
    // The member copy is released before removeDatabase, so no handle to the connection remains
    // when it is removed.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnection);
    FOpen = false;
}

void TJournalWriter::Flush()
{
    if (!FOpen && !Open()) {
        ScheduleFlush(FOptions.RetryIntervalMs);
        return;
    }
    if (!FMissed.empty()) {
        // Missed events at or before the previous run's end are dropped as already covered. The
        // rest are written ahead of the live events.
        std::erase_if(
            FMissed, [this](const TJournalEvent &e) { return e.StationTime.toMSecsSinceEpoch() <= FPreviousRunEndMs; });
        FPending.insert(FPending.begin(), FMissed.begin(), FMissed.end());
        FMissed.clear();
    }
    if (FDropped > 0) {
        // The gap row goes first and carries the current time, not the dropped events' times.
        TJournalEvent gap = JournalEvent(TJournalKind::JournalGap, QDateTime::currentDateTime());
        gap.Detail = QStringLiteral("%1 events lost while the journal could not be written").arg(FDropped);
        FPending.push_front(gap);
        FDropped = 0;
    }
    while (!FPending.empty()) {
        const std::size_t count = std::min(FPending.size(), kMaxRowsPerTransaction);
        const std::vector<TJournalEvent> batch(FPending.begin(), FPending.begin() + qsizetype(count));
        QSqlError error;
        // A batch is erased from FPending only after its rows were appended. A failure leaves it
        // at the front for the retry.
        if (!AppendJournalRows(FDb, FHead, batch, error)) {
            if (Damaged(error)) {
                // After a successful move and reopen, the flush runs again at once with delay 0.
                ScheduleFlush(MoveAside(ReasonOf(error)) && Open() ? 0 : FOptions.RetryIntervalMs);
                return;
            }
            SetFault(QStringLiteral("cannot write %1: %2; %3 events waiting")
                         .arg(FOptions.Path, ReasonOf(error))
                         .arg(FPending.size()));
            Close();
            ScheduleFlush(FOptions.RetryIntervalMs);
            return;
        }
        FPending.erase(FPending.begin(), FPending.begin() + qsizetype(count));
    }
    // With everything written, the notice returns to the kept notices, which replaces any write
    // fault.
    SetNotice(KeptNotice());
}

bool TJournalWriter::ClockJumpedAhead(const QDateTime &aNow) const
{
    // This is wall time elapsed minus monotonic time elapsed. For example, if the station ran 2 h
    // but the wall clock reads 28 h after start, the excess is 26 h, which is more than a day.
    return aNow.toMSecsSinceEpoch() - FStartWallMs - FRunClock.elapsed() > kDayMs;
}

void TJournalWriter::Prune()
{
    // A retention of zero or fewer days turns pruning off.
    if (!FOpen || FOptions.RetentionDays <= 0)
        return;
    const QDateTime now = FOptions.Clock();
    TPruneResult result;
    // Once set, FClockAheadNotice is not cleared here, so pruning stays off for the rest of the
    // run.
    if (!FClockAheadNotice.isEmpty()) {
        // Rows written since carry the same wrong clock: they cannot vouch for it.
        result.Outcome = TPruneOutcome::ClockAhead;
        result.Text = FClockAheadNotice;
    } else if (ClockJumpedAhead(now)) {
        result.Outcome = TPruneOutcome::ClockAhead;
        result.Text = QStringLiteral("old days not removed: the clock went ahead by %1 days while the station ran")
                          .arg((now.toMSecsSinceEpoch() - FStartWallMs - FRunClock.elapsed()) / kDayMs);
    } else {
        result = PruneJournal(FDb, FHead, now, FOptions.RetentionDays);
    }
    const QString notice = QStringLiteral("Alarm journal: ") + result.Text;
    switch (result.Outcome) {
    case TPruneOutcome::Nothing:
        FPruneNotice.clear();
        break;
    // A successful prune is always announced, and it logs a witness of the head left after the
    // removal.
    case TPruneOutcome::Pruned:
        FPruneNotice.clear();
        Q_EMIT Fault(notice);
        Witness(QStringLiteral("prune"));
        break;
    case TPruneOutcome::ClockAhead:
        FClockAheadNotice = result.Text;
        [[fallthrough]];
    case TPruneOutcome::ChainBroken:
        // Clock and chain refusals are announced only when their text changes, because Prune
        // repeats every hour.
        if (FPruneNotice != notice)
            Q_EMIT Fault(notice);
        FPruneNotice = notice;
        break;
    // A failure is announced on every attempt and leaves FPruneNotice as it was.
    case TPruneOutcome::Failed:
        Q_EMIT Fault(QStringLiteral("Alarm journal: cannot remove old days: %1").arg(ReasonOf(result.Error)));
        break;
    }
    SetNotice(KeptNotice());
}

bool TJournalWriter::Unusable(const QSqlError &aError, const QString &aDoing)
{
    // A corrupt file is moved aside and replaced, not retried.
    if (Damaged(aError))
        return MoveAside(ReasonOf(aError)) && Open();
    SetFault(QStringLiteral("cannot %1 %2: %3").arg(aDoing, FOptions.Path, ReasonOf(aError)));
    Close();
    return false;
}

bool TJournalWriter::Damaged(const QSqlError &aError) const
{
    // The native code is the exact primary code as a string. Any other string does not match.
    return aError.nativeErrorCode() == kCorrupt || aError.nativeErrorCode() == kNotADatabase;
}

bool TJournalWriter::MoveAside(const QString &aReason)
{
    Close();
    QString error;
    const QString movedTo = MoveJournalAside(FOptions.Path, QDateTime::currentDateTime(), error);
    if (movedTo.isEmpty()) {
        SetFault(QStringLiteral("%1 is damaged (%2) and %3").arg(FOptions.Path, aReason, error));
        return false;
    }
    FDamageNotice = QStringLiteral("Alarm journal was damaged (%1): kept as %2, a new journal started")
                        .arg(aReason, QFileInfo(movedTo).fileName());
    // -1 lets the next Open take the previous run's end from the new file's head.
    FPreviousRunEndMs = -1;
    Q_EMIT Fault(FDamageNotice);
    SetNotice(KeptNotice());
    return true;
}

void TJournalWriter::SetFault(const QString &aNotice)
{
    const QString notice = QStringLiteral("Alarm journal not written: %1").arg(aNotice);
    // A Fault is emitted only when the text up to the second colon changes. In "Alarm journal not
    // written: cannot write x: disk full; 3 events waiting", that text is "Alarm journal not
    // written: cannot write x". A changing reason or count therefore only updates the notice.
    if (FNotice.section(QLatin1Char(':'), 0, 1) != notice.section(QLatin1Char(':'), 0, 1))
        Q_EMIT Fault(notice);
    SetNotice(notice);
}

void TJournalWriter::SetNotice(const QString &aNotice)
{
    // Listeners hear only real changes.
    if (aNotice == FNotice)
        return;
    FNotice = aNotice;
    Q_EMIT NoticeChanged(FNotice);
}

namespace {
// Claims the file before the writer starts, so Path() names the file written.
TJournalOptions Claimed(TJournalOptions aOptions, std::shared_ptr<QLockFile> &aLock)
{
    // An empty Identity falls back to the host name. The claim may give a different path, which
    // replaces the configured one.
    TJournalFileClaim claim =
        ClaimJournalFile(aOptions.Path, aOptions.Identity.isEmpty() ? QSysInfo::machineHostName() : aOptions.Identity);
    aOptions.Path = claim.Path;
    aOptions.StartNotice = claim.Notice;
    aLock = std::move(claim.Lock);
    return aOptions;
}
} // namespace

TJournal::TJournal(TJournalOptions aOptions, QObject *aParent) : QObject(aParent), FThread(new QThread)
{
    // The claim runs before the writer exists, so FPath and the writer share the claimed path.
    // FLock holds the claim for TJournal's lifetime.
    aOptions = Claimed(std::move(aOptions), FLock);
    FPath = aOptions.Path;
    FWriter = new TJournalWriter(std::move(aOptions));
    FThread->setObjectName(QStringLiteral("journal"));
    FWriter->moveToThread(FThread);
    // The writer lives on another thread, so this lambda runs queued on TJournal's thread. FNotice
    // is therefore only touched there.
    connect(FWriter, &TJournalWriter::NoticeChanged, this, [this](const QString &aNotice) {
        FNotice = aNotice;
        Q_EMIT NoticeChanged(aNotice);
    });
    connect(FWriter, &TJournalWriter::Fault, this, &TJournal::Fault);
    // Direct: the witness at stop comes as the journal is being destroyed.
    connect(FWriter, &TJournalWriter::Witnessed, this, &TJournal::Witnessed, Qt::DirectConnection);
    FThread->start();
    // Queued, so Start runs on the journal thread once its event loop is running.
    QMetaObject::invokeMethod(FWriter, &TJournalWriter::Start, Qt::QueuedConnection);
}

TJournal::~TJournal()
{
    QThread *owner = thread();
    // The thread ends itself after Stop: a quit from here could end its
    // loop before the events still queued for it.
    QMetaObject::invokeMethod(
        FWriter,
        [w = FWriter, owner] {
            // Stop runs behind every call already queued to the writer. Only then does the thread
            // quit its own loop.
            w->Stop(owner);
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // On a timeout the writer and the thread are left undeleted, because deleting a running thread
    // is not allowed.
    if (!FThread->wait(QDeadlineTimer(5000)))
        return; // the disk holds the thread: leave it to the process's end rather than wait on
    delete FWriter;
    delete FThread;
}

void TJournal::Record(TJournalEvent aEvent)
{
    // Queued calls to one object run in order, so events are appended in the order Record was
    // called.
    QMetaObject::invokeMethod(
        FWriter, [w = FWriter, e = std::move(aEvent)] { w->Append(e); }, Qt::QueuedConnection);
}

// Queued behind every Record before it, so those are among what is written.
bool TJournal::Flush(int aWaitMs)
{
    struct TOutcome {
        QSemaphore Done;
        std::atomic<bool> Written{false};
    };
    // The shared outcome keeps the semaphore alive for the lambda even after a timed-out caller
    // has returned.
    auto outcome = std::make_shared<TOutcome>();
    QMetaObject::invokeMethod(
        FWriter,
        [w = FWriter, outcome] {
            outcome->Written = w->WritePending();
            outcome->Done.release();
        },
        Qt::QueuedConnection);
    // False both when the wait times out and when events are still waiting after the write
    // attempt.
    return outcome->Done.tryAcquire(1, aWaitMs) && outcome->Written;
}

void TJournal::RecordMissed(std::vector<TJournalEvent> aEvents)
{
    // The events are moved into the queued call and merged on the writer's thread.
    QMetaObject::invokeMethod(
        FWriter, [w = FWriter, e = std::move(aEvents)] { w->AppendMissed(e); }, Qt::QueuedConnection);
}
