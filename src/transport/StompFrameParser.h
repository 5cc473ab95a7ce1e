#pragma once
// Internal: the frame text parser shared by StompUtils::CreateFrame (which
// swallows incomplete input) and the session (which reports every failure).

#include "transport/StompTypes.h"

namespace stomp_detail {

// Thrown for input that ends too early; CreateFrame turns it into nullptr.
class EStompIncomplete : public EStomp {
public:
    using EStomp::EStomp;
};

// Reads the command line and the header lines up to the empty line into
// frame; pos (0-based) ends after the empty line.
void ParseHead(const QString &Buf, qsizetype &pos, IStompFrame &frame);

// The whole text parser; throws EStompIncomplete or EStomp.
StompFramePtr ParseFrameText(const QString &Buf);

// Reads a content-length value as a 32-bit integer; the error text of a
// value that is not one names the value.
int ParseContentLength(const QString &Value);

} // namespace stomp_detail
