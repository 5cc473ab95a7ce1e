// Prints "name: value" lines: the latency of a request without reply and of
// one answered at once by a responder, each next to a raw-socket baseline
// taking the same protocol steps in the same run; then the idle cost of the
// connection monitor and the bus. Exits 1 only when the station's side
// failed; the baselines' failures are printed, not judged.
//
// Broker: HALVORA_BROKER_HOST / HALVORA_BROKER_PORT, default 127.0.0.1:61613
// (broker/BrokerAddress.h).

#include "broker/BrokerAddress.h"
#include "protocol/uConnectionThread.h"
#include "protocol/uMessaging.h"
#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"
#include "stomp/RawStompSocket.h"
#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QUuid>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string BrokerHost()
{
    return halvora::test::brokerHost().toStdString();
}
using halvora::test::brokerPort;

// Plain socket STOMP, the least a client can do, on the benchmark's broker.
class RawStomp : public raw_stomp::RawStompSocket {
public:
    RawStomp() : RawStompSocket(BrokerHost(), brokerPort()) {}
};

// Answers every request on `requests` at once with one frame on `replies`.
class Responder {
public:
    Responder(const std::string &requests, const std::string &replies)
    {
        if (!session_.Handshake())
            return;
        session_.Send("SUBSCRIBE\ndestination:" + requests + "\nack:auto\nreceipt:r\n\n");
        ready_ = session_.Receive(5000).rfind("RECEIPT", 0) == 0;
        thread_ = std::thread([this, replies] {
            while (!stop_) {
                if (session_.Receive(50).rfind("MESSAGE", 0) == 0)
                    session_.Send("SEND\ndestination:" + replies + "\nf:11|x|1\n\nanswer");
            }
        });
    }
    ~Responder()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Ready() const { return ready_; }

private:
    RawStomp session_;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Stats {
    double median_us = 0;
    double p99_us = 0;
};

Stats Summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))];
    };
    return {at(0.5), at(0.99)};
}

