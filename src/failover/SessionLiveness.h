#pragma once
// Whether a listened session still reaches its broker. A destination may stay
// quiet for minutes, and a broker whose host stopped answering (a frozen
// process, a cable pulled) leaves the socket open and silent: so once a
// session has heard nothing for a while the listener asks the broker for a
// receipt, and a session that stays silent after that is taken as dead.
// Plain rule; the caller brings the clock.

#include <QtGlobal>

class TSessionLiveness {
public:
    static constexpr qint64 kQuietMs = 2000;  // silence before asking for a receipt
    static constexpr qint64 kAnswerMs = 3000; // silence after asking before giving up

    enum class TStep {
        Wait,  // nothing to do
        Probe, // ask the broker for a receipt now
        Dead,  // asked and still nothing: the session no longer reaches its broker
    };

    explicit TSessionLiveness(qint64 aNowMs, qint64 aQuietMs = kQuietMs, qint64 aAnswerMs = kAnswerMs)
        : FQuietMs(aQuietMs), FAnswerMs(aAnswerMs), FLastHeardMs(aNowMs)
    {
    }

    // Any frame arrived (a message, a receipt).
    void Heard(qint64 aNowMs)
    {
        FLastHeardMs = aNowMs;
        FAskedMs = -1;
    }

    // What to do at aNowMs; a Probe answered here counts as sent.
    TStep Next(qint64 aNowMs)
    {
        if (FAskedMs >= 0)
            return aNowMs - FAskedMs >= FAnswerMs ? TStep::Dead : TStep::Wait;
        if (aNowMs - FLastHeardMs < FQuietMs)
            return TStep::Wait;
        FAskedMs = aNowMs;
        return TStep::Probe;
    }

private:
    qint64 FQuietMs;
    qint64 FAnswerMs;
    qint64 FLastHeardMs;
    qint64 FAskedMs = -1;
};
