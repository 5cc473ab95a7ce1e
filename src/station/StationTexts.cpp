/*
 * Forwards the language offset and numbered text lookups to TDAResourceLocalizer.
 */
#include "station/StationTexts.h"

#include "l10n/fmResourceLocalizer.h"

void SetStationLanguageOffset(int aOffset)
{
    TDAResourceLocalizer::SetLanguageOffset(aOffset);
}

QString StationText(int aPosition)
{
    return TDAResourceLocalizer::Text(aPosition);
}
