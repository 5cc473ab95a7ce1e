#pragma once
// Where the station hands its events. Record never waits on the disk.

#include "journal/JournalEvent.h"

class IJournalSink {
public:
    virtual ~IJournalSink() = default;
    virtual void Record(TJournalEvent aEvent) = 0;
};

// The sink of a station running without a journal (tests of other parts).
class TNoJournal final : public IJournalSink {
public:
    void Record(TJournalEvent) override {}
};
