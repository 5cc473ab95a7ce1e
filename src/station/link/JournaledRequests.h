#pragma once
// Every outcome of a nurse's request is a row of the journal: sent, or not
// sent with the reason (the nurse is shown it where she asked). Automatic
// requests pass as they are.

#include "journal/JournalSink.h"
#include "protocol/uRequestPoster.h"

class TJournaledRequests final : public IRequestPoster {
public:
    TJournaledRequests(IRequestPoster &aInner, IJournalSink *aJournal) : FInner(aInner), FJournal(aJournal) {}
    void Post(TOutgoingRequest aRequest, TRequestDone aDone = {}) override;

private:
    IRequestPoster &FInner;
    IJournalSink *FJournal;
};
