#pragma once
// One station against the ward simulator on the real broker, the simulator
// running timed steps whose clock starts once the station listens: what
// most whole-station tests begin with. The simulator uses the broker port
// the station is given.

#include "station/StationHarness.h"
#include "station/StationTestSupport.h"

#include "journal/JournalWriter.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace station_harness {

// A station on the test broker (HALVORA_BROKER_HOST and _PORT) with aPin.
TStationOptions OnTestBroker(const QString &aPin);

// What a test asks of the ward beyond a plain simulator.
struct TWardOptions {
    int KeepAliveMs = 1000;
    // With no steps: the simulator's live ward of random alarms, not a quiet one.
    bool LiveWard = false;
    // More of the simulator's arguments, e.g. {"--pumps-below-minutes", "30"}.
    QStringList SimArguments;
    // The simulator on the test broker's TLS connector with this run's
    // certificates; the station's own TLS lines are its TStationOptions'.
    bool Tls = false;
    // An alarm journal in a folder of the fixture's, handed to the station as
    // the program hands it: recorded into, in the menus, its notices shown.
    bool Journal = false;
    int JournalFlushMs = TJournalOptions{}.FlushIntervalMs;
};

class TStationWithWard {
public:
    // aSteps: the scenario ("" runs a quiet ward).
    TStationWithWard(const TStationOptions &aOptions, const QString &aSteps, const TWardOptions &aWard);
    TStationWithWard(const TStationOptions &aOptions, const QString &aSteps, int aKeepAliveMs = 1000);
    ~TStationWithWard();

    // Makes the station once the simulator listens and shows its window;
    // false when the simulator never listened.
    bool Show(TMainFormServices aServices = {}, const std::function<void(TConfiguration &)> &aAdjust = {});
    // Shows the station and answers whether it registered and every listener
    // subscribed.
    bool Start(TMainFormServices aServices = {}, const std::function<void(TConfiguration &)> &aAdjust = {});
    TMainForm &Form() { return Station->Form(); }
    const ISoundService &Sound() const { return Station->Sound(); }
    QString Log() { return Sim.Log(); }

    // The journal's file, which need not exist yet, and the journal, opened
    // at its first use (the station has it with TWardOptions::Journal).
    QString JournalPath() const;
    TJournal &Journal();
    // Ends the station, then closes its journal, which writes what it holds.
    void Stop();

    TStationFolder Folder;
    station_test::Scenario Steps;
    TWardsim Sim;
    RecordingPrompts Prompts;

private:
    bool FJournalOn;
    int FJournalFlushMs;
    QTemporaryDir FJournalDir;
    std::unique_ptr<TJournal> FJournal; // outlives the station, which records into it

public:
    std::unique_ptr<TStation> Station;
};

} // namespace station_harness
