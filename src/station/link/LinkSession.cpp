/*
 * Wraps a TStompClient for one request session to one broker: the constructor configures it and
 * connects. Each write raises a count of frames not yet followed by any received frame. NeedsProbe
 * reports when that count or the silence since the last frame reaches its limit, and Probe then
 * asks for a receipt and waits for it. StillOpen drains waiting frames and reports whether the
 * connection survived. Receipts on UNSUBSCRIBE and SEND come from a slot that the before-send hook
 * reads, and the slot is set only for that single call.
 */
#include "station/link/LinkSession.h"

#include "logging/uLogger.h"
#include "transport/StompClient.h"

#include <algorithm>

namespace {

const QString kReceipt = QStringLiteral("receipt");

int MillisecondsUntil(TLinkSession::TClock::time_point aDeadline)
{
    using namespace std::chrono;
    // Rounds up, so a deadline 0.4 ms away waits 1 ms rather than 0.
    const auto left = ceil<milliseconds>(aDeadline - TLinkSession::TClock::now()).count();
    // A passed deadline becomes 0, so Receive only polls. The 24 h cap keeps the value within int.
    return int(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
}

// The receipt header goes on the next frame written. TStompClient takes
// extra headers on SUBSCRIBE and SEND only; its before-send hook reaches the
// others (UNSUBSCRIBE) the same way.
class TReceiptOnNextFrame {
public:
    // The destructor clears the slot even when the client throws, so a later frame never carries a
    // stale receipt.
    TReceiptOnNextFrame(QString &aSlot, const QString &aReceipt) : FSlot(aSlot) { FSlot = aReceipt; }
    ~TReceiptOnNextFrame() { FSlot.clear(); }
    TReceiptOnNextFrame(const TReceiptOnNextFrame &) = delete;
    TReceiptOnNextFrame &operator=(const TReceiptOnNextFrame &) = delete;

private:
    QString &FSlot;
};

} // namespace

bool IsReceipt(const StompFramePtr &aFrame, const QString &aId)
{
    // Both the command and the receipt-id must match, so a receipt for another id is ignored.
    return aFrame->Command() == QLatin1String("RECEIPT") &&
           aFrame->Headers()->Value(QStringLiteral("receipt-id")) == aId;
}

TLinkSession::TLinkSession(const TBrokerAddress &aBroker, const TStompSenderSettings &aSettings,
                           const TLinkLimits &aLimits)
    : FClient(std::make_unique<TStompClient>()), FLimits(aLimits), FBroker(aBroker.Text())
{
    FClient->SetTls(aSettings.Tls);
    // TCP connect, TLS handshake and the answer to CONNECT within one budget.
    FClient->SetConnectBudget(FLimits.ConnectMs);
    FClient->SetUserName(aSettings.Login);
    FClient->SetPassword(aSettings.Passcode);
    FClient->SetMaxFrameBytes(aSettings.MaxFrameBytes);
    FClient->SetOnDiscardedFrame([](const TDiscardedFrame &aFrame) {
        LogError(QStringLiteral("Frame discarded on a request session: ") + aFrame.Reason + QStringLiteral(": ") +
                 aFrame.Excerpt);
    });
    // FNextReceipt is non-empty only while a TReceiptOnNextFrame is alive.
    FClient->SetOnBeforeSendFrame([this](const StompFramePtr &aFrame) {
        if (!FNextReceipt.isEmpty())
            aFrame->Headers()->Add(kReceipt, FNextReceipt);
    });
    FClient->Connect(aBroker.Host, aBroker.Port, QString(), STOMP_Version_1_0);
    // The silence clock starts at connection, so NeedsProbe does not fire at once.
    FLastHeard = TClock::now();
}

TLinkSession::~TLinkSession() = default;

bool TLinkSession::StillOpen()
{
    try {
        StompFramePtr frame;
        // Reads and drops every frame already waiting, without waiting for more. An EStomp while
        // reading counts as closed.
        while (Receive(frame, TClock::now())) {
        }
        return FClient->Connected();
    } catch (const EStomp &) {
        return false;
    }
}

bool TLinkSession::NeedsProbe() const
{
    // Either limit is enough. For example, with UnheardFrames at 3, three writes with nothing
    // received trigger a probe.
    return FWrittenUnheard >= FLimits.UnheardFrames ||
           TClock::now() - FLastHeard >= std::chrono::milliseconds(FLimits.QuietMs);
}

void TLinkSession::Probe(const QString &aId)
{
    FClient->SendProbe(aId); // an empty transaction begun and aborted, a receipt asked
    // The probe counts as two written frames.
    Written();               // BEGIN
    Written();               // ABORT
    AwaitReceipt(aId);
}

void TLinkSession::Subscribe(const QString &aDestination, const QString &aId, const QString &aReceipt)
{
    StompHeadersPtr headers = StompUtils::NewHeaders();
    headers->Add(QStringLiteral("id"), aId);
    // SUBSCRIBE takes extra headers directly, so the receipt goes here rather than through the
    // slot.
    headers->Add(kReceipt, aReceipt);
    FClient->Subscribe(aDestination, amAuto, headers);
    Written();
}

void TLinkSession::Unsubscribe(const QString &aDestination, const QString &aReceipt)
{
    {
        const TReceiptOnNextFrame receipt(FNextReceipt, aReceipt);
        // The inner block ends right after the write, clearing the slot before Written runs.
        FClient->Unsubscribe(aDestination);
    }
    Written();
}

void TLinkSession::Send(const QString &aDestination, const QString &aBody, const StompHeadersPtr &aHeaders,
                        const QString &aReceipt)
{
    {
        const TReceiptOnNextFrame receipt(FNextReceipt, aReceipt);
        FClient->Send(aDestination, aBody, aHeaders);
    }
    Written();
}

bool TLinkSession::Receive(StompFramePtr &aFrame, TClock::time_point aDeadline)
{
    // Only a received frame resets FLastHeard and the unheard count. A timeout leaves both
    // unchanged.
    if (!FClient->Receive(aFrame, MillisecondsUntil(aDeadline)))
        return false;
    FLastHeard = TClock::now();
    FWrittenUnheard = 0;
    return true;
}

void TLinkSession::AwaitReceipt(const QString &aId)
{
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(FLimits.ReceiptMs);
    StompFramePtr frame;
    for (;;) {
        // Frames other than the awaited receipt are dropped while waiting. An early false return
        // before the deadline loops again.
        if (Receive(frame, deadline)) {
            if (IsReceipt(frame, aId))
                return;
        } else if (TClock::now() >= deadline) {
            break;
        }
    }
    // Thrown once the ReceiptMs deadline passes, naming the broker and the limit.
    throw EStomp(QStringLiteral("No receipt from %1 within %2 ms").arg(FBroker).arg(FLimits.ReceiptMs));
}

void TLinkSession::Written()
{
    ++FWrittenUnheard;
}
