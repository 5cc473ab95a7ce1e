#pragma once
// The station's user texts by number, in the language chosen at start-up.
#include <QString>

void SetStationLanguageOffset(int aOffset);
QString StationText(int aPosition);
