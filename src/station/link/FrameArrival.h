#pragma once
// The local time a frame arrived at the station. Reading local time costs a
// system call (the C library checks the machine's zone each time), so the
// listener reads it just after handing the frame over, while the main thread
// wakes up; the main thread reads it itself only when it gets to the frame
// first. Neither waits for the other, and both give the same moment.

#include <QDateTime>

#include <atomic>

class TFrameArrival {
public:
    explicit TFrameArrival(qint64 aMsecsSinceEpoch) : FMsecs(aMsecsSinceEpoch) {}

    // Listener thread, once.
    void Note()
    {
        FLocal = QDateTime::fromMSecsSinceEpoch(FMsecs);
        FNoted.store(true, std::memory_order_release);
    }

    // Main thread: the arrival in local time.
    QDateTime Moment() const
    {
        return FNoted.load(std::memory_order_acquire) ? FLocal : QDateTime::fromMSecsSinceEpoch(FMsecs);
    }

private:
    const qint64 FMsecs;
    QDateTime FLocal; // written once before FNoted, read only after it
    std::atomic<bool> FNoted{false};
};
