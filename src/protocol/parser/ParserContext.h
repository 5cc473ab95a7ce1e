#pragma once
// Internal to the parser: what every message handler works with, and the
// handlers themselves. Each handler may throw; the parser's guard catches.

#include "protocol/parser/uParserTargets.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

class IStompFrame;
class TMessageManager;
class TParserBedList;

struct TParserContext {
    IParserSettings &Settings;
    const IParserPictures &Pictures;
    TMessageManager &Bus;
    IParserLog &Log;
    TParserBedList &BedList;
    QDateTime Arrived; // when the station received the frame; may be unknown

    // The moment an alarm of this frame was received.
    QDateTime ArrivedOrNow() const { return Arrived.isValid() ? Arrived : QDateTime::currentDateTime(); }

    // Debug line aLabel + aText with line feeds shown as "[LF]".
    void Debug(const QString &aLabel, QStringView aText) const;
};

// Alarm destination, by type.
void ParseAlarm(const TParserContext &aContext, QStringView aRest, const QString &aAlert, const QString &aDestination);
void ParseHelpMeInCharge(const TParserContext &aContext, QStringView aRest, bool aCodeBlue);
void ParseTakeInCharge(const TParserContext &aContext, QStringView aRest);
void ParseHelpMe(const TParserContext &aContext, QStringView aRest, bool aCodeBlue);
void ParseStatusAlarm(const TParserContext &aContext, QStringView aRest, const QString &aAlert);
void ParsePagerList(const TParserContext &aContext, const IStompFrame &aFrame);
void ParseStationCommand(const TParserContext &aContext, QStringView aRest, const QString &aPin);
void ParseListAlarm(const TParserContext &aContext, QStringView aRest, const IStompFrame &aFrame,
                    const QString &aDestination);

// List destinations.
void ParseBedList(const TParserContext &aContext, const IStompFrame &aFrame);
void ParseDevice(const TParserContext &aContext, const IStompFrame &aFrame);
void ParseDeviceRealTime(const TParserContext &aContext, QStringView aRest);
void ParsePumpsList(const TParserContext &aContext, const IStompFrame &aFrame);

// The "f" header of a frame (empty when the frame has no headers).
QString FieldsOf(const IStompFrame &aFrame);
