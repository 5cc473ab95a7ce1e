#pragma once
// Literal settings, records and a readable form of a tile's actions, shared by
// the tile's tests.

#include "bedview/tile/TileSound.h"
#include "bedview/tile/TileState.h"
#include "protocol/uRequestPoster.h"

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &aText, std::ostream *aOut)
{
    *aOut << '"' << aText.toStdString() << '"';
}

inline void PrintTo(const QStringList &aList, std::ostream *aOut)
{
    *aOut << '{' << aList.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace tile_test {

// 13 December 2026, 10:41:07 local time.
QDateTime Noon();

// Station PIN "101", department "ICU", sounds alarm.wav / help.wav /
// blue.wav, the shipped alarm row with the usual take-charge and help buttons.
TTileSettings Settings();

std::unique_ptr<TAlarmRecord> Alarm(const QString &aId, TAlarmSeverity aSeverity = asHigh,
                                    const QString &aBed = QStringLiteral("B1"),
                                    const QString &aPins = QStringLiteral("101"));
std::unique_ptr<TStompHelpMeAlarm> HelpCall(const QString &aId, const QString &aBeds,
                                            const QString &aRequesterPin = QStringLiteral("202"));
std::unique_ptr<TStompTakeInChargeAlarm> TakeCharge(const QString &aId, const QString &aUser = QStringLiteral("Mary"));
std::unique_ptr<TStompStatusAlarmMessage> Status(const QString &aId, TAlarmStatus aStatus);

// A tile's requests and sounds where a test does not watch them.
struct NoPoster final : IRequestPoster {
    void Post(TOutgoingRequest, TRequestDone) override {}
};
struct NoSound final : ITileSound {
    void PlaySound(const QString &, TSoundEvent, TSoundStarted) override {}
    void StopSound() override {}
};

// "play alarm alarm.wav" (event and file), "stop", "request ch1 G1" (request kind and the
// GUID or bed), "confirm G1" (receipt), "helpme-received G1 blue",
// "helpme-confirm G1 help".
QStringList Describe(const TTileActions &aActions);

// "alarm", "help", "bluecode", "disconnection".
QString SoundEventName(TSoundEvent aEvent);

} // namespace tile_test

using tile_test::SoundEventName;
