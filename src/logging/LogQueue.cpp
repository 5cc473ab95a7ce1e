/*
 * Callers block in Push while the deque holds FCapacity entries; PopBatch takes entries from the
 * front in FIFO order and wakes blocked callers. Close releases waiting callers with false but
 * keeps queued entries for later PopBatch calls.
 */
#include "logging/LogQueue.h"

#include <algorithm>

// A capacity of zero becomes one, so Push can always make progress.
TLogQueue::TLogQueue(std::size_t aCapacity) : FCapacity(std::max<std::size_t>(aCapacity, 1)) {}

bool TLogQueue::Push(TLogEntry aEntry)
{
    std::unique_lock lock(FMutex);
    if (FItems.size() >= FCapacity && !FClosed) {
        ++FWaitingPushers;
        FNotFull.wait(lock, [this] { return FItems.size() < FCapacity || FClosed; });
        --FWaitingPushers;
    }
    if (FClosed)
        return false;
    FItems.push_back(std::move(aEntry));
    return true;
}

std::size_t TLogQueue::PopBatch(std::vector<TLogEntry> &aOut, std::size_t aMax)
{
    std::lock_guard lock(FMutex);
    const std::size_t n = std::min(aMax, FItems.size());
    for (std::size_t i = 0; i < n; ++i) {
        aOut.push_back(std::move(FItems.front()));
        FItems.pop_front();
    }
    // Skips the notify when nothing was freed or nobody waits.
    if (n > 0 && FWaitingPushers > 0)
        FNotFull.notify_all();
    return n;
}

void TLogQueue::Close()
{
    std::lock_guard lock(FMutex);
    FClosed = true;
    FNotFull.notify_all();
}

std::size_t TLogQueue::Size() const
{
    std::lock_guard lock(FMutex);
    return FItems.size();
}
