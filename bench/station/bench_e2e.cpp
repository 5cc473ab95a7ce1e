// The whole station measured from the broker to the screen, each figure next
// to a baseline taken in the same run. Prints "name: value" lines:
// - alarm latency: a bare STOMP publisher to the end of the paint of the tile
//   that shows the row, next to a bare subscriber on the same destination;
//   each alarm at a random moment of its 50 ms slot, as beds send, or with
//   --latency-steady at the slot's start: every alarm then comes as the
//   countdowns of all those received whole seconds before it change;
//   with the broker's TLS connector (HALVORA_BROKER_TLS_PORT) the same again
//   with station and simulator over TLS (phase latency-tls, "tls_" figures);
// - an alarm storm of the ward simulator: alarms lost on the way to the
//   tiles, event-loop stall, main-thread share and memory;
// - escalation: how late 100 unanswered alarms escalate after their due
//   moment during a storm, next to the same on the idle station;
// - broker restarts (killed by pid) under a running station: loss shown,
//   fresh alarms received again, and how long that took;
// - a soak: growth of memory, descriptors and threads after a warm-up;
// - a nurse's take-in-charge right after an alarm storm: click to server,
//   next to the same click on the idle station; with the TLS connector the
//   same again with the station over TLS (phase click-tls, "_tls" figures),
//   its confirmations' drain next to the plain one's of the same run.
//
// bench_e2e [--quick] [--phases latency,latency-tls,storm,escalation,restarts,soak,click,click-tls] [--latency-alarms
// N] [--latency-steady]
//           [--storm-seconds S] [--restarts N] [--soak-seconds S] [--warmup-seconds S]
//           [--click-storm-alarms N]
// Broker: HALVORA_BROKER_HOST / HALVORA_BROKER_PORT; the restarts use a
// private broker on that port + 2000 (HALVORA_BENCH_PRIVATE_PORT).
#include "e2e_probe.h"
#include "stomp/RawStompSocket.h"
#include "transport/raw_subscriber.h"

#include "bedview/markup/THTMListBox.h"
#include "broker/BrokerAddress.h"
#include "station/BedFrameTile.h"
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"
#include "station/StationTls.h"
#include "wardsim/WardMessages.h"
#include "wardsim/WardScenario.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QThreadPool>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace station_harness;
using station_test::WaitFor;

