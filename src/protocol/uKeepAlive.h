#pragma once
// The process-wide keep-alive counter and connection-error flag, shared by
// the connection monitor thread and the main thread. Every change is atomic
// so that no reset or increment is lost.

#include "transport/StompTypes.h"

#include <QtGlobal>

#include <atomic>

class TKeepAlive {
public:
    TKeepAlive() = delete;

    static void IncrementCounter() { FCounter.fetch_add(1); }
    static qint32 GetCounter() { return FCounter.load(); }
    static void ResetCounter() { FCounter.store(0); }
    static void ResetCounterTo(qint32 aNumber) { FCounter.store(aNumber); }

    static bool IsConnectionError() { return FConnectionError.load(); }
    static void SetConnectionError(bool aError) { FConnectionError.store(aError); }

private:
    static inline std::atomic<qint32> FCounter{0};
    static inline std::atomic<bool> FConnectionError{false};
};

// The central server's keep-alive: its "f" header holds the keep-alive fields.
inline bool IsKeepAliveFrame(const IStompFrame &aFrame)
{
    return aFrame.Headers() && aFrame.Headers()->Value(QStringLiteral("f")).startsWith(u"1||||-1|0|||||");
}
