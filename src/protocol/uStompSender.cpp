#include "protocol/uStompSender.h"

#include "logging/uLogger.h"
#include "transport/StompClient.h"

#include <exception>

namespace {

const QString kSource = QStringLiteral("StompSender");

class TSenderTrace {
public:
    explicit TSenderTrace(const TStompSenderSettings &aSettings) : FSettings(aSettings) {}
    // Tracing never turns into a failure of the request.
    void operator()(const QString &aMsg) const noexcept
    {
        if (!FSettings.Trace)
            return;
        try {
            FSettings.Trace(kSource, aMsg);
        } catch (...) {
        }
    }

private:
    const TStompSenderSettings &FSettings;
};

// The broker registers a subscription asynchronously unless asked for a
// receipt; without one an answer published at once can beat the subscription
// to the broker and be lost (seen about once in 500 requests against
// ActiveMQ). The wait for the receipt is bounded like any receipt wait.
const QString kReceiptId = QStringLiteral("reply-subscription");
constexpr int kReceiptTimeoutMs = 200;

bool IsSubscriptionReceipt(const StompFramePtr &aFrame)
{
    return aFrame->Command() == QLatin1String("RECEIPT") &&
           aFrame->Headers()->Value(QStringLiteral("receipt-id")) == kReceiptId;
}

void SubscribeForAnswer(IStompClient &aSession, const QString &aDestination)
{
    StompHeadersPtr receipt = StompUtils::NewHeaders();
    receipt->Add(QStringLiteral("receipt"), kReceiptId);
    aSession.Subscribe(aDestination, amAuto, receipt);
}

// Waits for the subscription to be confirmed. A frame that arrives on the
// destination meanwhile is the first frame of the wait: it becomes the answer.
StompFramePtr AwaitSubscription(IStompClient &aSession)
{
    StompFramePtr frame;
    StompFramePtr earlyAnswer;
    while (aSession.Receive(frame, kReceiptTimeoutMs)) {
        if (IsSubscriptionReceipt(frame))
            break;
        if (!earlyAnswer)
            earlyAnswer = frame;
    }
    return earlyAnswer;
}

// The first frame within aTimeout ms of silence, a late receipt skipped.
StompFramePtr AwaitAnswer(IStompClient &aSession, int aTimeout)
{
    StompFramePtr frame;
    while (aSession.Receive(frame, aTimeout)) {
        if (!IsSubscriptionReceipt(frame))
            return frame;
    }
    return nullptr;
}

StompClientPtr OpenSession(const TStompSenderSettings &aSettings, const QString &aHost)
{
    StompClientPtr session = StompUtils::NewStomp(
        aHost, aSettings.Port, QString(), aSettings.Login, aSettings.Passcode, STOMP_Version_1_0, aSettings.Tls);
    session->SetMaxFrameBytes(aSettings.MaxFrameBytes);
    session->SetOnDiscardedFrame([](const TDiscardedFrame &aFrame) {
        LogError(QStringLiteral("Frame discarded on a request session: ") + aFrame.Reason + QStringLiteral(": ") +
                 aFrame.Excerpt);
    });
    return session;
}

// A failure must never read as success, even when its message is empty.
QString ErrorText(const QString &aMessage)
{
    return aMessage.isEmpty() ? QStringLiteral("Unknown error") : aMessage;
}

} // namespace

StompFramePtr TStompSender::SendMessage(const TStompSenderSettings &aSettings, const QString &aIpAddress,
                                        const QString &aTopicSender, const QString &aTopicReceiver,
                                        const QString &aText, const StompHeadersPtr &aHeaders, QString &aMessageError,
                                        int aTimeout)
{
    const TSenderTrace trace(aSettings);
    aMessageError.clear();
    StompFramePtr result;
    // Declared here so that both sessions live until the call returns; their
    // sockets close without DISCONNECT.
    StompClientPtr replySession;
    StompClientPtr requestSession;
    StompFramePtr earlyAnswer;
    try {
        const bool awaitsAnswer = !aTopicReceiver.isEmpty();
        if (awaitsAnswer) {
            // Subscribed before the request leaves, so an immediate answer is not missed.
            replySession = OpenSession(aSettings, aIpAddress);
            SubscribeForAnswer(*replySession, aTopicReceiver);
            earlyAnswer = AwaitSubscription(*replySession);
        }
        requestSession = OpenSession(aSettings, aIpAddress);
        requestSession->Send(aTopicSender, aText, aHeaders);
        if (awaitsAnswer) {
            trace(QStringLiteral("Wait Response ") + aTopicSender + QLatin1Char('-') + aTopicReceiver +
                  QLatin1Char('-') + aText);
            result = earlyAnswer ? earlyAnswer : AwaitAnswer(*replySession, aTimeout);
            replySession->Unsubscribe(aTopicReceiver);
            trace(result ? QStringLiteral("Wait Response: OK") : QStringLiteral("Wait Response: KO"));
        }
    } catch (const EStomp &e) {
        aMessageError = ErrorText(e.Message());
    } catch (const std::exception &e) {
        aMessageError = ErrorText(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        aMessageError = ErrorText(QString());
    }
    if (!aMessageError.isEmpty()) {
        trace(QStringLiteral("SendMessage error ") + aMessageError + QStringLiteral(" (") + aTopicReceiver +
              QLatin1Char('-') + aText + QLatin1Char(')'));
    }
    return result;
}