namespace {

constexpr int kBeds = 101;

void Fail(const char *aWhat)
{
    std::fprintf(stderr, "bench_e2e: %s\n", aWhat);
}

struct TArgs {
    std::set<QString> Phases{QStringLiteral("latency"),
                             QStringLiteral("latency-tls"),
                             QStringLiteral("storm"),
                             QStringLiteral("escalation"),
                             QStringLiteral("restarts"),
                             QStringLiteral("soak"),
                             QStringLiteral("click"),
                             QStringLiteral("click-tls")};
    int LatencyAlarms = 1000;
    int LatencyPerSecond = 20;
    bool LatencySteady = false;
    int StormPerSecond = 1000;
    int StormSeconds = 60;
    int Restarts = 20;
    int SoakPerSecond = 10;
    int SoakSeconds = 600;
    int SoakWindowSeconds = 600;
    int WarmupSeconds = 60;
    int ClickStormAlarms = 5000;
};

TArgs ParseArgs(const QStringList &aArguments)
{
    TArgs args;
    for (int i = 1; i < aArguments.size(); ++i) {
        const QString &a = aArguments[i];
        const auto next = [&] { return i + 1 < aArguments.size() ? aArguments[++i].toInt() : 0; };
        if (a == u"--quick") {
            args.LatencyAlarms = 60;
            args.StormSeconds = 5;
            args.Restarts = 1;
            args.SoakSeconds = 10;
            args.WarmupSeconds = 5;
            args.ClickStormAlarms = 1000;
        } else if (a == u"--phases" && i + 1 < aArguments.size()) {
            const QStringList phases = aArguments[++i].split(u',');
            args.Phases = {phases.begin(), phases.end()};
        } else if (a == u"--latency-steady") {
            args.LatencySteady = true;
        } else if (a == u"--latency-alarms") {
            args.LatencyAlarms = std::max(1, next());
        } else if (a == u"--storm-seconds") {
            args.StormSeconds = std::max(1, next());
        } else if (a == u"--restarts") {
            args.Restarts = std::max(0, next());
        } else if (a == u"--soak-seconds") {
            args.SoakSeconds = std::max(1, next());
        } else if (a == u"--soak-window-seconds") {
            args.SoakWindowSeconds = std::max(1, next());
        } else if (a == u"--warmup-seconds") {
            args.WarmupSeconds = std::max(0, next());
        } else if (a == u"--click-storm-alarms") {
            args.ClickStormAlarms = std::max(1, next());
        }
    }
    return args;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The SEND frame of one stamped alarm for aBed; aDescription is shown in its row.
std::string AlarmFrame(quint64 aSequence, const QString &aBed, const QString &aDescription,
                       const WardDestinations &aTopics)
{
    WardAlarm alarm;
    const StormStamp stamp{aSequence, QDateTime::currentMSecsSinceEpoch()};
    alarm.guid = stormGuid(stamp);
    alarm.id = stormAlarmId(stamp);
    alarm.bedName = aBed;
    alarm.description = aDescription;
    alarm.severity = 2;
    alarm.startTime = WardState::now();
    alarm.ward = QStringLiteral("ICU");
    alarm.parameters.append({QStringLiteral("HR"), QString::number(40 + aSequence % 100), 2});
    const WardMessage message = WardMessages::alarmNotification(aTopics, alarm);
    std::string frame = "SEND\ndestination:" + message.destination.toStdString() + '\n';
    for (const auto &[key, value] : message.headers)
        frame += key.toStdString() + ':' + value.toStdString() + '\n';
    return frame + '\n';
}

// Publishes stamped alarms from a thread of its own until stopped, at
// aPerSecond, to the beds in turn; reconnects when the broker went away.
// aSpread: each alarm at a random moment of its slot (the same every run), as
// a ward's beds send; otherwise each slot's alarm at its start.
class TAlarmPublisher {
public:
    using TSent = std::function<void(quint64 aSequence, qint64 aNs)>;
    TAlarmPublisher(int aPort, QString aTopic, std::vector<QString> aBeds, int aPerSecond, quint64 aCount,
                    TSent aSent = {}, std::function<QString(quint64)> aDescription = {}, bool aSpread = false)
    {
        FThread = std::thread([=, this] {
            WardDestinations topics;
            topics.alarm = aTopic;
            // A bare socket, so that no client code of the station sits between
            // the clock and the broker.
            std::unique_ptr<raw_stomp::RawStompSocket> publisher;
            const auto start = std::chrono::steady_clock::now();
            const auto period = std::chrono::nanoseconds(1000000000LL / aPerSecond);
            quint64 slot = 0;
            std::mt19937_64 random(20261215);
            std::uniform_int_distribution<std::int64_t> within(0, period.count() - 1);
            while (!FStop && FSent < aCount) {
                const auto offset = std::chrono::nanoseconds(aSpread ? within(random) : 0);
                std::this_thread::sleep_until(start + period * ++slot + offset);
                if (!publisher) {
                    publisher =
                        std::make_unique<raw_stomp::RawStompSocket>(halvora::test::brokerHost().toStdString(), aPort);
                    if (!publisher->Handshake("guest", "guest", 5000)) {
                        publisher.reset();
                        continue;
                    }
                    FConnectedNs = NowNs();
                }
                const quint64 sequence = FSent + 1;
                // Spread over the ward: consecutive alarms land on beds far apart.
                const QString &bed = aBeds[size_t(sequence * 37 % aBeds.size())];
                const std::string frame = AlarmFrame(
                    sequence, bed, aDescription ? aDescription(sequence) : QStringLiteral("Probe alarm"), topics);
                const qint64 now = NowNs();
                if (!publisher->Send(frame)) {
                    publisher.reset(); // the broker has gone: a new session next time
                    continue;
                }
                if (aSent)
                    aSent(sequence, now);
                ++FSent;
            }
        });
    }
    ~TAlarmPublisher()
    {
        FStop = true;
        FThread.join();
    }
    quint64 Sent() const { return FSent; }
    // When its last session to the broker opened.
    qint64 ConnectedNs() const { return FConnectedNs; }

private:
    std::atomic<bool> FStop{false};
    std::atomic<qint64> FConnectedNs{0};
    std::atomic<quint64> FSent{0};
    std::thread FThread;
};

// The sequence number of the first stamped GUID in a raw frame.
std::optional<quint64> FrameSequence(std::string_view aFrame)
{
    const size_t at = aFrame.find("STORM-");
    if (at == std::string_view::npos)
        return std::nullopt;
    quint64 sequence = 0;
    for (size_t i = at + 6; i < aFrame.size() && aFrame[i] >= '0' && aFrame[i] <= '9'; ++i)
        sequence = sequence * 10 + quint64(aFrame[i] - '0');
    return sequence;
}

// A bare subscriber on a thread of its own, reporting each frame, or each
// stamped frame's sequence number.
class TBareListener {
public:
    using TFrameSeen = std::function<void(std::string_view aFrame, qint64 aNs)>;
    TBareListener(int aPort, const QString &aTopic, TFrameSeen aSeen)
    {
        auto subscriber =
            std::make_shared<RawSubscriber>(halvora::test::brokerHost().toStdString(), aPort, aTopic.toStdString());
        FOk = subscriber->ok();
        FThread = std::thread([this, subscriber, aSeen] {
            while (!FStop) {
                if (subscriber->nextFrame(100))
                    aSeen(subscriber->frame(), NowNs());
            }
        });
    }
    TBareListener(int aPort, const QString &aTopic, std::function<void(quint64 aSequence, qint64 aNs)> aReceived)
        : TBareListener(aPort, aTopic, TFrameSeen([aReceived](std::string_view aFrame, qint64 aNs) {
                            if (const std::optional<quint64> sequence = FrameSequence(aFrame))
                                aReceived(*sequence, aNs);
                        }))
    {
    }
    ~TBareListener()
    {
        FStop = true;
        FThread.join();
    }
    bool Ok() const { return FOk; }

private:
    bool FOk = false;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

TStationOptions Options(int aPort)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = aPort;
    options.Beds = kBeds;
    return options;
}

// A station on the broker's TLS connector with the test certificates.
TStationOptions TlsOptions()
{
    TStationOptions options = Options(halvora::test::brokerTlsPort());
    options.StompLines = TlsStompLines();
    return options;
}

// A registered station of 101 beds on the real broker, its tiles watched.
class TWatchedStation {
public:
    // aTls: station and simulator on the TLS connector instead of aPort.
    // aEscalation: the station's [ESCALATION] lines; none: the shipped ones.
    TWatchedStation(int aPort, TProbeTile::THanded aHanded, bool aTls = false, const QStringList &aEscalation = {})
        : FFolder([&] {
              TStationOptions options = aTls ? TlsOptions() : Options(aPort);
              options.EscalationLines = aEscalation;
              return options;
          }()),
          FHanded(std::move(aHanded))
    {
        FSim = std::make_unique<TWardsim>(FFolder.WardsimDestinations() +
                                              QStringList{"--beds", QString::number(kBeds), "--quiet"} +
                                              (aTls ? WardsimTlsArguments() : QStringList{}),
                                          aTls ? halvora::test::brokerTlsPort() : aPort);
        if (!FSim->WaitListening())
            return;
        TMainFormServices services;
        services.MakeTiles = [this](const TTileFactoryContext &aContext) {
            std::vector<TCreatedTile> created = BedTilesInGridOrder(aContext);
            for (size_t i = 0; i < created.size(); ++i) {
                FFrames.push_back(qobject_cast<TBedFrame *>(created[i].Widget));
                created[i].Tile =
                    std::make_unique<TProbeTile>(std::move(created[i].Tile), int(i), FHanded, FTaken, &FDone);
            }
            return created;
        };
        FStation = std::make_unique<TStation>(FFolder, FPrompts, std::move(services));
        FStation->Form().resize(1920, 1080);
        FStation->Form().show();
        FReady = WaitFor([this] { return FStation->Form().ListenersRunning(); }, 30000) &&
                 WaitFor(
                     [this] {
                         const TStationTiles &tiles = FStation->Form().Tiles();
                         return tiles.size() == size_t(kBeds) &&
                                std::all_of(tiles.begin(), tiles.end(), [](IStationTile *aTile) {
                                    return !aTile->Hint().isEmpty();
                                });
                     },
                     30000);
        for (size_t i = 0; i < FFrames.size(); ++i) {
            if (!FFrames[i])
                continue;
            FBoxes[FFrames[i]->AlarmsListBox()->viewport()] = int(i);
            FBoxes[FFrames[i]->AlarmsListBox()] = int(i);
        }
    }
    bool Ready() const { return FReady; }
    // Told each GUID whose row a tile marks taken in charge.
    void SetOnTaken(TProbeTile::TTaken aTaken) { FTaken = std::move(aTaken); }
    // Told each stamped alarm once its tile has taken it in.
    void SetOnDone(TProbeTile::THanded aDone) { FDone = std::move(aDone); }
    TMainForm &Form() { return FStation->Form(); }
    const TStationFolder &Folder() const { return FFolder; }
    QString AlarmTopic() const { return FFolder.Destinations().at(QStringLiteral("ALARM_QUEUE")); }
    std::vector<QString> BedHints()
    {
        std::vector<QString> hints;
        for (IStationTile *tile : Form().Tiles())
            hints.push_back(tile->Hint());
        return hints;
    }
    TBedFrame *Frame(int aTile) const { return FFrames[size_t(aTile)]; }
    // The tile whose alarm list (or its viewport) this is, or -1.
    int TileOfBox(QObject *aObject) const
    {
        const auto it = FBoxes.find(aObject);
        return it == FBoxes.end() ? -1 : it->second;
    }
    // The quiet server that registered the station goes, for another to answer.
    void EndServer() { FSim.reset(); }

private:
    TStationFolder FFolder;
    TProbeTile::THanded FHanded;
    TProbeTile::TTaken FTaken;
    TProbeTile::THanded FDone;
    RecordingPrompts FPrompts;
    std::unique_ptr<TWardsim> FSim;
    std::unique_ptr<TStation> FStation;
    std::vector<TBedFrame *> FFrames;
    std::unordered_map<QObject *, int> FBoxes;
    bool FReady = false;
};

// The ward simulator as a second server (storm mode), its log in a file.
class TStormServer {
public:
    TStormServer(const TStationFolder &aFolder, int aPort, int aPerSecond, int aSeconds, bool aExitWhenDone)
    {
        FLog.open();
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.setStandardOutputFile(FLog.fileName());
        QStringList arguments{"--host",
                              halvora::test::brokerHost(),
                              "--port",
                              QString::number(aPort),
                              "--beds",
                              QString::number(kBeds),
                              "--storm",
                              QString::number(aPerSecond),
                              "--storm-seconds",
                              QString::number(aSeconds)};
        if (aExitWhenDone)
            arguments << QStringLiteral("--exit-when-done");
        FProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/wardsim"),
                       aFolder.WardsimDestinations() + arguments);
    }
    ~TStormServer()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000))
                FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }
    bool Running() const { return FProcess.state() != QProcess::NotRunning; }
    // The count of its last "storm: N alarms sent" line, or -1.
    qint64 Sent() const
    {
        QFile file(FLog.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        qint64 sent = -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype at = line.indexOf("storm: ");
            if (at >= 0 && line.contains(" alarms sent in "))
                sent = line.mid(at + 7).split(' ').first().toLongLong();
        }
        return sent;
    }

