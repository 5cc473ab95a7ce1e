/*
 * Keeps the list of nurse requests that failed to send, ordered by kind, and builds their display
 * text. Outcome is fed every send result: a success removes a matching notice, and a failure
 * updates an existing notice or inserts a new one. SendAgain marks a notice as sending and returns
 * a copy with headers of its own, and Dismiss removes a notice; both find notices by the id
 * Outcome assigned.
 */
#include "bedview/tile/TileNotSent.h"

#include "l10n/fmResourceLocalizer.h"

#include <algorithm>

namespace {
constexpr int kNotSentText = 237;
constexpr int kCodeBlueText = 308;
constexpr int kHelpMeText = 309;
constexpr int kTakeInChargeText = 310;
} // namespace

// Maps each request kind to its localised name; a value outside the switch gives an empty string.
QString NurseRequestName(TNurseRequest aWhat)
{
    switch (aWhat) {
    case TNurseRequest::TakeInCharge:
        return TDAResourceLocalizer::Text(kTakeInChargeText);
    case TNurseRequest::HelpMe:
        return TDAResourceLocalizer::Text(kHelpMeText);
    case TNurseRequest::CodeBlue:
        return TDAResourceLocalizer::Text(kCodeBlueText);
    }
    return {};
}

namespace {

// Null headers compare as empty text.
QString HeadersText(const StompHeadersPtr &aHeaders)
{
    return aHeaders ? aHeaders->Output() : QString();
}

} // namespace

bool SameRequest(const TOutgoingRequest &aLeft, const TOutgoingRequest &aRight)
{
    // Requests are equal when topic, reply topic, body and rendered headers match, so two requests
    // with separate header objects of the same content count as one.
    return aLeft.Topic == aRight.Topic && aLeft.ReplyTopic == aRight.ReplyTopic && aLeft.Body == aRight.Body &&
           HeadersText(aLeft.Headers) == HeadersText(aRight.Headers);
}

TOutgoingRequest DetachedRequest(const TOutgoingRequest &aRequest)
{
    TOutgoingRequest copy = aRequest;
    // The headers are rebuilt into a new object, so the copy does not use the same header object
    // as the request it came from.
    if (aRequest.Headers) {
        copy.Headers = StompUtils::NewHeaders();
        for (int i = 0; i < aRequest.Headers->Count(); ++i)
            copy.Headers->Add(aRequest.Headers->GetAt(i));
    }
    return copy;
}

QString NoticeText(const TNotSentNotice &aNotice)
{
    QString text = TDAResourceLocalizer::Text(kNotSentText) + NurseRequestName(aNotice.Info.What);
    if (!aNotice.Info.Subject.isEmpty())
        text += QStringLiteral(" (") + aNotice.Info.Subject + u')';
    // For example: the not-sent text, the request name, the subject in parentheses when present,
    // then an en dash and the reason.
    return text + QStringLiteral(" \u2013 ") + aNotice.Reason;
}

bool TNotSentNotices::Outcome(const TNurseRequestInfo &aInfo, const TOutgoingRequest &aRequest, const QString &aError)
{
    const auto known = Find(aRequest);
    if (aError.isEmpty()) {
        // A success with no matching notice returns false, since nothing shown has changed.
        if (known == FNotices.end())
            return false;
        FNotices.erase(known);
        return true;
    }
    // A notice that fails again gets the new reason, and Sending is cleared so its Send again
    // button works again.
    if (known != FNotices.end()) {
        known->Reason = aError;
        known->Sending = false;
        return true;
    }
    // A new notice goes before the first one whose kind has a smaller TNotSentNotice value and
    // after any of the same kind, so higher values come first and equal kinds keep their arrival
    // order.
    const auto lessUrgent = std::find_if(FNotices.begin(), FNotices.end(), [&](const TNotSentNotice &aNotice) {
        return aNotice.Info.What < aInfo.What;
    });
    // Ids come from a counter that is incremented before use, so each new notice gets a fresh id.
    FNotices.insert(lessUrgent, {++FLastId, aInfo, DetachedRequest(aRequest), aError, false});
    return true;
}

std::optional<TNotSentNotice> TNotSentNotices::SendAgain(quint64 aId)
{
    const auto notice = Find(aId);
    // An unknown id, or a notice already being sent, gives nullopt, so a double click sends only
    // once.
    if (notice == FNotices.end() || notice->Sending)
        return std::nullopt;
    notice->Sending = true;
    TNotSentNotice again = *notice;
    // The returned copy gets headers of its own, separate from those kept in the list.
    again.Request = DetachedRequest(notice->Request);
    return again;
}

bool TNotSentNotices::Dismiss(quint64 aId)
{
    const auto notice = Find(aId);
    if (notice == FNotices.end())
        return false;
    FNotices.erase(notice);
    return true;
}

std::vector<TNotSentNotice>::iterator TNotSentNotices::Find(const TOutgoingRequest &aRequest)
{
    return std::find_if(FNotices.begin(), FNotices.end(), [&](const TNotSentNotice &aNotice) {
        return SameRequest(aNotice.Request, aRequest);
    });
}

std::vector<TNotSentNotice>::iterator TNotSentNotices::Find(quint64 aId)
{
    return std::find_if(
        FNotices.begin(), FNotices.end(), [&](const TNotSentNotice &aNotice) { return aNotice.Id == aId; });
}
