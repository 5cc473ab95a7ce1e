/*
 * Runs one request on an open session through a TExchange built for that call only: subscribe and
 * await its receipt when an answer is awaited, write the SEND frame, await the receipt and the
 * answer, then unsubscribe and await that receipt. Three flags record how far it got (FWritten,
 * FConfirmed, FAnswer), and Result derives the outcome from them whether Run finished or threw.
 * The session is reported usable only when no step threw.
 */
#include "station/link/RequestExchange.h"

#include <algorithm>
#include <exception>

namespace {

using TClock = TLinkSession::TClock;

// A failure must never read as success, even when its message is empty.
QString ErrorText(const QString &aMessage)
{
    return aMessage.isEmpty() ? QStringLiteral("Unknown error") : aMessage;
}

// Holds references to the caller's session, request and trace, so it lives only for the one
// RunExchange call.
class TExchange {
public:
    // With serial 7 the id is "req-7", naming the subscription, and the receipts become
    // "req-7-sub", "req-7-send" and "req-7-unsub". An answer is awaited only when ReplyTopic is
    // set, and a receipt is asked only for a Nurse request.
    TExchange(TLinkSession &aSession, const TOutgoingRequest &aRequest, quint64 aSerial, const TExchangeTrace &aTrace)
        : FSession(aSession), FRequest(aRequest), FTrace(aTrace),
          FId(QStringLiteral("req-") + QString::number(aSerial)), FAwaitsAnswer(!aRequest.ReplyTopic.isEmpty()),
          FWantsReceipt(aRequest.Kind == TRequestKind::Nurse)
    {
    }

    TExchangeResult Run()
    {
        // The order matters: subscribing after the write could miss an answer that comes back
        // quickly, and unsubscribing ends the wait for late frames.
        try {
            if (FAwaitsAnswer)
                SubscribeForAnswer();
            WriteRequest();
            AwaitOutcome();
            if (FAwaitsAnswer)
                EndSubscription();
            return Result(QString(), true);
        } catch (const EStomp &e) {
            // A throw after the request was confirmed or answered still yields Sent, because
            // Result judges by the flags and clears the error then.
            return Result(ErrorText(e.Message()), false);
        } catch (const std::exception &e) {
            return Result(ErrorText(QString::fromLocal8Bit(e.what())), false);
        }
    }

private:
    QString SubscribeReceipt() const { return FId + QStringLiteral("-sub"); }
    QString SendReceipt() const { return FId + QStringLiteral("-send"); }
    QString UnsubscribeReceipt() const { return FId + QStringLiteral("-unsub"); }

    // Frames before the receipt are dropped: none can answer a request that
    // has not left yet.
    void SubscribeForAnswer()
    {
        FSession.Subscribe(FRequest.ReplyTopic, FId, SubscribeReceipt());
        FSession.AwaitReceipt(SubscribeReceipt());
    }

    void WriteRequest()
    {
        FSession.Send(FRequest.Topic, FRequest.Body, FRequest.Headers, FWantsReceipt ? SendReceipt() : QString());
        FWritten = true;
        if (FAwaitsAnswer)
            FTrace(QStringLiteral("Wait Response ") + FRequest.Topic + QLatin1Char('-') + FRequest.ReplyTopic +
                   QLatin1Char('-') + FRequest.Body);
    }

