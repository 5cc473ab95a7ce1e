#pragma once
// What a nurse sees and hears of a running station: its tiles and their
// rows, a real click on a row's button, and whether this process has a
// stream on the sound server.

#include <QString>

class TBedFrame;
class TMainForm;
class TStompNotificationAlarmMessage;

namespace station_probes {

// The tile showing aBed, or nullptr.
TBedFrame *TileOf(TMainForm &aForm, const QString &aBed);
// The first (newest) row of that tile, or nullptr.
const TStompNotificationAlarmMessage *FirstRow(TMainForm &aForm, const QString &aBed);
// A real click on the first anchor of the tile's top row whose link starts
// with aPrefix ("takecharge:", "helpme:"); false when there is none.
bool ClickRowButton(TMainForm &aForm, const QString &aBed, const QString &aPrefix);
// Whether the sound server plays a stream of this process (the test must
// point the process at it first, see PulseTestEnv.h).
bool OurStreamPlays();
// The same for another process, such as the program itself.
bool StreamPlaysOf(qint64 aPid);

} // namespace station_probes