private:
    QTemporaryFile FLog;
    QProcess FProcess;
};

// --- 1. alarm latency ---------------------------------------------------------------

QString ProbeText(quint64 aSequence)
{
    return QStringLiteral("Probe Q%1Q").arg(aSequence);
}

// The publisher and the bare subscriber stay on plain aPort; with aTls only
// the station's sessions cross the TLS connector. Answers the added p50 (ms).
double AlarmLatency(TPaintTimedApplication &aApp, const TArgs &aArgs, int aPort, bool aTls = false)
{
    const std::string prefix = aTls ? "tls_" : "";
    const auto print = [&prefix](const char *aName, double aValue) { Print((prefix + aName).c_str(), aValue); };
    const quint64 count = quint64(aArgs.LatencyAlarms);
    std::vector<std::vector<quint64>> pending(kBeds);
    std::vector<qint64> painted(count + 1, 0);
    std::vector<std::atomic<qint64>> sent(count + 1);
    std::vector<std::atomic<qint64>> bare(count + 1);
    quint64 handed = 0;
    std::vector<qint64> handedAt(count + 1, 0);
    TWatchedStation station(
        aPort,
        [&](int aTile, quint64 aSequence) {
            if (aSequence >= 1 && aSequence <= count) {
                handedAt[aSequence] = NowNs();
                pending[size_t(aTile)].push_back(aSequence);
                ++handed;
            }
        },
        aTls);
    if (!station.Ready()) {
        Fail("latency: the station did not register");
        return -1;
    }
    std::vector<qint64> doneAt(count + 1, 0);
    station.SetOnDone([&](int, quint64 aSequence) {
        if (aSequence >= 1 && aSequence <= count)
            doneAt[aSequence] = NowNs();
    });

    // A row counts as shown when the paint of its tile's list, holding the
    // row's text, has returned.
    aApp.OnPainted = [&](QObject *aPainted) {
        const int tile = station.TileOfBox(aPainted);
        if (tile < 0 || pending[size_t(tile)].empty())
            return;
        const qint64 now = NowNs();
        const THTMListBox &box = *station.Frame(tile)->AlarmsListBox();
        std::erase_if(pending[size_t(tile)], [&](quint64 aSequence) {
            const QString text = ProbeText(aSequence);
            for (int row = 0; row < std::min(box.count(), 4); ++row)
                if (box.itemText(row).contains(text)) {
                    painted[aSequence] = now;
                    return true;
                }
            return false;
        });
    };

    TBareListener listener(aPort, station.AlarmTopic(), [&](quint64 aSequence, qint64 aNs) {
        if (aSequence >= 1 && aSequence <= count)
            bare[aSequence] = aNs;
    });
    if (!listener.Ok()) {
        Fail("latency: the bare subscriber did not subscribe");
        return -1;
    }
    {
        TAlarmPublisher publisher(
            aPort,
            station.AlarmTopic(),
            station.BedHints(),
            aArgs.LatencyPerSecond,
            count,
            [&](quint64 aSequence, qint64 aNs) { sent[aSequence] = aNs; },
            ProbeText,
            !aArgs.LatencySteady);
        WaitFor([&] { return publisher.Sent() >= count; }, int(count * 1000 / quint64(aArgs.LatencyPerSecond)) + 30000);
        WaitFor([&] { return std::all_of(painted.begin() + 1, painted.end(), [](qint64 t) { return t > 0; }); }, 5000);
    }
    aApp.OnPainted = nullptr;

    std::vector<double> station_ms, bare_ms, handed_ms, tile_ms, paint_ms;
    int slow = 0;
    for (quint64 i = 1; i <= count; ++i) {
        if (sent[i] == 0)
            continue;
        if (painted[i] > 0) {
            station_ms.push_back(double(painted[i] - sent[i]) / 1e6);
            slow += station_ms.back() > 100 ? 1 : 0;
            handed_ms.push_back(double(handedAt[i] - sent[i]) / 1e6);
            tile_ms.push_back(double(doneAt[i] - handedAt[i]) / 1e6);
            paint_ms.push_back(double(painted[i] - doneAt[i]) / 1e6);
        }
        if (bare[i] > 0)
            bare_ms.push_back(double(bare[i] - sent[i]) / 1e6);
    }
    const double p50 = Percentile(station_ms, 0.5);
    const double bareP50 = Percentile(bare_ms, 0.5);
    print("alarm_latency_alarms", double(count));
    print("alarm_latency_painted", double(station_ms.size()));
    print("alarm_latency_handed", double(handed));
    print("alarm_latency_p50_ms", p50);
    print("alarm_latency_p99_ms", Percentile(station_ms, 0.99));
    print("alarm_latency_max_ms", Percentile(station_ms, 1.0));
    print("alarm_latency_over_100ms", slow);
    print("alarm_to_tile_p50_ms", Percentile(handed_ms, 0.5));
    // Where the station's share goes: the tile taking the alarm in (rules,
    // rows, header), then the paint that shows it.
    print("alarm_tile_work_p50_ms", Percentile(tile_ms, 0.5));
    print("alarm_tile_to_paint_p50_ms", Percentile(paint_ms, 0.5));
    print("bare_latency_p50_ms", bareP50);
    print("bare_latency_p99_ms", Percentile(bare_ms, 0.99));
    print("alarm_added_latency_p50_ms", p50 - bareP50);
    print("alarm_latency_ratio", bareP50 > 0 ? p50 / bareP50 : -1);
    return p50 - bareP50;
}

