/*
 * Maps a bed's summary status code to a status image name, falling back to the warning image.
 */
#include "identity/uUtils.h"

QString TUtils::GetImageStatus(int aSummaryStatus)
{
    switch (aSummaryStatus) {
    case 100:
        return QStringLiteral("BED_OK");
    case 500:
        return QStringLiteral("BED_ERROR");
    default:
        return QStringLiteral("BED_WARNING");
    }
}
