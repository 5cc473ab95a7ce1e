// Transport figures as "name: value" lines: frame text throughput next to a
// memchr scan of the same bytes, broker latency and receive throughput of a
// TStompClient subscriber next to a raw-socket subscriber, and latency and
// connection time over the broker's TLS connector next to plain STOMP, all
// measured in the same run.
#include "broker/BrokerAddress.h"
#include "broker/BrokerTls.h"
#include "platform/net/TlsSocket.h"
#include "raw_subscriber.h"
#include "transport/StompClient.h"
#include "transport/StompFrameReader.h"

#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace Qt::StringLiterals;

// Every timed body adds into this volatile, so the work whose result it takes is not dropped;
// main() reads it once more when it returns.
volatile std::size_t gSink = 0; // keeps results alive

void print(const char *name, double value)
{
    std::printf("%s: %.2f\n", name, value);
}

// Runs body repeatedly for about 300 ms; returns MB/s for bytesPerRun.
double megabytesPerSecond(std::size_t bytesPerRun, const std::function<void()> &body)
{
    // A hundred untimed runs come before the clock starts.
    for (int i = 0; i < 100; ++i)
        body();
    std::size_t runs = 0;
    const auto start = Clock::now();
    auto now = start;
    // The clock is read only every 200 runs, so its cost stays out of short bodies, and the timed
    // span may run past 300 ms by up to one batch.
    while (now - start < std::chrono::milliseconds(300)) {
        for (int i = 0; i < 200; ++i)
            body();
        runs += 200;
        now = Clock::now();
    }
    const double seconds = std::chrono::duration<double>(now - start).count();
    // For example, a 4000-byte frame run 60000 times in 0.3 s gives 4000 * 60000 / 0.3 / 1e6 = 800
    // MB/s.
    return static_cast<double>(bytesPerRun * runs) / seconds / 1e6;
}

StompFramePtr alarmListFrame()
{
    auto frame = StompUtils::NewFrame();
    frame->SetCommand(u"MESSAGE"_s);
    IStompHeaders &h = *frame->Headers();
    h.Add(u"destination"_s, u"/topic/CORVANE.ALARMLIST.STATION"_s);
    h.Add(u"message-id"_s, u"ID:corvane-host-40123-1765584000123-1:1:1:1:4711"_s);
    h.Add(u"timestamp"_s, u"1765584000123"_s).Add(u"expires"_s, u"0"_s).Add(u"priority"_s, u"4"_s);
    // Thirty-five alarm headers, ALARM_5 to ALARM_39, each with non-ASCII characters in its value.
    for (int i = 5; i < 40; ++i)
        h.Add(QStringLiteral("ALARM_%1").arg(i),
              QStringLiteral("B%1|Zoë Ünal|SpO₂ < 85 %|asHigh|%2").arg(i).arg(1765584000000 + i));
    frame->SetBody(u"ALARMLIST"_s);
    return frame;
}

StompFramePtr bedListFrame()
{
    auto frame = StompUtils::NewFrame();
    frame->SetCommand(u"MESSAGE"_s);
    frame->Headers()->Add(u"destination"_s, u"/topic/CORVANE.BED"_s).Add(u"CODE"_s, u"BEDLIST"_s);
    QString body;
    // Beds are appended until the body reaches at least 2000 characters, so the last line may run
    // past that mark.
    for (int bed = 1; body.size() < 2000; ++bed)
        body += QStringLiteral("%1;Bett %1;Müller-Łukasz, Anna;1957-03-0%2;Station 4B;0\n").arg(bed).arg(bed % 9 + 1);
    frame->SetBody(body);
    return frame;
}

