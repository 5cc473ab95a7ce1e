#pragma once
// Where the station hands its events. Record never waits on the disk; Flush
// does, a bounded time, when the station ends on purpose.

#include "journal/JournalEvent.h"

class IJournalSink {
public:
    virtual ~IJournalSink() = default;
    virtual void Record(TJournalEvent aEvent) = 0;
    // Writes every event recorded so far before the station ends: the
    // supervisor may end the process at once. Waits at most aWaitMs; false
    // when they were not all written by then.
    virtual bool Flush(int /*aWaitMs*/) { return true; }
};

// A row of aKind with its detail and actor; nothing without a journal.
inline void RecordEvent(IJournalSink *aJournal, TJournalKind aKind, const QString &aDetail = {},
                        const QString &aActor = {})
{
    if (!aJournal)
        return;
    TJournalEvent e = JournalEvent(aKind);
    e.Detail = aDetail;
    e.Actor = aActor;
    aJournal->Record(std::move(e));
}

// The sink of a station running without a journal (tests of other parts).
class TNoJournal final : public IJournalSink {
public:
    void Record(TJournalEvent) override {}
};
