#pragma once
// A nurse's hands on the bed tiles of a running station, for tests.

#include "bedview/tile/frmBed.h"
#include "station/MainForm.h"

namespace station_test {

// The tile of that bed, or nullptr.
TBedFrame *TileOf(TMainForm &aForm, const QString &aBed);
// The first row of the tile's alarm list, or nullptr.
const TStompNotificationAlarmMessage *FirstRow(TMainForm &aForm, const QString &aBed);
// A click on the first anchor of the tile's top row whose link starts with
// aPrefix ("takecharge:", "helpme:"); false when there is none.
bool ClickRowButton(TMainForm &aForm, const QString &aBed, const QString &aPrefix);

} // namespace station_test
