#pragma once
// Internal: cuts the received byte stream into frames. Frames with a valid
// content-length are read by that many UTF-8 bytes and then their NUL; the
// others end at their first NUL. Line feeds between frames are skipped.
// A frame that is still incomplete stays buffered for the next read.

#include "transport/StompTypes.h"

#include <QByteArray>

class TStompFrameReader {
public:
    // Room for up to Size more bytes; call Commit with what was written.
    char *Prepare(qsizetype Size);
    void Commit(qsizetype Written);

    // The next complete frame, or nullptr. A malformed frame throws EStomp
    // after its bytes have been taken out of the buffer.
    StompFramePtr TakeFrame();

    // Bytes held, and those of them not yet taken out as frames: the reader
    // holds taken bytes only up to the larger of 64 KiB and the pending ones.
    qsizetype Retained() const { return FBuf.size(); }
    qsizetype Pending() const { return FBuf.size() - FStart; }

    // Part of a frame has arrived (line feeds between frames do not count).
    bool HasPartial() const;
    QString PartialText() const;
    void Clear();

private:
    void Consume(qsizetype End);
    bool SkipRestOfReported();
    void ScanHead(qsizetype HeadEnd);
    StompFramePtr TakeByLength();
    StompFramePtr TakeToNul();
    StompFramePtr BuildFrame(qsizetype BodyEnd, qsizetype FrameEnd);

    QByteArray FBuf;
    qsizetype FStart = 0;        // first byte of the current frame
    qsizetype FScanned = 0;      // no NUL and no head end before this
    qsizetype FBodyStart = -1;   // after the empty line, once found
    int FContentLength = -1;     // valid length from the head, else -1
    bool FBadContentLength = false; // present but unusable: the text parser reports it
    bool FSkipToNul = false;     // the rest of a reported frame is still arriving
    qsizetype FPrepared = 0;
};
