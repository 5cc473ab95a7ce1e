#include "station/link/LinkRequests.h"

#include "failover/FailoverPolicy.h"

// An automatic request (a question, an echo, a confirmation) is harmless twice
// and goes on to the next broker at once; a nurse's is not sent again behind
// her back.
TRequestSend RequestsOnBrokers(std::shared_ptr<TBrokerChoice> aBrokers, TStompSenderSettings aSettings)
{
    // The broker the last request went through; the worker thread's own.
    auto last = std::make_shared<int>(-1);
    return [aBrokers, aSettings, last](const TOutgoingRequest &aRequest, QString &aError) {
        if (aSettings.Trace && !aRequest.LogText.isEmpty())
            aSettings.Trace(aRequest.LogSource, aRequest.LogText);
        const int count = aBrokers->Count();
        const int first = *last >= 0 && *last < count ? *last : aBrokers->Current().Index;
        const int tries = aRequest.Kind == TRequestKind::Automatic ? count : 1;
        StompFramePtr reply;
        for (int tried = 0, index = first; tried < tries; ++tried, index = NextBrokerIndex(index, count)) {
            TStompSenderSettings settings = aSettings;
            const TBrokerAddress address = aBrokers->At(index);
            settings.Port = address.Port;
            reply = TStompSender::SendMessage(settings, address.Host, aRequest.Topic, aRequest.ReplyTopic,
                                              aRequest.Body, aRequest.Headers, aError, aRequest.TimeoutMs);
            if (aError.isEmpty()) {
                *last = index;
                break;
            }
        }
        return reply;
    };
}
