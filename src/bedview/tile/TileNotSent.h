#pragma once
// A nurse's request that a tile could not send: what it was, its name on
// screen, and the notices that keep it in front of the nurse until it is sent
// or she dismisses it. No widgets: the tile shows the notices and posts again
// what they hold.

#include "protocol/uRequestPoster.h"

#include <QString>

#include <optional>
#include <vector>

// What a nurse asked for from a tile, the least urgent first.
enum class TNurseRequest {
    TakeInCharge,
    HelpMe,
    CodeBlue,
};

// A nurse's request as the tile names it; Subject is the description of the
// alarm it is about (none for a code blue, which is about the bed).
struct TNurseRequestInfo {
    TNurseRequest What = TNurseRequest::TakeInCharge;
    QString Subject;
    bool operator==(const TNurseRequestInfo &) const = default;
};

// "Code Blue", "Help-Me", "take in charge" in the station's language.
QString NurseRequestName(TNurseRequest aWhat);

// Same destination, answer destination, headers and body: the same request
// to the server, whenever it was made.
bool SameRequest(const TOutgoingRequest &aLeft, const TOutgoingRequest &aRight);

// A copy with headers of its own: what the sender does to one copy never
// reaches another.
TOutgoingRequest DetachedRequest(const TOutgoingRequest &aRequest);

struct TNotSentNotice {
    quint64 Id = 0; // names the notice for as long as it lives
    TNurseRequestInfo Info;
    TOutgoingRequest Request; // sent as it is when the nurse sends it again
    QString Reason;           // the last failure's
    bool Sending = false;     // sent again, outcome not known yet
};

// "Not sent: take in charge (ASYSTOLE) – connection refused".
QString NoticeText(const TNotSentNotice &aNotice);

// A tile's notices, the most urgent first (code blue, Help-Me, take in
// charge), each kind in the order its requests first failed, so a button does
// not move away under a finger when another request fails. One notice per
// request: failing again renews its reason. Nothing leaves but by a success
// of that request or the nurse's dismissal.
class TNotSentNotices {
public:
    // The outcome of a nurse's request, aError empty when it was sent.
    // Answers whether the notices changed.
    bool Outcome(const TNurseRequestInfo &aInfo, const TOutgoingRequest &aRequest, const QString &aError);
    // The notice to send again, its request a copy of its own, marked as
    // being sent; none when there is no such notice or it is being sent.
    std::optional<TNotSentNotice> SendAgain(quint64 aId);
    bool Dismiss(quint64 aId);

    const std::vector<TNotSentNotice> &Notices() const { return FNotices; }
    bool IsEmpty() const { return FNotices.empty(); }

private:
    std::vector<TNotSentNotice>::iterator Find(const TOutgoingRequest &aRequest);
    std::vector<TNotSentNotice>::iterator Find(quint64 aId);

    std::vector<TNotSentNotice> FNotices;
    quint64 FLastId = 0;
};
