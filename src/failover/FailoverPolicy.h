#pragma once
// How the station's connections go through the broker list: how long a
// connection waits before its next attempt, and when the station goes back to
// the preferred (first) broker. Plain rules; the caller brings the clock and
// the random draw.

#include <QtGlobal>

// The wait before attempt aAttempt (0: the first retry after a failure) lies
// in the upper half of a ceiling that doubles from kFirstRetryMs up to
// kMaxRetryMs: never at once, and spread so that a ward's stations do not
// retry in step. aUnit is a random draw in [0, 1).
struct TRetryBackoff {
    static constexpr int kFirstRetryMs = 500;
    static constexpr int kMaxRetryMs = 2000;
    static int DelayMs(int aAttempt, double aUnit);
};

// The address after aCurrent, round the list.
int NextBrokerIndex(int aCurrent, int aCount);

// After a move away from the preferred broker the station goes back only at a
// quiet moment and no sooner than aMinIntervalMs after the last move or the
// last try to go back, so that a preferred broker that keeps failing never
// makes the station swing.
class TReturnPolicy {
public:
    static constexpr qint64 kDefaultIntervalMs = 5 * 60 * 1000;

    explicit TReturnPolicy(qint64 aMinIntervalMs = kDefaultIntervalMs) : FMinIntervalMs(aMinIntervalMs) {}

    // The station moved (either way) or tried to go back, at aNowMs.
    void Moved(qint64 aNowMs) { FLastMoveMs = aNowMs; }
    bool ShouldReturn(int aCurrentIndex, bool aQuiet, qint64 aNowMs) const
    {
        return aCurrentIndex != 0 && aQuiet && aNowMs - FLastMoveMs >= FMinIntervalMs;
    }

private:
    qint64 FMinIntervalMs;
    qint64 FLastMoveMs = 0;
};
