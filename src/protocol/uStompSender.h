#pragma once
// The one way the station sends a request to the server: every call opens its
// own short-lived broker sessions (a reply session subscribed before the
// request is sent, when an answer is awaited, and the request session), sends
// one SEND frame and waits for the first frame on the reply destination. It
// never raises: a failure comes back as its error text.

#include "platform/net/TlsSettings.h"
#include "transport/StompFrameLimits.h"
#include "transport/StompTypes.h"

#include <QString>

#include <functional>

// What a request needs beyond its arguments; filled from the configuration
// (SenderSettingsFromConfiguration, station/adapters).
struct TStompSenderSettings {
    static constexpr int DefaultPort = 61613;

    int Port = DefaultPort;
    QString Login;
    QString Passcode;
    qint64 MaxFrameBytes = kStompDefaultMaxFrameBytes;
    halvora::net::TlsSettings Tls{};
    // The configuration's trace (source name, text); may be empty.
    std::function<void(const QString &aSuffix, const QString &aMsg)> Trace;
};

class TStompSender {
public:
    TStompSender() = delete;

    // Sends aText with aHeaders to aTopicSender on the broker at aIpAddress.
    // With a non-empty aTopicReceiver, returns the first frame arriving there
    // within aTimeout ms of silence, or nullptr. aMessageError is empty on
    // success, otherwise the text of the error that stopped the request (the
    // frame already received, if any, is still returned).
    static StompFramePtr SendMessage(const TStompSenderSettings &aSettings, const QString &aIpAddress,
                                     const QString &aTopicSender, const QString &aTopicReceiver, const QString &aText,
                                     const StompHeadersPtr &aHeaders, QString &aMessageError, int aTimeout);
};