// --- 2. storm -----------------------------------------------------------------------

void Storm(const TArgs &aArgs, int aPort)
{
    const quint64 total = quint64(aArgs.StormPerSecond) * quint64(aArgs.StormSeconds);
    std::vector<char> seen(total + 1, 0);
    quint64 handed = 0;
    TWatchedStation station(aPort, [&](int, quint64 aSequence) {
        if (aSequence >= 1 && aSequence <= total && !seen[aSequence]) {
            seen[aSequence] = 1;
            ++handed;
        }
    });
    if (!station.Ready())
        return Fail("storm: the station did not register");
    std::vector<std::atomic<char>> bareSeen(total + 1);
    std::atomic<quint64> bareCount{0};
    TBareListener listener(aPort, station.AlarmTopic(), [&](quint64 aSequence, qint64) {
        if (aSequence >= 1 && aSequence <= total && !bareSeen[aSequence].exchange(1))
            ++bareCount;
    });
    station.EndServer();
    WaitFor([] { return false; }, 500);
    const double readyRss = RssMb();

    TStallSampler stall;
    stall.Start();
    const double cpu = ThreadCpuSeconds();
    const qint64 wall = NowNs();
    TStormServer storm(station.Folder(), aPort, aArgs.StormPerSecond, aArgs.StormSeconds, true);
    WaitFor([&] { return !storm.Running(); }, aArgs.StormSeconds * 1000 + 60000);
    const double share = (ThreadCpuSeconds() - cpu) / (double(NowNs() - wall) / 1e9);
    // Whatever is still on its way.
    quint64 before = 0;
    do {
        before = handed;
        WaitFor([] { return false; }, 1000);
    } while (handed != before);
    stall.Stop();

    const qint64 sent = storm.Sent();
    Print("storm_sent", double(sent));
    Print("storm_handed", double(handed));
    Print("storm_lost", double(sent) - double(handed));
    Print("bare_storm_received", double(bareCount));
    Print("storm_ui_stall_p99_ms", stall.P99Ms());
    Print("storm_ui_stall_max_ms", stall.MaxMs());
    Print("storm_main_thread_share", share);
    Print("storm_rss_ready_mb", readyRss);
    Print("storm_rss_mb", RssMb());
    // Linked in, never made (no tile shows a camera): its libraries' pages.
    const double engine = MappedFilesRssMb({"WebEngine", "Qt6Quick", "Qt6Qml"});
    Print("storm_rss_browser_engine_libs_mb", engine);
    Print("storm_rss_without_browser_engine_mb", RssMb() - engine);
}

