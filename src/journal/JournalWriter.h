#pragma once
// The journal's own thread: it owns the SQLite connection, gathers the
// events handed to it and writes them in one transaction at most every
// FlushIntervalMs. A file that cannot be opened or written is retried; the
// events wait in memory meanwhile (up to MaxPending, then the oldest go and a
// gap row says how many). A damaged file is moved aside and a new one begun.

#include "journal/JournalSink.h"
#include "journal/JournalStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QLockFile;

struct TJournalOptions {
    QString Path;
    int RetentionDays = 400;
    int FlushIntervalMs = 100;
    int RetryIntervalMs = 5000;
    std::size_t MaxPending = 200000;
    // Names this station's own file when another station writes Path (empty: the host's name).
    QString Identity{};
    // Shown from the start and kept (set by TJournal when it writes another file than asked).
    QString StartNotice{};
    // The wall clock retention goes by (tests set it ahead).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
};

class TJournalWriter final : public QObject {
    Q_OBJECT
public:
    explicit TJournalWriter(TJournalOptions aOptions);
    ~TJournalWriter() override;

    // Run on the journal thread.
    void Start();
    void Append(const TJournalEvent &aEvent);
    // Events of the run before this one that it could not write (a crash):
    // only those later than the last row of that run are kept.
    void AppendMissed(const std::vector<TJournalEvent> &aEvents);
    // Writes what waits now rather than at the next batch; true when nothing
    // is left waiting.
    bool WritePending();
    void Stop(QThread *aOwner);

Q_SIGNALS:
    // Empty when the journal works; otherwise what the station shows.
    void NoticeChanged(const QString &aNotice);
    // For the error log: each fault once, when it starts.
    void Fault(const QString &aText);
    // The chain's head as the system log was given it, for the error log too.
    void Witnessed(const QString &aLine);

private:
    bool Open();
    void Close();
    void Flush();
    void Prune();
    void Hourly();
    void Witness(const QString &aWhy);
    bool ClockJumpedAhead(const QDateTime &aNow) const;
    QString KeptNotice() const;
    void ScheduleFlush(int aDelayMs);
    bool Damaged(const QSqlError &aError) const;
    bool Unusable(const QSqlError &aError, const QString &aDoing);
    bool MoveAside(const QString &aReason);
    void SetFault(const QString &aNotice);
    void SetNotice(const QString &aNotice);

    TJournalOptions FOptions;
    QString FConnection;
    QSqlDatabase FDb;
    bool FOpen = false;
    TChainHead FHead;
    qint64 FPreviousRunEndMs = -1; // -1: not known yet
    std::vector<TJournalEvent> FMissed;
    std::deque<TJournalEvent> FPending;
    qint64 FDropped = 0;
    QString FJournalId;
    qint64 FStartWallMs = 0;
    QElapsedTimer FRunClock; // against the wall clock: a clock set ahead while running
    QString FNotice;
    QString FDamageNotice;     // stays shown: a file was moved aside
    QString FPruneNotice;      // stays shown while retention holds back
    QString FClockAheadNotice; // once the clock was seen ahead, no prune for the rest of the run
    QTimer *FFlushTimer = nullptr;
    QTimer *FDayTimer = nullptr;
};

// The station's side: hands events to the journal thread and never waits on
// it, but in Flush, as the station ends on purpose. It claims its file first:
// a second station on the same folder writes a file of its own.
class TJournal final : public QObject, public IJournalSink {
    Q_OBJECT
public:
    explicit TJournal(TJournalOptions aOptions, QObject *aParent = nullptr);
    // Writes what is still waiting, waiting for the thread a bounded time.
    ~TJournal() override;

    void Record(TJournalEvent aEvent) override;
    bool Flush(int aWaitMs) override;
    void RecordMissed(std::vector<TJournalEvent> aEvents);
    QString Notice() const { return FNotice; }
    QString Path() const { return FPath; }

Q_SIGNALS:
    void NoticeChanged(const QString &aNotice);
    void Fault(const QString &aText);
    void Witnessed(const QString &aLine);

private:
    std::shared_ptr<QLockFile> FLock; // one station writes a file
    QString FPath;
    QString FNotice;
    // Plain pointers: a thread stuck on the disk at exit is left, not destroyed.
    QThread *FThread = nullptr;
    TJournalWriter *FWriter = nullptr;
};
