// The listeners' broker killed or frozen under the storm, with a short return
// interval so that the station keeps trying its way back to it.
#include "failover_phases.h"
#include "storm_ward.h"

#include <QTest>

#include <optional>
#include <string>

using station_test::WaitFor;

namespace {

constexpr qint64 kReturnMs = 3000;

enum class TFault { Kill, Freeze };

struct TOutage {
    double DetectedS = -1; // from the fault to every listener on the other broker
    TWindowFigures Held;   // while held down, when it was
    int Declined = 0;      // returns given up meanwhile
};

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A fault on the preferred broker A while every listener is on it; held down
// aHoldMs once the listeners left it; then A answers again, for the station
// to go back to. The pause runs through scripts/broker: the script's own time
// counts against the station, by a few tens of ms.
TOutage Outage(TStormWard &aWard, const TPair &aPair, TFault aFault, int aHoldMs)
{
    TOutage outage;
    if (!WaitFor([&] { return aWard.ListenersOn(aPair.Address(aPair.A)); }, 60000))
        return outage;
    QTest::qWait(2000);
    const QString other = aPair.Address(aPair.B);
    const qint64 start = NowNs();
    std::optional<TFrozenBroker> frozen;
    if (aFault == TFault::Freeze)
        frozen.emplace(aPair, aPair.A);
    if (aFault == TFault::Kill ? !KillBroker(aPair.A) : !frozen->Frozen())
        return outage;
    if (WaitFor([&] { return aWard.ListenersOn(other); }, 30000))
        outage.DetectedS = double(NowNs() - start) / 1e9;
    const qint64 from = NowMs();
    const int declined = aWard.Form().Link().ReturnsDeclined();
    if (aHoldMs > 0)
        QTest::qWait(aHoldMs);
    const qint64 to = NowMs();
    outage.Declined = aWard.Form().Link().ReturnsDeclined() - declined;
    if (frozen)
        frozen->Resume();
    else
        aPair.Restart(aPair.A);
    QTest::qWait(2000); // what was sent in the window arrives
    outage.Held = aWard.Window(from, to);
    return outage;
}

std::vector<double> Detections(const std::vector<TOutage> &aOutages)
{
    std::vector<double> seconds;
    for (const TOutage &outage : aOutages)
        if (outage.DetectedS >= 0)
            seconds.push_back(outage.DetectedS);
    return seconds;
}

// aSuffix "" for the killed broker, "_frozen" for the frozen one.
void PrintHeld(const std::string &aSuffix, const TOutage &aOutage)
{
    const auto print = [&](const std::string &aName, double aValue) { Print(aName.c_str(), aValue); };
    print("return_to_dead_preferred" + aSuffix + "_gap_ms", aOutage.Held.GapMs);
    print("baseline_storm_send_gap" + aSuffix + "_ms", aOutage.Held.SendGapMs);
    print("return_to_dead_preferred" + aSuffix + "_sent", aOutage.Held.Sent);
    print("return_to_dead_preferred" + aSuffix + "_lost", aOutage.Held.Lost);
    print("returns_declined" + aSuffix, aOutage.Declined);
}

} // namespace

void Outages(const TPair &aPair, const TFailoverArgs &aArgs)
{
    TStormWardOptions options;
    options.WardPort = aPair.B;
    options.AlarmsPerSecond = aArgs.AlarmsPerSecond;
    options.Folder.Host = aPair.List();
    options.Folder.BrokerPort = aPair.A;
    options.Folder.Pin = QStringLiteral("7002");
    options.Folder.Beds = 12;
    TMainFormServices services;
    services.BrokerReturnMs = kReturnMs;
    TStormWard ward(options, std::move(services));
    if (!ward.Ready())
        return Print("silent_broker_detected_s", -1);
    if (aArgs.OutageRounds < 1)
        return;

    const qint64 start = NowMs();
    std::vector<TOutage> killed;
    std::vector<TOutage> frozen;
    const int holdMs = aArgs.ReturnWindowSeconds * 1000;
    for (int round = 0; round < aArgs.OutageRounds; ++round) {
        const bool last = round + 1 == aArgs.OutageRounds;
        killed.push_back(Outage(ward, aPair, TFault::Kill, last ? holdMs : 0));
        frozen.push_back(Outage(ward, aPair, TFault::Freeze, last ? holdMs : 0));
    }
    const bool back = WaitFor([&] { return ward.ListenersOn(aPair.Address(aPair.A)); }, 60000);
    QTest::qWait(2000);
    const TWindowFigures whole = ward.Window(start, NowMs() - 2000);

    Print("outage_rounds", aArgs.OutageRounds);
    Print("silent_broker_detected", double(Detections(frozen).size()));
    Print("silent_broker_detected_s", Percentile(Detections(frozen), 0.5));
    Print("silent_broker_detected_max_s", Percentile(Detections(frozen), 1.0));
    Print("baseline_killed_broker_detected_s", Percentile(Detections(killed), 0.5));
    Print("baseline_killed_broker_detected_max_s", Percentile(Detections(killed), 1.0));
    Print("return_interval_ms", double(kReturnMs));
    Print("return_window_s", aArgs.ReturnWindowSeconds);
    PrintHeld("", killed.back());
    PrintHeld("_frozen", frozen.back());
    Print("outage_phase_alarms_sent", whole.Sent);
    Print("outage_phase_lost", whole.Lost);
    Print("outage_phase_back_on_preferred", back ? 1 : 0);
}