// --- 2b. escalation during a storm ------------------------------------------------

// 100 high alarms, one on each of 100 beds, are left open; the station
// escalates each kEscalationDelaySecs after it received it. How late each
// fires after its due moment, on the idle station and during a storm of
// alarms on the 101st bed (the open rows are not pushed out).
constexpr int kEscalationDelaySecs = 8;
constexpr int kOpenAlarms = 100;

struct TEscalationRun {
    std::vector<double> LateMs;
    double StallP99Ms = -1;
    double StallMaxMs = -1;
};

TEscalationRun EscalationRun(int aPort, int aStormPerSecond, int aStormSeconds)
{
    TEscalationRun run;
    TWatchedStation station(aPort,
                            [](int, quint64) {},
                            false,
                            {QStringLiteral("HIGH=%1").arg(kEscalationDelaySecs),
                             "MEDIUM=0",
                             "LOW=0",
                             "TECHNICAL=0",
                             "LEVEL_STATION=1",
                             "LEVEL_WARD=0"});
    if (!station.Ready()) {
        Fail("escalation: the station did not register");
        return run;
    }
    for (int i = 0; i < kBeds; ++i) {
        TBedFrame *frame = station.Frame(i);
        if (!frame)
            continue;
        QObject::connect(frame, &TBedFrame::Escalated, frame, [frame, &run](const TEscalationFired &aFired) {
            const int row = frame->State().FindAlarm(aFired.AlarmId);
            if (row < 0 || !aFired.AlarmId.startsWith(u"ESC"))
                return;
            const QDateTime due = frame->State().Row(row).TimeAlarmReceived().addSecs(kEscalationDelaySecs);
            run.LateMs.push_back(double(due.msecsTo(QDateTime::currentDateTime())));
        });
    }
    const std::vector<QString> beds = station.BedHints();
    station.EndServer();
    QString steps;
    for (int i = 0; i < kOpenAlarms; ++i)
        steps += QStringLiteral("0 alarm bed=%1 kind=spo2_low id=ESC%2\n").arg(beds[size_t(i)]).arg(i);
    // Every 10 ms its share, as evenly as the simulator's own storm.
    for (int tick = 0; tick < aStormSeconds * 100 && aStormPerSecond >= 100; ++tick)
        steps += QStringLiteral("%1 storm count=%2 bed=%3\n")
                     .arg(1.0 + tick / 100.0, 0, 'f', 2)
                     .arg(aStormPerSecond / 100)
                     .arg(beds.back());
    const station_test::Scenario scenario(steps);
    TStallSampler stall;
    stall.Start();
    TWardsim sim(station.Folder().WardsimDestinations() + QStringList{"--beds", QString::number(kBeds), "--quiet"} +
                     scenario.Arguments(),
                 aPort);
    WaitFor([&] { return run.LateMs.size() >= size_t(kOpenAlarms); },
            (kEscalationDelaySecs + aStormSeconds + 30) * 1000);
    WaitFor([] { return false; }, std::max(0, aStormSeconds - kEscalationDelaySecs) * 1000);
    stall.Stop();
    run.StallP99Ms = stall.P99Ms();
    run.StallMaxMs = stall.MaxMs();
    return run;
}

void EscalationInStorm(const TArgs &aArgs, int aPort)
{
    const TEscalationRun idle = EscalationRun(aPort, 0, 0);
    const TEscalationRun storm = EscalationRun(aPort, aArgs.StormPerSecond, kEscalationDelaySecs + 4);
    Print("escalation_open_alarms", kOpenAlarms);
    Print("escalation_idle_fired", double(idle.LateMs.size()));
    Print("escalation_idle_late_p50_ms", Percentile(idle.LateMs, 0.5));
    Print("escalation_idle_late_max_ms", Percentile(idle.LateMs, 1.0));
    Print("escalation_storm_alarms_per_s", aArgs.StormPerSecond);
    Print("escalation_storm_fired", double(storm.LateMs.size()));
    Print("escalation_storm_late_p50_ms", Percentile(storm.LateMs, 0.5));
    Print("escalation_storm_late_p99_ms", Percentile(storm.LateMs, 0.99));
    Print("escalation_storm_late_max_ms", Percentile(storm.LateMs, 1.0));
    Print("escalation_storm_ui_stall_p99_ms", storm.StallP99Ms);
    Print("escalation_storm_ui_stall_max_ms", storm.StallMaxMs);
}

// --- 3. broker restarts -------------------------------------------------------------

