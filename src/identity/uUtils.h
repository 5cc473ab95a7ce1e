#pragma once
#include <QString>

class TUtils {
public:
    TUtils() = delete;
    // Status image of a bed's summary status: 100 "BED_OK", 500 "BED_ERROR",
    // anything else "BED_WARNING".
    static QString GetImageStatus(int aSummaryStatus);
};
