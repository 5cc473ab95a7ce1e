#pragma once
// The parser of every message the server sends to the station: recognises
// a frame by the destination it arrived on (and, on the alarm destination,
// by the type in the first field of header "f"), builds the received
// records and hands them all to the message bus, from where the tile router
// takes what is for the tiles. Runs on the main thread only, and never raises to its caller:
// an error ends the handling of that frame with an "AV " log line.

#include "protocol/parser/ParserBedList.h"
#include "protocol/parser/uParserTargets.h"
#include "protocol/uStompReceivedMessages.h"
#include "transport/StompTypes.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TMessageManager;

// Everything the parser hands its results to.
struct TStompParserTargets {
    IParserSettings &Settings;
    const IParserPictures &Pictures;
    TMessageManager &Bus;
    IParserLog &Log;
};

class TStompParser {
public:
    explicit TStompParser(TStompParserTargets aTargets);

    // Parses one frame received on aQueue and delivers its results. A
    // missing frame is ignored. aArrived is when the station received the
    // frame; without it, alarms are stamped with the time of parsing.
    void ParseMessageWithEvent(const StompFramePtr &aStompFrame, const QString &aQueue,
                               const QDateTime &aArrived = {}) noexcept;

    // Parses a registration answer: a TStompDepartmentMessage (type 10), a
    // TStompPINMessage (type 11), or nullptr for anything else. The caller
    // owns the record.
    std::unique_ptr<TStompMessage> ParseMessageWithResponse(const StompFramePtr &aStompFrame) noexcept;

    // aMessage with every line feed shown as "[LF]", for one-line logs.
    static QString RemoveLF(const QString &aMessage);

    // The beds seen in bed lists, shared by the whole process.
    static TParserBedList &BedList();

private:
    void Dispatch(const IStompFrame &aFrame, const QString &aQueue, const QDateTime &aArrived);
    void LogFailure(const char *aMessage, const IStompFrame &aFrame) noexcept;

    TStompParserTargets FTargets;
};