double TimeUs(const std::function<bool()> &call, int &failures)
{
    const auto start = Clock::now();
    if (!call())
        ++failures;
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The reply request as a minimal client makes it, step for step as the
// station's sender: a reply session subscribed with a receipt (acknowledged
// at once, as any client waiting on a receipt should), a request session
// that sends, the wait for the answer, and the unsubscribe.
bool RawReplyRequest(const std::string &replies, const std::string &request)
{
    RawStomp replySession;
    if (!replySession.Handshake() ||
        !replySession.Send("SUBSCRIBE\ndestination:" + replies + "\nack:auto\nreceipt:r\n\n") ||
        raw_stomp::FrameCommand(replySession.Receive(3000)) != "RECEIPT")
        return false;
    replySession.AcknowledgeNow();
    RawStomp requestSession;
    const bool answered = requestSession.Handshake() && requestSession.Send(request) &&
                          raw_stomp::FrameCommand(replySession.Receive(3000)) == "MESSAGE";
    replySession.Send("UNSUBSCRIBE\ndestination:" + replies + "\n\n");
    return answered;
}

// Runs both, the station's first when asked.
void InTurn(bool stationFirst, const std::function<void()> &station, const std::function<void()> &baseline)
{
    if (stationFirst) {
        station();
        baseline();
    } else {
        baseline();
        station();
    }
}

std::string Unique(const char *stem)
{
    return "/topic/bench." + std::string(stem) + "." + QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

void Print(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
}

double ProcessCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;

    TStompSenderSettings settings;
    settings.Port = brokerPort();
    settings.Login = "guest";
    settings.Passcode = "guest";
    const QString host = QString::fromStdString(BrokerHost());

    const std::string requests = Unique("echo");
    const std::string replies = Unique("reply");
    const std::string silentRequests = Unique("echo-noreply");
    Responder responder(requests, replies);
    if (!responder.Ready()) {
        std::fprintf(stderr, "no broker on %s:%d\n", BrokerHost().c_str(), brokerPort());
        return 1;
    }

    const auto headers = TStompHeadersFactory::NewPumpsListRequest("ICU", "1234");
    const std::string sendFrame = "SEND\ndestination:" + silentRequests + "\nch:103\ndep:ICU\npager:1234\n\necho";
    const std::string replyRequest = "SEND\ndestination:" + requests + "\nip:1\nmac:G\n\necho";

    std::vector<double> request, requestBase, reply, replyBase, session, handshake;
    int requestFailures = 0, requestBaseFailures = 0, replyFailures = 0, replyBaseFailures = 0, sessionFailures = 0,
        handshakeFailures = 0;
    const QString qRequests = QString::fromStdString(requests);
    const QString qReplies = QString::fromStdString(replies);
    const QString qSilent = QString::fromStdString(silentRequests);
    const auto installHeaders = TStompHeadersFactory::NewInstallationHeaders("1", "G");

    const auto timeRequest = [&] {
        request.push_back(TimeUs(
            [&] {
                QString error;
                TStompSender::SendMessage(settings, host, qSilent, {}, "echo", headers, error, 3000);
                return error.isEmpty();
            },
            requestFailures));
    };
    const auto timeRequestBase = [&] {
        requestBase.push_back(TimeUs(
            [&] {
                RawStomp session;
                return session.Handshake() && session.Send(sendFrame);
            },
            requestBaseFailures));
    };
    const auto timeReply = [&] {
        reply.push_back(TimeUs(
            [&] {
                QString error;
                return TStompSender::SendMessage(
                           settings, host, qRequests, qReplies, "echo", installHeaders, error, 3000) != nullptr;
            },
            replyFailures));
    };
    const auto timeReplyBase = [&] {
        replyBase.push_back(TimeUs([&] { return RawReplyRequest(replies, replyRequest); }, replyBaseFailures));
    };
    // Where the time of a request goes: one session's connect and handshake.
    const auto timeSession = [&] {
        session.push_back(TimeUs(
            [&] {
                try {
                    return StompUtils::NewStomp(
                               host, settings.Port, {}, settings.Login, settings.Passcode, STOMP_Version_1_0) !=
                           nullptr;
                } catch (const EStomp &) {
                    return false;
                }
            },
            sessionFailures));
    };
    const auto timeHandshake = [&] {
        handshake.push_back(TimeUs([&] { return RawStomp().Handshake(); }, handshakeFailures));
    };

    // Each measurement next to its baseline, so that drift of the broker hits
    // both alike, and in turns first, so that neither always follows the
    // broker's clean-up of the same closed sessions.
    for (int i = 0; i < rounds; ++i) {
        const bool stationFirst = i % 2 == 0;
        InTurn(stationFirst, timeRequest, timeRequestBase);
        InTurn(stationFirst, timeReply, timeReplyBase);
        InTurn(stationFirst, timeSession, timeHandshake);
    }
    const bool failed = requestFailures + replyFailures + sessionFailures > 0;

    const Stats r = Summarise(request), rb = Summarise(requestBase);
    const Stats q = Summarise(reply), qb = Summarise(replyBase);
    Print("rounds", rounds);
    Print("request_median_us", r.median_us);
    Print("request_p99_us", r.p99_us);
    Print("request_baseline_median_us", rb.median_us);
    Print("request_baseline_p99_us", rb.p99_us);
    Print("request_ratio", r.median_us / rb.median_us);
    Print("reply_request_median_us", q.median_us);
    Print("reply_request_p99_us", q.p99_us);
    Print("reply_request_baseline_median_us", qb.median_us);
    Print("reply_request_baseline_p99_us", qb.p99_us);
    Print("reply_request_ratio", q.median_us / qb.median_us);
    Print("session_open_median_us", Summarise(session).median_us);
    Print("session_open_baseline_median_us", Summarise(handshake).median_us);
    Print("failed_requests", requestFailures);
    Print("failed_request_baselines", requestBaseFailures);
    Print("unanswered_replies", replyFailures);
    Print("unanswered_reply_baselines", replyBaseFailures);
    Print("failed_session_opens", sessionFailures);
    Print("failed_session_open_baselines", handshakeFailures);

    // Idle costs: a second of the process doing nothing, with and without a
    // running monitor (1 s checks, as in the station).
    const double idleStart = ProcessCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double idleBase = ProcessCpuMs() - idleStart;
    double idleMonitor = 0;
    {
        TConnectionThread monitor(false, 1);
        const double start = ProcessCpuMs();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        idleMonitor = ProcessCpuMs() - start;
    }
    Print("idle_cpu_ms_per_2s_baseline", idleBase);
    Print("idle_cpu_ms_per_2s_with_monitor", idleMonitor);

    TMessageManager bus;
    int delivered = 0;
    bus.SubscribeToMessage<TShowBedParams>([&](TShowBedParams &) { ++delivered; });
    const QString bed = QStringLiteral("Bed 12");
    constexpr int sends = 200000;
    const auto start = Clock::now();
    for (int i = 0; i < sends; ++i)
        bus.SendMessage(TShowBedParams(bed));
    const double busNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / sends;
    Print("bus_send_one_handler_ns", busNs);
    return delivered == sends && !failed ? 0 : 1;
}
