/*
 * Applies the retry-wait and next-broker rules, with no clock and no random source of its own.
 */
#include "failover/FailoverPolicy.h"

#include <algorithm>

int TRetryBackoff::DelayMs(int aAttempt, double aUnit)
{
    const int doublings = std::clamp(aAttempt, 0, 16);
    // Attempt 0 gives a ceiling of 500 and a wait from 250 to just under 500. From attempt 2 the
    // ceiling stays at 2000, and the clamp to 16 keeps the shift small.
    const int ceiling = int(std::min<qint64>(qint64(kFirstRetryMs) << doublings, kMaxRetryMs));
    const double unit = std::clamp(aUnit, 0.0, 1.0);
    return ceiling / 2 + int(unit * (ceiling / 2));
}

int NextBrokerIndex(int aCurrent, int aCount)
{
    return aCount <= 0 ? 0 : (aCurrent + 1) % aCount;
}
