/*
 * Sends each request over a cached session per broker. It starts at FirstBroker and moves on with
 * NextBrokerIndex. Each try asks ReadySession for a session and runs RunExchange on it. A session
 * reported unusable is dropped from its slot, so the next request to that broker opens a new one.
 * The result keeps the reply, the error, and the last broker tried with the count of tries.
 */
#include "station/link/RequestSessions.h"

#include "failover/FailoverPolicy.h"

#include <algorithm>
#include <exception>

namespace {

// The source of the lines a session per request traced, so the log reads as before.
const QString kTraceSource = QStringLiteral("StompSender");

} // namespace

TRequestSessions::TRequestSessions(std::vector<TBrokerAddress> aBrokers,
                                   std::shared_ptr<const TBrokerChoice> aStationChoice, TStompSenderSettings aSettings,
                                   TLinkLimits aLimits)
    : FBrokers(std::move(aBrokers)), FStationChoice(std::move(aStationChoice)), FSettings(std::move(aSettings)),
      FLimits(aLimits)
{
    // One slot per broker in the same order as FBrokers, each null until a request first needs it.
    FSessions.resize(FBrokers.size());
}

TRequestSessions::~TRequestSessions() = default;

TRequestResult TRequestSessions::Send(const TOutgoingRequest &aRequest)
{
    if (!aRequest.LogText.isEmpty())
        Trace(aRequest.LogSource, aRequest.LogText);
    TRequestResult result;
    // Kept when the broker list is empty: the loop never runs and the result is NotSent with this
    // text.
    result.Error = QStringLiteral("No broker to send to");
    bool mayHaveReached = false;
    const int count = int(FBrokers.size());
    int index = FirstBroker();
    for (int tried = 0; tried < count; ++tried, index = NextBrokerIndex(index, count)) {
        TExchangeResult sent = SendOn(index, aRequest);
        ++result.Attempts;
        result.Broker = FBrokers[size_t(index)].Text();
        result.Reply = std::move(sent.Reply);
        result.Error = std::move(sent.Error);
        if (sent.Outcome == TSendOutcome::Sent) {
            // The next request starts on this broker, before the station's choice.
            FLastSent = index;
            result.Outcome = TSendOutcome::Sent;
            return result;
        }
        Trace(kTraceSource,
              QStringLiteral("SendMessage error ") + result.Error + QStringLiteral(" (") + result.Broker +
                  QLatin1Char(' ') + aRequest.ReplyTopic + QLatin1Char('-') + aRequest.Body + QLatin1Char(')'));
        if (sent.Outcome == TSendOutcome::Unknown) {
            mayHaveReached = true;
            // A nurse request that may have reached a broker is not tried on another one; an
            // automatic one goes on.
            if (aRequest.Kind == TRequestKind::Nurse)
                break;
        }
    }
    // Unknown if any try may have reached its broker, even when a later try was NotSent.
    result.Outcome = mayHaveReached ? TSendOutcome::Unknown : TSendOutcome::NotSent;
    return result;
}

int TRequestSessions::FirstBroker() const
{
    if (FLastSent >= 0)
        return FLastSent;
    if (!FStationChoice)
        return 0;
    // Falls back to the first broker when the station's current address is not in the list.
    const TBrokerAddress current = FStationChoice->Current().Address;
    const auto found = std::find(FBrokers.begin(), FBrokers.end(), current);
    return found == FBrokers.end() ? 0 : int(found - FBrokers.begin());
}

TExchangeResult TRequestSessions::SendOn(int aIndex, const TOutgoingRequest &aRequest)
{
    TExchangeResult result;
    try {
        // Awaiting an answer starts with a receipted SUBSCRIBE: a probe already.
        TLinkSession &session = ReadySession(aIndex, aRequest.ReplyTopic.isEmpty());
        // The serial is shared with probe ids, so every subscription and receipt on a session gets
        // a distinct name.
        result = RunExchange(
            session, aRequest, ++FSerial, [this](const QString &aMessage) { Trace(kTraceSource, aMessage); });
    } catch (const EStomp &e) {
        // Opening or probing threw: Outcome stays NotSent and SessionUsable false, so the slot is
        // cleared below.
        result.Error = e.Message().isEmpty() ? QStringLiteral("Unknown error") : e.Message();
    } catch (const std::exception &e) {
        result.Error = QString::fromLocal8Bit(e.what());
    }
    if (!result.SessionUsable)
        FSessions[size_t(aIndex)].reset();
    return result;
}

// A session found broken while idle says nothing about the broker now: a new
// one is opened there at once. One that stays silent to a probe, or cannot be
// opened, fails the broker for this request: nothing of it was written.
TLinkSession &TRequestSessions::ReadySession(int aIndex, bool aProbeIfQuiet)
{
    std::unique_ptr<TLinkSession> &slot = FSessions[size_t(aIndex)];
    // A session that closed while idle is discarded and a new one opened in its place.
    if (slot && !slot->StillOpen())
        slot.reset();
    if (!slot) {
        slot = std::make_unique<TLinkSession>(FBrokers[size_t(aIndex)], FSettings, FLimits);
        ++FOpened;
        // A fresh session is returned without a probe.
        return *slot;
    }
    if (aProbeIfQuiet && slot->NeedsProbe())
        slot->Probe(QStringLiteral("probe-") + QString::number(++FSerial));
    return *slot;
}

void TRequestSessions::Trace(const QString &aSource, const QString &aMessage) const noexcept
{
    if (!FSettings.Trace)
        return;
    // Tracing never turns into a failure of the request.
    try {
        FSettings.Trace(aSource, aMessage);
    } catch (...) {
    }
}

// The closure shares ownership of the sessions; the outcome, broker and attempt count are dropped,
// and the error is empty only when the request was sent.
TRequestSessionSend RequestSendOn(std::shared_ptr<TRequestSessions> aSessions)
{
    return [aSessions = std::move(aSessions)](const TOutgoingRequest &aRequest, QString &aError) {
        TRequestResult result = aSessions->Send(aRequest);
        aError = result.Error;
        return result.Reply;
    };
}
