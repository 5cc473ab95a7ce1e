// The station's automatic requests failing while its listeners are left
// alone: the injected sender fails them and passes every other request on to
// long-lived sessions as the station's own (without its broker choice, which
// only picks the first broker tried). Under a storm the automatic requests
// are the echo every five seconds and one confirmation per alarm, both with
// the echo's headers.
#include "failover_phases.h"
#include "storm_ward.h"

#include "station/link/RequestSessions.h"

#include <QTest>

#include <atomic>

using station_test::WaitFor;

namespace {

struct TWindowRun {
    TWindowFigures Figures;
    int Resubscriptions = 0;
    int Failed = 0;
    double LossShownS = 0; // how long the station showed the loss
};

TRequestSend FailingWhile(const TPair &aPair, std::shared_ptr<std::atomic<bool>> aFailing,
                          std::shared_ptr<std::atomic<int>> aFailed)
{
    TStompSenderSettings settings;
    settings.Login = settings.Passcode = QStringLiteral("guest");
    const std::vector<TBrokerAddress> brokers{{QStringLiteral("127.0.0.1"), aPair.A},
                                              {QStringLiteral("127.0.0.1"), aPair.B}};
    TRequestSessionSend send = RequestSendOn(std::make_shared<TRequestSessions>(brokers, nullptr, settings));
    return [send, aFailing, aFailed](const TOutgoingRequest &aRequest, QString &aError) -> StompFramePtr {
        if (*aFailing && aRequest.Kind == TRequestKind::Automatic) {
            ++*aFailed;
            aError = QStringLiteral("Failed on purpose");
            return nullptr;
        }
        return send(aRequest, aError);
    };
}

TWindowRun Run(TStormWard &aWard, int aSeconds, const std::atomic<int> &aFailed)
{
    TWindowRun run;
    const int resubscriptions = aWard.Form().ListenerResubscriptions();
    const int failed = aFailed;
    int lostTicks = 0;
    QTimer sample;
    sample.setInterval(100);
    QObject::connect(&sample, &QTimer::timeout, [&] { lostTicks += aWard.Form().ConnectionLost() ? 1 : 0; });
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    sample.start();
    QTest::qWait(aSeconds * 1000);
    sample.stop();
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    run.Resubscriptions = aWard.Form().ListenerResubscriptions() - resubscriptions;
    run.Failed = aFailed - failed;
    run.LossShownS = lostTicks / 10.0;
    QTest::qWait(2000); // what was sent in the window arrives
    run.Figures = aWard.Window(from, to);
    return run;
}

} // namespace

void FailedRequests(const TPair &aPair, const TFailoverArgs &aArgs)
{
    auto failing = std::make_shared<std::atomic<bool>>(false);
    auto failed = std::make_shared<std::atomic<int>>(0);
    TStormWardOptions options;
    options.WardPort = aPair.B;
    options.AlarmsPerSecond = aArgs.AlarmsPerSecond;
    options.Folder.Host = aPair.List();
    options.Folder.BrokerPort = aPair.A;
    options.Folder.Pin = QStringLiteral("7003");
    options.Folder.Beds = 12;
    TMainFormServices services;
    services.Send = FailingWhile(aPair, failing, failed);
    TStormWard ward(options, std::move(services));
    if (!ward.Ready())
        return Print("failed_request_gap_ms", -1);

    const TWindowRun quiet = Run(ward, aArgs.RequestWindowSeconds, *failed);
    *failing = true;
    const TWindowRun broken = Run(ward, aArgs.RequestWindowSeconds, *failed);
    *failing = false;

    Print("failed_request_window_s", aArgs.RequestWindowSeconds);
    Print("failed_requests", broken.Failed);
    Print("failed_request_gap_ms", broken.Figures.GapMs);
    Print("baseline_request_gap_ms", quiet.Figures.GapMs);
    Print("failed_request_lost", broken.Figures.Lost);
    Print("baseline_request_lost", quiet.Figures.Lost);
    Print("failed_request_listener_moves", broken.Resubscriptions);
    Print("baseline_request_listener_moves", quiet.Resubscriptions);
    Print("failed_request_loss_shown_s", broken.LossShownS);
    Print("baseline_request_loss_shown_s", quiet.LossShownS);
}