void frameFigures(const char *tag, const StompFramePtr &frame)
{
    const QString text = frame->Output();
    const QByteArray bytes = text.toUtf8();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    char name[96];

    // The baseline: one memchr over the encoded frame, the least any reader must do to find the
    // NUL that ends it.
    const double scan = megabytesPerSecond(size, [&] {
        gSink = gSink + static_cast<std::size_t>(static_cast<const char *>(std::memchr(bytes.constData(), 0, size)) -
                                                 bytes.constData());
    });
    const double output =
        megabytesPerSecond(size, [&] { gSink = gSink + static_cast<std::size_t>(frame->Output().size()); });
    // Parses the frame back from its own text, counting its headers so the result is used.
    const double create = megabytesPerSecond(
        size, [&] { gSink = gSink + static_cast<std::size_t>(StompUtils::CreateFrame(text)->Headers()->Count()); });
    // The receive path: UTF-8 bytes to frame, as the session does it.
    TStompFrameReader reader;
    const double wire = megabytesPerSecond(size, [&] {
        // Each run copies the encoded frame into the space the reader offers, commits it and takes
        // one frame back.
        std::memcpy(reader.Prepare(bytes.size()), bytes.constData(), size);
        reader.Commit(bytes.size());
        gSink = gSink + static_cast<std::size_t>(reader.TakeFrame()->Body().size());
    });
    std::snprintf(name, sizeof name, "frame_%s_bytes", tag);
    print(name, static_cast<double>(size));
    std::snprintf(name, sizeof name, "memchr_%s_mb_per_s", tag);
    print(name, scan);
    std::snprintf(name, sizeof name, "output_%s_mb_per_s", tag);
    print(name, output);
    std::snprintf(name, sizeof name, "createframe_%s_mb_per_s", tag);
    print(name, create);
    std::snprintf(name, sizeof name, "receive_decode_%s_mb_per_s", tag);
    print(name, wire);
}

// ---- broker figures ----

using halvora::test::brokerHost;
using halvora::test::brokerPort;

