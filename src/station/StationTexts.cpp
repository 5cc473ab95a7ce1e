#include "station/StationTexts.h"

#include "l10n/fmResourceLocalizer.h"

namespace {
int gOffset = TDAResourceLocalizer::kEnglishOffset;
}

void SetStationLanguageOffset(int aOffset)
{
    gOffset = aOffset;
}

QString StationText(int aPosition)
{
    return TDAResourceLocalizer::GetString(gOffset, aPosition);
}
