/*
 * Level methods stamp a line and push it onto a bounded queue. A thread started in the constructor
 * pops up to kBatchSize lines, writes them through a TBRNLogger it owns, then pauses for kPause.
 * TerminateThread sets the stop flag, wakes the pause and joins; the thread then closes the queue
 * and drains it within kDrainLimit. The counters are atomics, so observers may read them from any
 * thread.
 */
#include "logging/LoggerWriter.h"

#include <QtGlobal>

TLoggerWriter::TLoggerWriter(const QString &aFileName, std::shared_ptr<ILoggerInformation> aObject,
                             const QString &aAppName, TLoggerTypes aLoggerTypes, const QString &aLevel,
                             const QString &aLogFormat, TThreadId aThreadId, TLogClock aClock)
    : FFileName(aFileName), FObject(std::move(aObject)), FAppName(aAppName), FLoggerTypes(aLoggerTypes), FLevel(aLevel),
      FLogFormat(aLogFormat), FThreadId(aThreadId), FClock(aClock ? std::move(aClock) : SystemLogClock())
{
    // The thread starts in the body, after every member it reads is constructed.
    FThread = std::thread([this] { Run(); });
}

TLoggerWriter::~TLoggerWriter()
{
    TerminateThread();
}

void TLoggerWriter::Info(const QString &aMessage, TThreadId aId)
{
    Queue('I', aMessage, aId);
}
void TLoggerWriter::Error(const QString &aMessage, TThreadId aId)
{
    Queue('E', aMessage, aId);
}
void TLoggerWriter::Trace(const QString &aMessage, TThreadId aId)
{
    Queue('T', aMessage, aId);
}
void TLoggerWriter::Debug(const QString &aMessage, TThreadId aId)
{
    Queue('D', aMessage, aId);
}
void TLoggerWriter::Warning(const QString &aMessage, TThreadId aId)
{
    Queue('W', aMessage, aId);
}

void TLoggerWriter::Queue(char aLevel, const QString &aMessage, TThreadId aCurrentEventThreadId)
{
    const char *kind = "[CTID:";
    const char *timeTag = "][CT:";
    TThreadId id = 0;
    // An explicit event thread id wins (ETID/ET), then a non-zero id from the information object
    // (BTID/BT), else the calling OS thread (CTID/CT). Example: "[App][CTID:4711][CT:yyyy-mm-dd
    // hh:nn:ss.zzz] text".
    if (aCurrentEventThreadId != 0) {
        kind = "[ETID:";
        timeTag = "][ET:";
        id = aCurrentEventThreadId;
    } else if (FObject && FObject->GetThreadId() != 0) {
        kind = "[BTID:";
        timeTag = "][BT:";
        id = FObject->GetThreadId();
    } else {
        id = CurrentOsThreadId();
    }

    QString text;
    text.reserve(FAppName.size() + aMessage.size() + 56);
    text += QLatin1Char('[');
    text += FAppName;
    text += QLatin1Char(']');
    text += QLatin1String(kind);
    AppendThreadId(text, id);
    text += QLatin1String(timeTag);
    AppendLogTime(text, FClock());
    text += QLatin1String("] ");
    text += aMessage;
    // Blocks while kQueueCapacity lines wait; after termination the line is dropped silently.
    FLoggerQueue.Push(TLogEntry{aLevel, std::move(text)});
}

void TLoggerWriter::TerminateThread()
{
    // call_once keeps the destructor from joining a second time after an explicit call.
    std::call_once(FTerminateOnce, [this] {
        {
            // The flag is set under the mutex so the pause's predicate cannot miss the wake-up.
            std::lock_guard lock(FStopMutex);
            FStopRequested = true;
        }
        FStopSignal.notify_all();
        if (FThread.joinable())
            FThread.join();
    });
}

void TLoggerWriter::Run()
{
    FWriterThreadId = CurrentOsThreadId();
    FBRNLogger = std::make_unique<TBRNLogger>(FWriterThreadId.load(), FLevel, FLogFormat, FFileName, QString(), FClock);
    std::vector<TLogEntry> batch;
    batch.reserve(kBatchSize);
    // A batch popped just before the stop request is still written before Drain.
    do {
        FLoggerQueue.PopBatch(batch, kBatchSize);
        WriteBatch(batch);
    } while (PauseUnlessTerminated());
    Drain();
    FBRNLogger.reset();
}

bool TLoggerWriter::PauseUnlessTerminated()
{
    std::unique_lock lock(FStopMutex);
    // wait_for with a predicate answers the predicate, so a stop request gives false and ends the
    // loop; otherwise it returns after kPause.
    return !FStopSignal.wait_for(lock, kPause, [this] { return FStopRequested; });
}

// Closing or crashing stations must not lose their last lines: what is
// queued when termination is asked for is still written, within a time
// limit so that a stalled disk cannot hold up shutdown. Later calls are
// dropped.
void TLoggerWriter::Drain()
{
    FLoggerQueue.Close();
    const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
    std::vector<TLogEntry> batch;
    // The deadline is checked only before each batch, so a batch already started is finished.
    while (std::chrono::steady_clock::now() < deadline && FLoggerQueue.PopBatch(batch, kBatchSize) > 0)
        WriteBatch(batch);
    const std::size_t lost = FLoggerQueue.Size();
    if (lost > 0)
        qWarning("log writer stopped with %zu lines unwritten", lost);
}

std::size_t TLoggerWriter::WriteBatch(std::vector<TLogEntry> &aBatch)
{
    std::size_t written = 0;
    // A log file that cannot be opened or written costs the lines, not the
    // station: the failure is reported once and writing resumes when the
    // file becomes usable again.
    auto failed = [this](const std::exception &e, std::size_t lines) {
        FFailed += lines;
        if (!FFailing)
            qWarning("log writer: %s", e.what());
        FFailing = true;
    };
    // Each line is caught on its own, so one failing write does not skip the rest.
    for (TLogEntry &entry : aBatch) {
        try {
            FBRNLogger->Write(entry.Level, entry.Text);
            ++written;
        } catch (const std::exception &e) {
            failed(e, 1);
        }
    }
    try {
        FBRNLogger->Flush();
        if (written > 0)
            FFailing = false;
    } catch (const std::exception &e) {
        // After a failed flush it is unknown which written lines reached the file, so all of them
        // count as failed. Example: of 10 lines, 1 write throws and the flush throws, so FFailed
        // grows by 1, then by 9.
        failed(e, written);
        written = 0;
    }
    FProcessed += aBatch.size();
    aBatch.clear();
    return written;
}
