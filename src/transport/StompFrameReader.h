#pragma once
// Internal: cuts the received byte stream into frames. Frames with a valid
// content-length are read by that many UTF-8 bytes and then their NUL; the
// others end at their first NUL. Line feeds between frames are skipped.
// A frame that is still incomplete stays buffered for the next read.
//
// A malformed frame never stops the stream: it is dropped and reported, and
// reading goes on at the next frame boundary. Where the bad frame leaves the
// boundary in doubt (a NUL inside its head, a content-length that does not
// end at a NUL, a frame over the size limit), bytes are dropped up to a NUL
// that is followed by a broker frame's command line.

#include "transport/StompFrameLimits.h"
#include "transport/StompTypes.h"

#include <QByteArray>

class TStompFrameReader {
public:
    // Room for up to Size more bytes; call Commit with what was written.
    char *Prepare(qsizetype Size);
    void Commit(qsizetype Written);

    // The next complete frame, or nullptr when more bytes are needed. Frames
    // dropped on the way are reported to the discard event, in stream order.
    StompFramePtr TakeFrame();

    // The sender went quiet in the middle of a frame. A content-length frame
    // whose body already holds a NUL then counts as announcing more than it
    // sent: it is dropped, so the frames behind it are not held back.
    void Stalled();

    // Bytes held, and those of them not yet taken out as frames: the reader
    // holds taken bytes only up to the larger of 64 KiB and the pending ones.
    qsizetype Retained() const { return FBuf.size(); }
    qsizetype Pending() const { return FBuf.size() - FStart; }
    // Room reserved: back under 1 MiB once a larger frame has been taken.
    qsizetype Capacity() const { return FBuf.capacity(); }

    // Part of a frame has arrived (line feeds between frames do not count).
    bool HasPartial() const;
    QString PartialText() const;
    void Clear();

    // Head, body and NUL of one frame; anything longer is malformed, so the
    // buffer never grows much past it. At least 64 bytes.
    void SetMaxFrameBytes(qint64 Bytes);
    qint64 MaxFrameBytes() const { return FMaxFrameBytes; }
    void SetOnDiscard(TDiscardedFrameEvent Event) { FOnDiscard = std::move(Event); }

private:
    enum class TSkip {
        None,         // at a frame or the line feeds before one
        ToNul,        // inside a dropped frame: drop through the next NUL
        ToFrameStart, // after a dropped frame's NUL: a command line must follow
    };
    enum class TStart { Yes, No, NeedMore };

    void Consume(qsizetype End);
    void SkipLineFeeds();
    bool Skip();
    TStart AtFrameStart() const;
    qsizetype FrameLimit() const;
    bool FindHead();
    void ScanHead(qsizetype HeadEnd);
    bool LengthUsable();
    StompFramePtr TakeByLength();
    StompFramePtr TakeToNul();
    StompFramePtr BuildFrame(qsizetype BodyEnd, qsizetype FrameEnd);
    void Discard(const QString &Reason, qsizetype ExcerptEnd, qsizetype ResumeAt, TSkip Then);

    QByteArray FBuf;
    qsizetype FStart = 0;         // first byte of the current frame
    qsizetype FScanned = 0;       // no NUL and no head end before this
    qsizetype FBodyStart = -1;    // after the empty line, once found
    qint64 FContentLength = -1;   // valid length from the head, else -1
    QByteArray FBadContentLength; // present but not a length: the value
    TSkip FSkip = TSkip::None;
    qint64 FMaxFrameBytes = kStompDefaultMaxFrameBytes;
    TDiscardedFrameEvent FOnDiscard;
    bool FDropped = false; // a frame was dropped in this step of TakeFrame
    qsizetype FPrepared = 0;
};
