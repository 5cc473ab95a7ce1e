#pragma once
// What escalation means for a bed tile, without widgets: its rows as the
// escalation clocks see them, what a fired level makes the tile do, the
// sound an escalated bed asks for, and the words and colours it shows.

#include "bedview/escalation/EscalationBook.h"
#include "bedview/tile/TileState.h"
#include "journal/JournalEvent.h"
#include "protocol/uMessaging.h"

// Sent on the station's bus when the nurse presses the silence button.
class TStationSilenced final : public TMessageBase {
public:
    explicit TStationSilenced(QDateTime aAt) : FAt(std::move(aAt)) {}
    const QDateTime &At() const { return FAt; }

private:
    QDateTime FAt;
};

// The bed's alarms; help calls and code blues are calls already, and a
// system alarm belongs to no bed.
std::vector<TEscalationRow> EscalationRows(const TBedTileState &aState);

// Level 1 asks for the next sound up; levels 2 and 3 send a Help-Me for the
// alarm, marked in its log text as sent by escalation. It goes ahead of the
// automatic requests, and the nurse is told if it was not sent.
TTileActions EscalationActions(const std::vector<TEscalationFired> &aFired, const TBedTileState &aState);

// While an alarm of the bed is escalated here, the alarm sound it asks for
// is the next one up, the Help-Me sound; a call's sound stays (never above
// Code Blue).
TTileActions RaiseEscalatedSound(TTileActions aActions, bool aEscalated, const TTileSettings &aSettings);

TJournalEvent EscalationEvent(const TEscalationFired &aFired, const QString &aBed, const QDateTime &aNow);

// "▲ in 12 s" while waiting, "▲ level 2" once escalated, empty for nothing.
QString EscalationText(const TEscalationMark &aMark);

// The flashing phase of an escalated header or row: light where it was dark.
void FlashHeader(THeaderAppearance &aLook);
inline const QString kFlashRowBackground = QStringLiteral("#CC0000");
