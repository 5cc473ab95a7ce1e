/*
 * Starts a simulated ward server on a STOMP test broker, and offers helpers that subscribe a
 * session or send one request on that broker. A TileWard gives every destination its own unique
 * base, runs the server quietly and forwards each request arriving on the echo destination to the
 * runner after recording its headers in Requests. Replies from the runner go back out through the
 * broker.
 */
#include "TileWard.h"

#include "broker/BrokerAddress.h"
#include "protocol/uMessaging.h"
#include "protocol/uStompSender.h"

#include <QElapsedTimer>

namespace tile_test {

namespace {

// Every ward destination is a suffix of one base from uniqueDestination, so wards with different
// bases share no topic.
WardServerOptions UniqueOptions(const QString &aPrefix)
{
    const QString base = halvora::test::uniqueDestination(aPrefix);
    WardServerOptions options;
    WardDestinations &d = options.destinations;
    d.installation = base + ".install";
    d.echo = base + ".echo";
    d.alarm = base + ".alarm";
    d.bed = base + ".bed";
    d.device = base + ".dev";
    d.deviceDetail = base + ".devDet";
    d.alarmList = base + ".al";
    d.pumpsList = base + ".pumps";
    return options;
}

} // namespace

// FServer is built from FWard and FOptions, so those members must be declared before it for this
// initialisation order to hold.
TileWard::TileWard(const QString &aPrefix, int aBeds)
    : FOptions(UniqueOptions(aPrefix)), FWard(WardOptions{.beds = aBeds}), FServer(FWard, FOptions)
{
    WardRunOptions quiet;
    quiet.mode = WardRunOptions::Mode::Quiet;
    quiet.keepAliveMs = 60000;
    // The runner's send callback dereferences FBroker, which is created only below, so the runner
    // must not send before that point.
    FRunner = std::make_unique<WardRunner>(
        FServer, quiet, [this](const WardMessage &m) { FBroker->send(m); }, [](const QString &) {});
    WardBroker::Settings settings;
    settings.host = halvora::test::brokerHost();
    settings.port = halvora::test::brokerPort();
    FBroker = std::make_unique<WardBroker>(
        settings,
        FOptions.destinations.echo,
        [this](const QList<QPair<QString, QString>> &h, const QString &b) {
            Requests << h;
            FRunner->onRequest(h, b);
        },
        [](const QString &) {});
    // The broker is opened only after both the runner and the broker exist, so the first incoming
    // request finds both in place.
    FBroker->open();
}

TileWard::~TileWard()
{
    // The broker is closed before the runner stops, so no request reaches a stopping runner.
    FBroker->close();
    FRunner->stop();
}

// Subscribes with a "subscribed" receipt and polls for that receipt for up to 5000 ms. It returns
// nullptr if the receipt never arrives.
StompClientPtr SubscribedSession(const QString &aDestination)
{
    StompClientPtr session = StompUtils::NewStomp(halvora::test::brokerHost(),
                                                  halvora::test::brokerPort(),
                                                  {},
                                                  QStringLiteral("guest"),
                                                  QStringLiteral("guest"),
                                                  STOMP_Version_1_0);
    auto receipt = StompUtils::NewHeaders();
    receipt->Add(QStringLiteral("receipt"), QStringLiteral("subscribed"));
    session->Subscribe(aDestination, amAuto, receipt);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000)
        if (session->Receipt(QStringLiteral("subscribed")))
            return session;
    return nullptr;
}

// Sends one request with guest credentials to the test broker's host and port. Any error text is
// left in aError.
StompFramePtr SendOnTestBroker(const TOutgoingRequest &aRequest, QString &aError)
{
    TStompSenderSettings settings;
    settings.Port = halvora::test::brokerPort();
    settings.Login = settings.Passcode = QStringLiteral("guest");
    return TStompSender::SendMessage(settings,
                                     halvora::test::brokerHost(),
                                     aRequest.Topic,
                                     aRequest.ReplyTopic,
                                     aRequest.Body,
                                     aRequest.Headers,
                                     aError,
                                     aRequest.TimeoutMs);
}

} // namespace tile_test
