#pragma once
// What the main window is made with: the tile factory and the services a
// test or the program hands in (prompts, requests, listeners, journal).

#include "bedview/tile/TileSettings.h"
#include "failover/FailoverPolicy.h"
#include "journal/JournalSink.h"
#include "station/StationTile.h"
#include "station/link/StationLink.h"
#include "station/views/GridLayoutRules.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class IRestartService;
class ISoundService;
class IStationPrompts;
class ITileSound;
class ITrace;
class QScreen;
class TConfiguration;
class Tdm_CommonData;
struct TStationIdentity;

// A tile as the grid holds it: the widget and its station view.
struct TCreatedTile {
    QWidget *Widget = nullptr;
    std::unique_ptr<IStationTile> Tile;
};

// What a tile factory gets from the main window.
struct TTileFactoryContext {
    TConfiguration &Configuration;
    IRequestPoster &Poster;
    Tdm_CommonData &Common;
    QWidget *Parent;
    // The tiles' widths as the grid plan scaled them for the screen.
    TTileWidths Widths;
    // Hands a device details answer to the parser (frame, destination).
    std::function<void(const StompFramePtr &, const QString &)> ParseReply = nullptr;
    // The station's PIN and ward, shared with every tile: registration may
    // change them after the grid is built.
    std::shared_ptr<const TStationIdentity> Station = nullptr;
    // Asks the nurse a yes/no question through the station's prompts.
    std::function<bool(const QString &)> Confirm = nullptr;
    IJournalSink *Journal = nullptr;
    ITileSound *Sound = nullptr;
    // Trace lines (source, text), as the station's trace writes them.
    std::function<void(const QString &, const QString &)> Trace = nullptr;
};

// Makes one tile per configured bed position.
using TTileFactory = std::function<std::vector<TCreatedTile>(const TTileFactoryContext &aContext)>;

// The station's own factory: a bed tile per planned slot, in grid order.
std::vector<TCreatedTile> BedTilesInGridOrder(const TTileFactoryContext &aContext);

// The grid the settings ask for on aScreen: its slots, the tiles' height,
// and their widths and column widths scaled to the screen.
struct TStationGridPlan {
    TGridPlan Plan;
    int FrameHeight = 0;
    TTileWidths Widths;
};
TStationGridPlan PlanStationGrid(const TConfiguration &aConf, const QScreen *aScreen);

struct TMainFormServices {
    // The loaded settings and the services built from them; required.
    TConfiguration *Configuration = nullptr;
    ISoundService *Sound = nullptr;
    IRestartService *Restart = nullptr;
    const ITrace *Trace = nullptr;
    IStationPrompts *Prompts = nullptr;
    TTileFactory MakeTiles;                   // empty: a bed tile per configured position
    TRequestSend Send;                        // empty: the request sender on the configured broker
    TListenerSessionFactory ListenerSessions; // empty: a session per destination on the broker
    std::function<void()> Terminate;          // ends the application
    IJournalSink *Journal = nullptr;          // none: nothing is recorded
    QString JournalPath;                      // the file the history and statistics read; empty: no such menu items
    int MonitorIntervalMs = 1000;
    int RegistrationRetryMs = 10000;
    int ListenerRefreshMs = 15000; // while the loss shows: fresh listener sessions this often
    qint64 BrokerReturnMs = TReturnPolicy::kDefaultIntervalMs; // least time between moves to the preferred broker
};
