#pragma once
// A station on a pair of brokers under the ward simulator's steady alarm
// storm, the simulator on one broker of its own; it records when each storm
// alarm first reached a tile, and reads a window of time from that.

#include "e2e_probe.h"

#include "station/StationHarness.h"

#include <map>
#include <memory>

struct TStormWardOptions {
    QString StationBrokers; // the station's list, "host:port,host:port"
    int StationPort = 0;
    int WardPort = 0; // the simulator's only broker
    int AlarmsPerSecond = 20;
    station_harness::TStationOptions Folder;
};

// What a window of time shows, alarms by the moment the server sent them.
struct TWindowFigures {
    double GapMs = -1;     // largest gap between alarms reaching the tiles, the window's edges included
    double SendGapMs = -1; // largest gap between alarms the server sent
    int Sent = 0;
    int Lost = 0; // sent in the window and never handed to a tile
};

class TStormWard {
public:
    TStormWard(const TStormWardOptions &aOptions, TMainFormServices aServices);
    TStormWard(const TStormWard &) = delete;
    TStormWard &operator=(const TStormWard &) = delete;

    // Registered, every listener subscribed, the storm reaching the tiles.
    bool Ready() const { return FReady; }
    TMainForm &Form() { return FStation->Form(); }
    // Every listener's session is on aAddress ("host:port").
    bool ListenersOn(const QString &aAddress) const;
    // [aFromMs, aToMs] in ms since the epoch; read once what was sent in it
    // had time to arrive.
    TWindowFigures Window(qint64 aFromMs, qint64 aToMs);

private:
    std::map<quint64, qint64> SentMs(); // storm sequence -> when the server sent it

    station_harness::TStationFolder FFolder;
    station_harness::TWardsim FSim;
    std::map<quint64, qint64> FHandedMs; // storm sequence -> when it first reached a tile
    TProbeTile::THanded FOnHanded;
    TProbeTile::TTaken FOnTaken;
    station_harness::RecordingPrompts FPrompts;
    std::unique_ptr<station_harness::TStation> FStation;
    bool FReady = false;
};
