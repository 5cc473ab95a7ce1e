#pragma once
// One station against the ward simulator on the real broker, the simulator
// running timed steps whose clock starts once the station listens: what
// most whole-station tests begin with.

#include "station/StationHarness.h"
#include "station/StationTestSupport.h"

#include <functional>
#include <memory>

namespace station_harness {

// A station on the test broker (HALVORA_BROKER_HOST and _PORT) with aPin.
TStationOptions OnTestBroker(const QString &aPin);

class TStationWithWard {
public:
    // aSteps: the scenario ("" runs a quiet ward).
    TStationWithWard(const TStationOptions &aOptions, const QString &aSteps, int aKeepAliveMs = 1000);

    // Makes the station, shows its window and answers whether it registered
    // and every listener subscribed.
    bool Start(TMainFormServices aServices = {}, const std::function<void(TConfiguration &)> &aAdjust = {});
    TMainForm &Form() { return Station->Form(); }
    QString Log() { return Sim.Log(); }

    TStationFolder Folder;
    station_test::Scenario Steps;
    TWardsim Sim;
    RecordingPrompts Prompts;
    std::unique_ptr<TStation> Station;
};

} // namespace station_harness
