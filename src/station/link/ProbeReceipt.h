#pragma once
// The answer to a probe (IStompClient::SendProbe): the broker's RECEIPT with
// that receipt-id.

#include "transport/StompClient.h"

#include <QDateTime>

#include <functional>

// Reads until the RECEIPT for aId arrives (true) or aWaitMs have passed or
// aStop answers true (false). Other frames read meanwhile go to aOther when
// given. Throws what the session throws.
inline bool AwaitProbeReceipt(IStompClient &aClient, const QString &aId, qint64 aWaitMs,
                              const std::function<void(const StompFramePtr &)> &aOther = {},
                              const std::function<bool()> &aStop = {})
{
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + aWaitMs;
    StompFramePtr frame;
    while (QDateTime::currentMSecsSinceEpoch() < deadline && !(aStop && aStop())) {
        if (!aClient.Receive(frame, 100) || !frame)
            continue;
        if (frame->Command() == QLatin1String("RECEIPT") &&
            frame->Headers()->Value(QStringLiteral("receipt-id")) == aId)
            return true;
        if (aOther)
            aOther(frame);
    }
    return false;
}
