#pragma once
// The logger the station uses: callers stamp and queue lines, a writer
// thread appends them to the file in batches with a short pause between.
#include "logging/BRNLogger.h"
#include "logging/LogQueue.h"
#include "logging/uLogger.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TLoggerWriter final : public ILogger {
public:
    static constexpr std::size_t kQueueCapacity = 300000;
    static constexpr std::size_t kBatchSize = 10001;
    static constexpr std::chrono::milliseconds kPause{100};
    // Longest time TerminateThread spends writing what is still queued.
    static constexpr std::chrono::milliseconds kDrainLimit{5000};

    // The thread starts at once. aClock serves the time stamps and the file
    // names (local time when empty).
    TLoggerWriter(const QString &aFileName, std::shared_ptr<ILoggerInformation> aObject, const QString &aAppName,
                  TLoggerTypes aLoggerTypes, const QString &aLevel, const QString &aLogFormat, TThreadId aThreadId,
                  TLogClock aClock = {});
    ~TLoggerWriter() override;

    void Info(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) override;
    void Error(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) override;
    void Trace(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) override;
    void Debug(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) override;
    void Warning(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) override;
    void TerminateThread() override;

    // Observers for supervision, tests and benchmarks.
    TThreadId WriterThreadId() const { return FWriterThreadId.load(); }
    std::size_t QueuedCount() const { return FLoggerQueue.Size(); }
    // Entries taken from the queue and handled (written, filtered or failed).
    std::uint64_t ProcessedCount() const { return FProcessed.load(); }
    // Entries lost to file errors.
    std::uint64_t FailedCount() const { return FFailed.load(); }
    TLoggerTypes LoggerTypes() const { return FLoggerTypes; }
    TThreadId CreatorThreadId() const { return FThreadId; }

private:
    void Queue(char aLevel, const QString &aMessage, TThreadId aCurrentEventThreadId);
    void Run();
    std::size_t WriteBatch(std::vector<TLogEntry> &aBatch);
    void Drain();
    bool PauseUnlessTerminated();

    TLogQueue FLoggerQueue{kQueueCapacity};
    const QString FFileName;
    const std::shared_ptr<ILoggerInformation> FObject;
    const QString FAppName;
    const TLoggerTypes FLoggerTypes;
    const QString FLevel;
    const QString FLogFormat;
    const TThreadId FThreadId;
    const TLogClock FClock;

    std::unique_ptr<TBRNLogger> FBRNLogger; // writer thread only
    std::atomic<TThreadId> FWriterThreadId{0};
    std::atomic<std::uint64_t> FProcessed{0};
    std::atomic<std::uint64_t> FFailed{0};
    bool FFailing = false; // writer thread only

    std::mutex FStopMutex;
    std::condition_variable FStopSignal;
    bool FStopRequested = false;
    std::once_flag FTerminateOnce;
    std::thread FThread;
};