    // The receipt and the answer, in whichever order they come: the receipt
    // within ReceiptMs, the answer within TimeoutMs of silence.
    void AwaitOutcome()
    {
        bool awaitReceipt = FWantsReceipt;
        bool awaitAnswer = FAwaitsAnswer;
        // receiptBy is fixed at the start, while answerBy is pushed back on every frame received,
        // so TimeoutMs bounds silence rather than the whole wait: with 3000 ms and a frame every 2
        // s, the wait goes on.
        const TClock::time_point receiptBy = TClock::now() + std::chrono::milliseconds(FSession.Limits().ReceiptMs);
        const auto silence = std::chrono::milliseconds(FRequest.TimeoutMs);
        TClock::time_point answerBy = TClock::now() + silence;
        StompFramePtr frame;
        while (awaitReceipt || awaitAnswer) {
            // The nearer pending deadline wins: with the receipt due in 5000 ms and the answer in
            // 3000 ms, Receive first waits 3000 ms.
            const TClock::time_point deadline = !awaitAnswer    ? receiptBy
                                                : !awaitReceipt ? answerBy
                                                                : std::min(receiptBy, answerBy);
            if (FSession.Receive(frame, deadline)) {
                answerBy = TClock::now() + silence;
                if (awaitReceipt && IsReceipt(frame, SendReceipt())) {
                    awaitReceipt = false;
                    FConfirmed = true;
                } else if (awaitAnswer && IsAnswer(frame)) {
                    awaitAnswer = false;
                    FAnswer = frame;
                }
                continue;
            }
            // No frame came in time: a missing answer only ends its wait and leaves FAnswer null,
            // while a missing receipt fails the whole exchange.
            const TClock::time_point now = TClock::now();
            if (awaitAnswer && now >= answerBy)
                awaitAnswer = false;
            if (awaitReceipt && now >= receiptBy)
                throw EStomp(QStringLiteral("No receipt from %1 within %2 ms")
                                 .arg(FSession.Broker())
                                 .arg(FSession.Limits().ReceiptMs));
        }
        if (FAwaitsAnswer)
            FTrace(FAnswer ? QStringLiteral("Wait Response: OK") : QStringLiteral("Wait Response: KO"));
    }

    // Frames up to the receipt are dropped, late answers included. The
    // broker handles a session's frames in order: the receipt also says that
    // it had the request.
    void EndSubscription()
    {
        FSession.Unsubscribe(FRequest.ReplyTopic, UnsubscribeReceipt());
        FSession.AwaitReceipt(UnsubscribeReceipt());
        // Set even when no answer came, so an awaited answer that timed out still ends as Sent
        // once the unsubscribe receipt arrives.
        FConfirmed = true;
    }

    bool IsAnswer(const StompFramePtr &aFrame) const
    {
        if (aFrame->Command() != QLatin1String("MESSAGE"))
            return false;
        const IStompHeaders &headers = *aFrame->Headers();
        // A broker that does not name the subscription: the destination must do.
        if (headers.IndexOf(QStringLiteral("subscription")) < 0)
            return headers.Value(QStringLiteral("destination")) == FRequest.ReplyTopic;
        return headers.Value(QStringLiteral("subscription")) == FId;
    }

    // Examples: fire-and-forget and written gives Sent; a nurse request written whose receipt
    // never came gives Unknown; a failed SUBSCRIBE before the write gives NotSent.
    TExchangeResult Result(const QString &aError, bool aSessionUsable) const
    {
        const bool fireAndForget = !FAwaitsAnswer && !FWantsReceipt;
        const bool delivered = FConfirmed || FAnswer || (FWritten && fireAndForget);
        TExchangeResult result;
        result.Outcome = delivered ? TSendOutcome::Sent : FWritten ? TSendOutcome::Unknown : TSendOutcome::NotSent;
        result.Reply = FAnswer;
        result.Error = delivered ? QString() : aError;
        result.SessionUsable = aSessionUsable;
        return result;
    }

    TLinkSession &FSession;
    const TOutgoingRequest &FRequest;
    const TExchangeTrace &FTrace;
    const QString FId;
    const bool FAwaitsAnswer;
    const bool FWantsReceipt;
    bool FWritten = false;
    bool FConfirmed = false;
    StompFramePtr FAnswer;
};

} // namespace

TExchangeResult RunExchange(TLinkSession &aSession, const TOutgoingRequest &aRequest, quint64 aSerial,
                            const TExchangeTrace &aTrace)
{
    // A temporary exchange per call, so no flags carry over between requests.
    return TExchange(aSession, aRequest, aSerial, aTrace).Run();
}
