// The time the request worker spends sending one automatic request on the
// real broker: over the long-lived session of TRequestSessions, next to a
// session per request (TStompSender, as before) measured in the same run.
// Prints "name: value" lines, in milliseconds:
// - request_send_p50_ms_tcp, request_send_p50_ms_tls and their p99;
// - the same with the _per_session suffix for a session per request;
// - request_send_p50_ms_<tcp|tls>_nurse: a nurse's request, confirmed by
//   its receipt, on the long-lived session.
//
// bench_requests [--requests N]
// Broker: HALVORA_BROKER_HOST / HALVORA_BROKER_PORT; TLS on
// HALVORA_BROKER_TLS_PORT with the certificates in HALVORA_BROKER_TLS_DIR
// (the TLS figures are skipped without them).
#include "station/link/RequestSessions.h"

#include "broker/BrokerAddress.h"
#include "broker/BrokerTls.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct TTransport {
    const char *Name;
    TBrokerAddress Broker;
    TStompSenderSettings Settings;
};

TStompSenderSettings PlainSettings(int aPort)
{
    TStompSenderSettings settings;
    settings.Port = aPort;
    settings.Login = QStringLiteral("guest");
    settings.Passcode = QStringLiteral("guest");
    return settings;
}

TOutgoingRequest Automatic(const QString &aTopic, int aNumber, TRequestKind aKind = TRequestKind::Automatic)
{
    TOutgoingRequest request;
    request.Topic = aTopic;
    request.Body = QString::number(aNumber);
    request.Headers = StompUtils::NewHeaders();
    request.Headers->Add(QStringLiteral("alarmreceived"), QStringLiteral("1"));
    request.Headers->Add(QStringLiteral("guid"), QStringLiteral("A7F3-%1").arg(aNumber));
    request.Headers->Add(QStringLiteral("pager"), QStringLiteral("7001"));
    request.Kind = aKind;
    return request;
}

double Percentile(std::vector<double> aSamples, double aShare)
{
    if (aSamples.empty())
        return -1;
    std::sort(aSamples.begin(), aSamples.end());
    return aSamples[std::min(aSamples.size() - 1, size_t(aShare * double(aSamples.size())))];
}

// Milliseconds per call; -1 for every call when one fails.
std::vector<double> Timed(int aCount, const std::function<bool(int)> &aSend)
{
    std::vector<double> samples;
    QElapsedTimer clock;
    for (int i = 0; i < aCount; ++i) {
        clock.start();
        if (!aSend(i))
            return {};
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return samples;
}

void Print(const std::string &aName, const std::vector<double> &aSamples)
{
    std::printf("%s: %.3f\n", ("request_send_p50_ms_" + aName).c_str(), Percentile(aSamples, 0.5));
    std::printf("%s: %.3f\n", ("request_send_p99_ms_" + aName).c_str(), Percentile(aSamples, 0.99));
    std::fflush(stdout);
}

void Measure(const TTransport &aTransport, int aRequests)
{
    const QString topic = halvora::test::uniqueDestination(QStringLiteral("bench-requests"));
    const std::string name = aTransport.Name;

    TRequestSessions sessions({aTransport.Broker}, nullptr, aTransport.Settings);
    Print(name,
          Timed(aRequests, [&](int i) { return sessions.Send(Automatic(topic, i)).Outcome == TSendOutcome::Sent; }));
    Print(name + "_nurse", Timed(aRequests, [&](int i) {
              return sessions.Send(Automatic(topic, i, TRequestKind::Nurse)).Outcome == TSendOutcome::Sent;
          }));
    if (sessions.SessionsOpened() != 1)
        std::fprintf(stderr, "bench_requests: %d sessions opened on %s\n", sessions.SessionsOpened(), aTransport.Name);

    TStompSenderSettings perSession = aTransport.Settings;
    perSession.Port = aTransport.Broker.Port;
    Print(name + "_per_session", Timed(aRequests, [&](int i) {
              const TOutgoingRequest request = Automatic(topic, i);
              QString error;
              TStompSender::SendMessage(perSession,
                                        aTransport.Broker.Host,
                                        request.Topic,
                                        request.ReplyTopic,
                                        request.Body,
                                        request.Headers,
                                        error,
                                        request.TimeoutMs);
              return error.isEmpty();
          }));
}

int RequestsFrom(const QStringList &aArguments)
{
    const qsizetype at = aArguments.indexOf(QStringLiteral("--requests"));
    return at >= 0 && at + 1 < aArguments.size() ? std::max(1, aArguments[at + 1].toInt()) : 500;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int requests = RequestsFrom(app.arguments());
    const QString host = halvora::test::brokerHost();

    Measure({"tcp", {host, halvora::test::brokerPort()}, PlainSettings(halvora::test::brokerPort())}, requests);
    if (halvora::test::brokerTlsPort() > 0 && !halvora::test::brokerTlsDir().isEmpty()) {
        TStompSenderSettings tls = PlainSettings(halvora::test::brokerTlsPort());
        tls.Tls = halvora::test::stationTls();
        Measure({"tls", {host, halvora::test::brokerTlsPort()}, tls}, requests);
    } else {
        std::fprintf(stderr, "bench_requests: no TLS connector (HALVORA_BROKER_TLS_PORT, HALVORA_BROKER_TLS_DIR)\n");
    }
    return 0;
}
