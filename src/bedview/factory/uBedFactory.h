#pragma once
// The one place the bed grid obtains its tiles: creates a tile, sizes its
// panels from the settings and, for a tile with a camera panel, loads the
// bed's camera address from its position section.

#include "bedview/tile/frmBed.h"

#include <functional>

// Reads one key of the configuration file (section, key); opening and
// closing the file are the reader's business.
using TIniReader = std::function<QString(const QString &aSection, const QString &aKey)>;

class TConfiguration;

// Through the configuration object: open, read (default empty), close.
TIniReader ConfigurationIniReader(TConfiguration &aConfiguration);

class TBedFactory {
public:
    TBedFactory() = delete;

    // A new, shown tile in aParent (laid left to right when aParent has a
    // horizontal layout). aName "_" gives a tile without header. Without
    // aReadIni a camera panel has no address.
    static TBedFrame *newBed(QWidget *aParent, const QString &aName, const QString &aPos, int aIndex,
                             Tdm_CommonData &aCommon, TBedFrameServices aServices, const TIniReader &aReadIni = {});
};