// Starts the broker through its script without holding up the event loop.
bool StartBroker(int aPort)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HALVORA_BROKER_PORT"), QString::number(aPort));
    environment.remove(QStringLiteral("HALVORA_BROKER_TLS_PORT")); // held by the test broker
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.setStandardOutputFile(QProcess::nullDevice());
    script.start(QStringLiteral(HALVORA_BROKER_SCRIPT), {QStringLiteral("start")});
    WaitFor([&] { return script.state() == QProcess::NotRunning; }, 150000);
    return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

void BrokerRestarts(const TArgs &aArgs, int aPrivatePort)
{
    station_test::PrivateBroker broker(aPrivatePort);
    if (!broker.Start())
        return Fail("restarts: the private broker did not start");
    qint64 lastHanded = 0;
    TWatchedStation station(aPrivatePort, [&](int, quint64) { lastHanded = NowNs(); });
    if (!station.Ready())
        return Fail("restarts: the station did not register");
    TAlarmPublisher publisher(
        aPrivatePort, station.AlarmTopic(), station.BedHints(), 10, std::numeric_limits<quint64>::max());
    WaitFor([&] { return lastHanded > 0; }, 10000);

    int recovered = 0, lossShown = 0;
    std::vector<double> showing, recovery, restored;
    for (int i = 0; i < aArgs.Restarts; ++i) {
        const qint64 killed = NowNs();
        if (!KillBroker(aPrivatePort))
            return Fail("restarts: the broker could not be killed by its pid");
        // The broker stays away until the station shows the loss, 10 s at most.
        const bool shown =
            WaitFor([&] { return station.Form().ConnectionLost(); }, 10000) && NowNs() - killed <= 10'000'000'000LL;
        lossShown += shown ? 1 : 0;
        if (shown)
            showing.push_back(double(NowNs() - killed) / 1e9);
        if (!StartBroker(aPrivatePort))
            return Fail("restarts: the broker did not start again");
        // Back when its script saw it answer, or when the publisher (trying
        // every 100 ms) got in first.
        const qint64 connected = publisher.ConnectedNs();
        const qint64 back = connected > killed ? std::min(connected, NowNs()) : NowNs();
        const bool fresh = WaitFor([&] { return lastHanded > back; }, 30000);
        const double seconds = double(lastHanded - back) / 1e9;
        if (fresh)
            recovery.push_back(seconds);
        if (shown && fresh && seconds <= 5.0)
            ++recovered;
        if (WaitFor([&] { return !station.Form().ConnectionLost(); }, 30000))
            restored.push_back(double(NowNs() - back) / 1e9);
        std::fprintf(stderr,
                     "bench_e2e: restart %d: loss shown %d, fresh alarm after %.2f s\n",
                     i + 1,
                     int(shown),
                     fresh ? seconds : -1.0);
        WaitFor([] { return false; }, 1000);
    }
    Print("broker_restarts", aArgs.Restarts);
    Print("broker_restarts_loss_shown", lossShown);
    Print("broker_restarts_recovered", recovered);
    Print("loss_shown_after_kill_p99_s", Percentile(showing, 0.99));
    Print("recovery_p50_s", Percentile(recovery, 0.5));
    Print("recovery_p99_s", Percentile(recovery, 0.99));
    Print("recovery_max_s", Percentile(recovery, 1.0));
    Print("connection_restored_p99_s", Percentile(restored, 0.99));
}

// --- 4. soak ------------------------------------------------------------------------

// Takes one open stamped alarm in charge, as the row's button does; answers
// its GUID (empty when no tile has one).
QString TakeOneInCharge(TWatchedStation &aStation, int &aNextTile)
{
    for (int n = 0; n < kBeds; ++n) {
        const int tile = (aNextTile + n) % kBeds;
        IStationTile &view = *aStation.Form().Tiles()[size_t(tile)];
        for (int row = 0; row < view.AlarmCount(); ++row) {
            const TStompNotificationAlarmMessage *record = view.AlarmRecord(row);
            if (record && !record->TakeCharge() && StampSequence(record->AlarmGUID())) {
                aNextTile = tile + 1;
                const QString guid = record->AlarmGUID();
                aStation.Frame(tile)->AlarmsListBoxAnchorClick(QStringLiteral("takecharge:") + guid +
                                                               QStringLiteral("|alarm"));
                return guid;
            }
        }
    }
    return {};
}

// Whether a tile still lists the alarm.
bool Listed(TWatchedStation &aStation, const QString &aGuid)
{
    for (IStationTile *tile : aStation.Form().Tiles())
        for (int row = 0; row < tile->AlarmCount(); ++row)
            if (tile->AlarmRecord(row)->AlarmGUID() == aGuid)
                return true;
    return false;
}

// The descriptors the process holds for good. Qt's raster engine hands large
// fills to the global thread pool, whose idle threads (each with an eventfd)
// live on for 30 s: they are let go first. A request's own session is open
// for about a millisecond: the least of a few counts leaves it out.
int HeldFdCount()
{
    QThreadPool::globalInstance()->waitForDone();
    int least = OpenFdCount();
    for (int i = 0; i < 4; ++i) {
        WaitFor([] { return false; }, 10);
        least = std::min(least, OpenFdCount());
    }
    return least;
}

