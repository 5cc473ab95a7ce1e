/*
 * When a journal is set, each nurse request ends as a journal row: RequestSent, or RequestNotSent
 * with the error. The row is recorded before the caller's callback runs.
 */
#include "station/link/JournaledRequests.h"

void TJournaledRequests::Post(TOutgoingRequest aRequest, TRequestDone aDone)
{
    if (aRequest.Kind != TRequestKind::Nurse || !FJournal)
        return FInner.Post(std::move(aRequest), std::move(aDone));
    TJournalEvent row = JournalEvent(TJournalKind::RequestSent);
    // These fields are copied before aRequest is moved into the inner Post.
    row.Value = aRequest.LogText;
    row.Destination = aRequest.Topic;
    FInner.Post(std::move(aRequest),
                [journal = FJournal, row = std::move(row), aDone = std::move(aDone)](const StompFramePtr &aReply,
                                                                                     const QString &aError) mutable {
                    if (!aError.isEmpty()) {
                        row.Kind = TJournalKind::RequestNotSent;
                        row.Detail = aError;
                    }
                    // The time is stamped when the outcome arrives, not when the request was
                    // posted.
                    row.StationTime = QDateTime::currentDateTime();
                    journal->Record(std::move(row));
                    if (aDone)
                        aDone(aReply, aError);
                });
}
