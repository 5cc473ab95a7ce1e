#pragma once
// The phases of the failover bench beyond the kills: each makes its own
// station under a storm and prints its "name: value" lines.

#include "failover_pair.h"

#include <set>

struct TFailoverArgs {
    std::set<QString> Phases{
        QStringLiteral("crowd"), QStringLiteral("failover"), QStringLiteral("outages"), QStringLiteral("requests")};
    int Kills = 10;
    int AlarmsPerSecond = 20;
    int Crowd = 50;
    int OutageRounds = 3;          // rounds of each fault in the outage phase
    int ReturnWindowSeconds = 15;  // the preferred broker held down while returns are tried
    int RequestWindowSeconds = 30; // one pumps-list poll (every 30 s) falls inside
};

// The broker the listeners are on killed, and frozen, in turn: the time until
// every listener is on the other broker; then, held down, the returns tried
// towards it and what reached the tiles meanwhile.
void Outages(const TPair &aPair, const TFailoverArgs &aArgs);

// Every automatic request failing for a while, the brokers untouched: what
// reached the tiles and whether any listener moved, next to an equal window
// without failures.
void FailedRequests(const TPair &aPair, const TFailoverArgs &aArgs);