void Soak(const TArgs &aArgs, int aPort)
{
    quint64 handed = 0;
    TWatchedStation station(aPort, [&](int, quint64) { ++handed; });
    if (!station.Ready())
        return Fail("soak: the station did not register");
    station.EndServer();
    TStormServer server(
        station.Folder(), aPort, aArgs.SoakPerSecond, aArgs.WarmupSeconds + aArgs.SoakSeconds + 60, false);
    // A soak without traffic measures nothing: say so rather than print figures.
    if (!WaitFor([&] { return handed > 0; }, 30000))
        return Fail("soak: no alarm reached the station (is the ward simulator running?)");

    int nextTile = 0, taken = 0;
    QString last;
    QTimer takeCharge;
    takeCharge.setInterval(1000);
    // A click counts as shown when its row is marked taken within a second.
    // Once taken, the row is the first a full tile lets go for a newer alarm
    // (open alarms stay), so a second later it may no longer be listed.
    std::unordered_map<QString, qint64> clickedAt;
    int shownInTime = 0, pushedOut = 0;
    station.SetOnTaken([&](const QString &aGuid) {
        const auto it = clickedAt.find(aGuid);
        if (it == clickedAt.end())
            return;
        shownInTime += NowNs() - it->second <= 1'000'000'000LL ? 1 : 0;
        clickedAt.erase(it);
    });
    QObject::connect(&takeCharge, &QTimer::timeout, [&] {
        if (!last.isEmpty() && !Listed(station, last))
            ++pushedOut;
        last = TakeOneInCharge(station, nextTile);
        if (!last.isEmpty())
            clickedAt[last] = NowNs();
        taken += last.isEmpty() ? 0 : 1;
    });
    takeCharge.start();

    WaitFor([] { return false; }, aArgs.WarmupSeconds * 1000);
    const double rss = RssMb();
    const int fds = HeldFdCount();
    const int threads = ThreadCount();
    TStallSampler stall;
    stall.Start();
    // Growth per window: a cache filling levels off, a leak goes on.
    const int windows = std::max(1, aArgs.SoakSeconds / aArgs.SoakWindowSeconds);
    double windowRss = rss, windowHeap = HeapInUseMb(), lastRssGrowth = 0, lastHeapGrowth = 0;
    for (int w = 1; w <= windows; ++w) {
        const int seconds =
            w < windows ? aArgs.SoakWindowSeconds : aArgs.SoakSeconds - (windows - 1) * aArgs.SoakWindowSeconds;
        WaitFor([] { return false; }, seconds * 1000);
        const double nowRss = RssMb(), nowHeap = HeapInUseMb();
        lastRssGrowth = nowRss - windowRss;
        lastHeapGrowth = nowHeap - windowHeap;
        Print(QStringLiteral("soak_rss_growth_window_%1_mb").arg(w).toUtf8().constData(), lastRssGrowth);
        Print(QStringLiteral("soak_heap_growth_window_%1_mb").arg(w).toUtf8().constData(), lastHeapGrowth);
        windowRss = nowRss;
        windowHeap = nowHeap;
    }
    stall.Stop();
    takeCharge.stop();
    WaitFor([] { return false; }, 1000); // the last click's second
    pushedOut += !last.isEmpty() && !Listed(station, last) ? 1 : 0;

    if (!server.Running())
        Fail("soak: the ward simulator ended before the soak did");
    Print("soak_seconds", aArgs.SoakSeconds);
    Print("soak_alarms_handed", double(handed));
    Print("soak_take_charge_sent", taken);
    Print("soak_take_charge_shown", shownInTime);
    Print("soak_take_charge_pushed_out", pushedOut);
    Print("soak_rss_start_mb", rss);
    Print("soak_rss_end_mb", RssMb());
    Print("soak_rss_growth_percent", 100.0 * (RssMb() - rss) / rss);
    Print("soak_rss_growth_last_window_mb", lastRssGrowth);
    Print("soak_heap_growth_last_window_mb", lastHeapGrowth);
    Print("soak_fd_growth", HeldFdCount() - fds);
    Print("soak_thread_growth", ThreadCount() - threads);
    Print("soak_ui_stall_p99_ms", stall.P99Ms());
}

// --- 5. a click right after a storm -------------------------------------------------

// The station's requests as the server receives them: when each take-in-charge
// arrived, by alarm GUID, and the receipt confirmations of stamped alarms.
class TRequestsAtServer {
public:
    TRequestsAtServer(int aPort, const QString &aTopic)
        : FListener(aPort, aTopic, [this](std::string_view aFrame, qint64 aNs) { Seen(aFrame, aNs); })
    {
    }
    bool Ok() const { return FListener.Ok(); }
    qint64 TakenNs(const QString &aGuid) const
    {
        std::lock_guard lock(FMutex);
        const auto it = FTaken.find(aGuid.toStdString());
        return it == FTaken.end() ? 0 : it->second;
    }
    quint64 Confirmations() const { return FConfirmations; }
    qint64 LastConfirmationNs() const { return FLastConfirmationNs; }

private:
    void Seen(std::string_view aFrame, qint64 aNs)
    {
        if (aFrame.find("\nch:1\n") != std::string_view::npos) {
            const size_t at = aFrame.find("\nguid:");
            if (at == std::string_view::npos)
                return;
            const std::string_view rest = aFrame.substr(at + 6);
            std::lock_guard lock(FMutex);
            FTaken.emplace(std::string(rest.substr(0, rest.find('\n'))), aNs);
        } else if (aFrame.find("\ndatereceive:") != std::string_view::npos && FrameSequence(aFrame)) {
            FLastConfirmationNs = aNs;
            ++FConfirmations;
        }
    }

    mutable std::mutex FMutex;
    std::unordered_map<std::string, qint64> FTaken;
    std::atomic<quint64> FConfirmations{0};
    std::atomic<qint64> FLastConfirmationNs{0};
    TBareListener FListener; // last: its thread ends before the fields above go
};

double MsBetween(qint64 aFromNs, qint64 aToNs)
{
    return aToNs > 0 ? double(aToNs - aFromNs) / 1e6 : -1;
}

