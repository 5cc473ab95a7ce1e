#pragma once
// Bounded FIFO between the logging callers and the writer thread.
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

struct TLogEntry {
    char Level = 'D';
    QString Text;
};

class TLogQueue {
public:
    explicit TLogQueue(std::size_t aCapacity);

    // Waits while the queue is full. Answers false (entry dropped) once the
    // queue is closed, also for a caller that was waiting.
    bool Push(TLogEntry aEntry);
    // Moves up to aMax entries to aOut (appended); answers how many.
    std::size_t PopBatch(std::vector<TLogEntry> &aOut, std::size_t aMax);
    void Close();
    std::size_t Size() const;
    std::size_t Capacity() const { return FCapacity; }

private:
    const std::size_t FCapacity;
    mutable std::mutex FMutex;
    std::condition_variable FNotFull;
    std::deque<TLogEntry> FItems;
    std::size_t FWaitingPushers = 0;
    bool FClosed = false;
};