StompClientPtr open()
{
    // Every session logs in with the same credentials over STOMP 1.0 to the configured broker host
    // and port.
    return StompUtils::NewStomp(brokerHost(), brokerPort(), {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0);
}

QString uniqueName(const char *kind)
{
    // A fresh UUID in each name keeps every queue and topic apart from those of earlier runs and
    // from one another.
    return QStringLiteral("/%1/bench.transport.%2")
        .arg(QLatin1String(kind), QUuid::createUuid().toString(QUuid::Id128));
}

void subscribeConfirmed(IStompClient &c, const QString &dest)
{
    auto h = StompUtils::NewHeaders();
    // The receipt header makes the broker answer the SUBSCRIBE, so the first Receive() waits until
    // the subscription stands and no message published afterwards can precede it.
    h->Add(u"receipt"_s, u"s"_s);
    c.Subscribe(dest, amAuto, h);
    if (!c.Receive(5000))
        throw EStomp(u"no subscription receipt"_s);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    // Nearest rank, rounded down, over a nonempty sample. With 3000 values, p 0.99 picks index
    // floor(0.99 * 2999) = 2969 and p 0.5 picks 1499.
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Publish-to-receive time of one message at a time, in microseconds.
double latencyOnce(IStompClient &publisher, const QString &dest, const QString &body,
                   const std::function<bool()> &receiveOne)
{
    // The clock covers the send and the wait for its delivery, so each sample is one full round
    // through the broker.
    const auto start = Clock::now();
    publisher.Send(dest, body);
    if (!receiveOne())
        throw EStomp(u"message lost during the latency run"_s);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Fills a queue, then times one subscriber draining it (messages per second).
double drainRate(IStompClient &publisher, int count,
                 const std::function<std::function<bool()>(const QString &)> &subscribe)
{
    const QString queue = uniqueName("queue");
    // The body is the first 300 characters of the bed list, the same size the latency runs use.
    const QString body = bedListFrame()->Body().left(300);
    for (int i = 0; i < count; ++i)
        publisher.Send(queue, body);
    // A SEND to a fresh topic asks for a receipt after the queue's messages, and up to two
    // Receipt() waits are made for it before timing starts.
    auto receipt = StompUtils::NewHeaders();
    receipt->Add(u"receipt"_s, u"filled"_s);
    publisher.Send(uniqueName("topic"), {}, receipt);
    publisher.Receipt(u"filled"_s) || publisher.Receipt(u"filled"_s);

    // Timing starts before the subscribe, so each subscriber's connection and SUBSCRIBE count in
    // its rate.
    const auto start = Clock::now();
    const std::function<bool()> receiveOne = subscribe(queue);
    int got = 0;
    while (got < count && receiveOne())
        ++got;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Throws rather than report a rate over fewer messages than were asked for.
    if (got < count)
        throw EStomp(QStringLiteral("drained only %1 of %2 messages").arg(got).arg(count));
    // For example, 20000 messages drained in 0.5 s give 40000 messages per second.
    return count / seconds;
}

void brokerFigures()
{
    StompClientPtr publisher = open();
    const int samples = 3000;
    std::vector<double> session, raw;
    const QString sessionDest = uniqueName("topic"), rawDest = uniqueName("topic");
    StompClientPtr subscriber = open();
    subscribeConfirmed(*subscriber, sessionDest);
    // The raw subscriber has a topic of its own, so each message reaches one subscriber only.
    RawSubscriber rawSubscriber(brokerHost().toStdString(), brokerPort(), rawDest.toStdString());
    if (!rawSubscriber.ok())
        throw EStomp(u"raw subscriber could not subscribe"_s);
    // A two-second wait bounds each receive; a message not seen within it ends the run with an
    // exception from latencyOnce().
    auto sessionReceive = [&] { return subscriber->Receive(2000) != nullptr; };
    auto rawReceive = [&] { return rawSubscriber.nextFrame(2000); };
    const QString body = bedListFrame()->Body().left(300);
    // Alternate message by message so that load on the machine and drift of
    // the broker hit both subscribers alike; the first 200 pairs warm up.
    for (int i = 0; i < 200 + samples; ++i) {
        const double s = latencyOnce(*publisher, sessionDest, body, sessionReceive);
        const double r = latencyOnce(*publisher, rawDest, body, rawReceive);
        if (i >= 200) {
            session.push_back(s);
            raw.push_back(r);
        }
    }
    const double sMedian = percentile(session, 0.5), rMedian = percentile(raw, 0.5);
    const double sP99 = percentile(session, 0.99), rP99 = percentile(raw, 0.99);
    print("latency_session_median_us", sMedian);
    print("latency_session_p99_us", sP99);
    print("latency_raw_median_us", rMedian);
    print("latency_raw_p99_us", rP99);
    // A ratio above 1 means the session subscriber is slower than the raw one.
    print("latency_ratio", sMedian / rMedian);
    print("latency_p99_ratio", sP99 / rP99);

    const int count = 20000;
    std::vector<double> sRates, rRates;
    // Three rounds each, session and raw alternating; the best rate of each is printed.
    for (int r = 0; r < 3; ++r) {
        StompClientPtr drainer;
        sRates.push_back(drainRate(*publisher, count, [&](const QString &queue) {
            // The subscribe callbacks open their subscriber only when drainRate() calls them,
            // inside its timed span. drainer and rawDrainer, captured by reference by the returned
            // function, live for the whole drainRate() call.
            drainer = open();
            // Subscribed without a receipt: the queue already holds every message, so none can be
            // missed.
            drainer->Subscribe(queue);
            return std::function<bool()>([&] { return drainer->Receive(2000) != nullptr; });
        }));
        std::unique_ptr<RawSubscriber> rawDrainer;
        rRates.push_back(drainRate(*publisher, count, [&](const QString &queue) {
            rawDrainer = std::make_unique<RawSubscriber>(brokerHost().toStdString(), brokerPort(), queue.toStdString());
            return std::function<bool()>([&] { return rawDrainer->nextFrame(2000); });
        }));
    }
    const double sRate = *std::max_element(sRates.begin(), sRates.end());
    const double rRate = *std::max_element(rRates.begin(), rRates.end());
    print("throughput_session_msgs_per_s", sRate);
    print("throughput_raw_msgs_per_s", rRate);
    print("throughput_ratio", sRate / rRate);
}

// Plain and TLS sessions alternate message by message, as above.
void tlsLatencyFigures()
{
    const QString host = brokerHost();
    // Both pairs use the same login; only the port and the TLS settings passed differ.
    const auto openOn = [&](int port, const halvora::net::TlsSettings &tls) {
        return StompUtils::NewStomp(host, port, {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0, tls);
    };
    const halvora::net::TlsSettings plain;
    const halvora::net::TlsSettings tls = halvora::test::stationTls();
    const int tlsPort = halvora::test::brokerTlsPort();
    StompClientPtr plainPublisher = openOn(brokerPort(), plain), tlsPublisher = openOn(tlsPort, tls);
    StompClientPtr plainSubscriber = openOn(brokerPort(), plain), tlsSubscriber = openOn(tlsPort, tls);
    const QString plainDest = uniqueName("topic"), tlsDest = uniqueName("topic");
    subscribeConfirmed(*plainSubscriber, plainDest);
    subscribeConfirmed(*tlsSubscriber, tlsDest);
    const QString body = bedListFrame()->Body().left(300);
    std::vector<double> plainUs, tlsUs;
    // 200 warm-up pairs, followed by 2000 recorded ones.
    for (int i = 0; i < 200 + 2000; ++i) {
        const double p =
            latencyOnce(*plainPublisher, plainDest, body, [&] { return plainSubscriber->Receive(2000) != nullptr; });
        const double t =
            latencyOnce(*tlsPublisher, tlsDest, body, [&] { return tlsSubscriber->Receive(2000) != nullptr; });
        if (i >= 200) {
            plainUs.push_back(p);
            tlsUs.push_back(t);
        }
    }
    print("latency_plain_median_us", percentile(plainUs, 0.5));
    print("latency_tls_median_us", percentile(tlsUs, 0.5));
    // Ratios above 1 mean TLS is slower; the p99 ratio divides the two 99th percentiles.
    print("tls_latency_ratio", percentile(tlsUs, 0.5) / percentile(plainUs, 0.5));
    print("tls_latency_p99_ratio", percentile(tlsUs, 0.99) / percentile(plainUs, 0.99));
}

// Connection set-up: the TCP connection and TLS handshake alone, and a whole
// STOMP session (CONNECT answered) plain and over TLS.
void tlsConnectFigures()
{
    const std::string host = brokerHost().toStdString();
    const halvora::net::TlsSettings tls = halvora::test::stationTls();
    const auto port = static_cast<std::uint16_t>(halvora::test::brokerTlsPort());
    const auto msSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> handshake, plainSession, tlsSession;
    // Five warm-up rounds, then 50 recorded ones. With 50 samples the median is index 24 and p99
    // is index 48, the second largest.
    for (int i = 0; i < 5 + 50; ++i) {
        auto start = Clock::now();
        // The connection is not kept, so the time covers the connect and the handshake only.
        halvora::net::TlsSocket::Connect(host, port, std::chrono::milliseconds(5000), tls);
        const double h = msSince(start);
        start = Clock::now();
        // A whole session on the plain port: connect, CONNECT answered, then Disconnect().
        StompUtils::NewStomp(brokerHost(), brokerPort(), {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0)->Disconnect();
        const double p = msSince(start);
        start = Clock::now();
        // The same whole session on the TLS port.
        StompUtils::NewStomp(brokerHost(), port, {}, u"guest"_s, u"vbrok"_s, STOMP_Version_1_0, tls)->Disconnect();
        const double t = msSince(start);
        if (i >= 5) {
            handshake.push_back(h);
            plainSession.push_back(p);
            tlsSession.push_back(t);
        }
    }
    print("tls_handshake_median_ms", percentile(handshake, 0.5));
    print("tls_handshake_p99_ms", percentile(handshake, 0.99));
    print("session_connect_plain_median_ms", percentile(plainSession, 0.5));
    print("session_connect_tls_median_ms", percentile(tlsSession, 0.5));
}

} // namespace

int main()
{
    frameFigures("alarm40", alarmListFrame());
    frameFigures("bedlist2k", bedListFrame());
    try {
        brokerFigures();
        // A TLS port of zero or less skips both TLS figures and prints a line saying so.
        if (halvora::test::brokerTlsPort() > 0) {
            tlsLatencyFigures();
            tlsConnectFigures();
        } else {
            std::printf("tls_skipped: HALVORA_BROKER_TLS_PORT is not set\n");
        }
    } catch (const std::exception &e) {
        // Any broker failure prints one line and exits with 1; the frame figures printed before it
        // still stand.
        std::printf("broker_error: %s\n", e.what());
        return 1;
    }
    // Always 0, but reading gSink here keeps every store into it meaningful.
    return static_cast<int>(gSink & 0);
}