// With aTls only the station's sessions cross the TLS connector (its requests
// and confirmations included); the servers and the bare subscriber stay on
// plain aPort. Its figures end in "_tls".
void ClickAfterStorm(const TArgs &aArgs, int aPort, bool aTls = false)
{
    const std::string suffix = aTls ? "_tls" : "";
    const auto print = [&suffix](const char *aName, double aValue) { Print((aName + suffix).c_str(), aValue); };
    constexpr quint64 kIdleClicks = 5;
    quint64 handed = 0;
    bool stormOn = false;
    qint64 firstStormHandedNs = 0;
    qint64 lastHandedNs = 0;
    TWatchedStation station(
        aPort,
        [&](int, quint64) {
            ++handed;
            lastHandedNs = NowNs();
            if (stormOn && firstStormHandedNs == 0)
                firstStormHandedNs = lastHandedNs;
        },
        aTls);
    if (!station.Ready())
        return Fail("click: the station did not register");
    const TRequestsAtServer server(aPort, station.Folder().Destinations().at(QStringLiteral("ECHO_QUEUE")));
    if (!server.Ok())
        return Fail("click: the bare subscriber did not subscribe");
    int nextTile = 0;

    // The baseline: the same click on the idle station.
    {
        TAlarmPublisher publisher(aPort, station.AlarmTopic(), station.BedHints(), 20, kIdleClicks);
        WaitFor([&] { return server.Confirmations() >= kIdleClicks; }, 30000);
    }
    std::vector<double> idle;
    for (quint64 i = 0; i < kIdleClicks; ++i) {
        const qint64 clicked = NowNs();
        const QString guid = TakeOneInCharge(station, nextTile);
        if (!guid.isEmpty() && WaitFor([&] { return server.TakenNs(guid) > 0; }, 10000))
            idle.push_back(MsBetween(clicked, server.TakenNs(guid)));
    }

    // The storm, from a server that then answers the take-in-charge, faster
    // than the station can confirm; the click as soon as its last alarm has
    // reached its tile.
    const quint64 storm = quint64(aArgs.ClickStormAlarms);
    const quint64 handedBefore = handed;
    const quint64 confirmedBefore = server.Confirmations();
    station.EndServer();
    stormOn = true;
    const TStormServer stormServer(station.Folder(), aPort, aArgs.ClickStormAlarms, 1, false);
    WaitFor([&] { return handed - handedBefore >= storm; }, 60000);
    const quint64 stormHanded = handed - handedBefore;
    const qint64 stormLastHandedNs = lastHandedNs;
    const quint64 confirmedAtClick = server.Confirmations() - confirmedBefore;
    const qint64 clicked = NowNs();
    const QString guid = TakeOneInCharge(station, nextTile);
    qint64 shown = 0;
    station.SetOnTaken([&](const QString &aGuid) {
        if (aGuid == guid && shown == 0)
            shown = NowNs();
    });
    WaitFor([&] { return server.TakenNs(guid) > 0 && shown > 0; }, 60000);
    const qint64 reached = server.TakenNs(guid);
    WaitFor([&] { return server.Confirmations() - confirmedBefore >= stormHanded; }, 120000);

    print("click_idle_to_server_p50_ms", Percentile(idle, 0.5));
    print("click_storm_alarms", double(stormHanded));
    print("click_storm_confirmations_waiting", double(stormHanded) - double(confirmedAtClick));
    print("click_after_storm_to_server_ms", MsBetween(clicked, reached));
    print("click_after_storm_shown_ms", MsBetween(clicked, shown));
    // What the click would cost behind the confirmations: the last one's
    // arrival (negative: none was left waiting at the click).
    print("click_storm_confirmations_drained_ms", MsBetween(clicked, server.LastConfirmationNs()));
    // How fast the storm reached the tiles, and its confirmations the server:
    // the drain above is what the second falls behind the first.
    print("click_storm_handed_ms", MsBetween(firstStormHandedNs, stormLastHandedNs));
    print("click_storm_all_confirmed_ms", MsBetween(firstStormHandedNs, server.LastConfirmationNs()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TPaintTimedApplication app(argc, argv);
    const TArgs args = ParseArgs(QCoreApplication::arguments());
    const int port = halvora::test::brokerPort();
    const int privatePort = qEnvironmentVariableIntValue("HALVORA_BENCH_PRIVATE_PORT") > 0
                                ? qEnvironmentVariableIntValue("HALVORA_BENCH_PRIVATE_PORT")
                                : port + 2000;
    Print("rss_before_station_mb", RssMb());
    double plainAdded = -1;
    if (args.Phases.count(QStringLiteral("latency")))
        plainAdded = AlarmLatency(app, args, port);
    if (args.Phases.count(QStringLiteral("latency-tls")) && halvora::test::brokerTlsPort() > 0) {
        const double tlsAdded = AlarmLatency(app, args, port, true);
        if (plainAdded >= 0 && tlsAdded >= 0)
            Print("tls_extra_latency_p50_ms", tlsAdded - plainAdded);
    }
    if (args.Phases.count(QStringLiteral("storm")))
        Storm(args, port);
    if (args.Phases.count(QStringLiteral("escalation")))
        EscalationInStorm(args, port);
    if (args.Phases.count(QStringLiteral("restarts")))
        BrokerRestarts(args, privatePort);
    if (args.Phases.count(QStringLiteral("soak")))
        Soak(args, port);
    if (args.Phases.count(QStringLiteral("click")))
        ClickAfterStorm(args, port);
    if (args.Phases.count(QStringLiteral("click-tls")) && halvora::test::brokerTlsPort() > 0)
        ClickAfterStorm(args, port, true);
    return 0;
}
