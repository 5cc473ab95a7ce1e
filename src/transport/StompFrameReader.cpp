#include "transport/StompFrameReader.h"

#include "transport/StompFrameParser.h"

#include <QByteArrayView>

#include <algorithm>

namespace {

constexpr qsizetype kCompactAbove = 64 * 1024;

qsizetype findByte(const QByteArray &buf, char byte, qsizetype from)
{
    return from >= buf.size() ? -1 : buf.indexOf(byte, from);
}

} // namespace

char *TStompFrameReader::Prepare(qsizetype Size)
{
    FPrepared = FBuf.size();
    FBuf.resize(FPrepared + Size);
    return FBuf.data() + FPrepared;
}

void TStompFrameReader::Commit(qsizetype Written) { FBuf.resize(FPrepared + Written); }

bool TStompFrameReader::HasPartial() const
{
    for (qsizetype i = FStart; i < FBuf.size(); ++i)
        if (FBuf[i] != '\n')
            return true;
    return false;
}

QString TStompFrameReader::PartialText() const
{
    qsizetype from = FStart;
    while (from < FBuf.size() && FBuf[from] == '\n')
        ++from;
    return QString::fromUtf8(FBuf.constData() + from, FBuf.size() - from);
}

void TStompFrameReader::Clear()
{
    FBuf.clear();
    FStart = FScanned = 0;
    FBodyStart = FContentLength = -1;
    FBadContentLength = false;
    FSkipToNul = false;
}

void TStompFrameReader::Consume(qsizetype End)
{
    FStart = End;
    FBodyStart = FContentLength = -1;
    FBadContentLength = false;
    if (FStart >= FBuf.size()) {
        FBuf.resize(0);
        FStart = 0;
    } else if (FStart > kCompactAbove && FStart > FBuf.size() / 2) {
        FBuf.remove(0, FStart);
        FStart = 0;
    }
    FScanned = FStart;
}

// Remembers the content-length of the head (command line, header lines) when
// its first "content-length" entry holds a usable number.
void TStompFrameReader::ScanHead(qsizetype HeadEnd)
{
    FBodyStart = HeadEnd + 2;
    static constexpr QByteArrayView key("content-length:");
    qsizetype line = findByte(FBuf, '\n', FStart) + 1; // skip the command line
    while (line > 0 && line <= HeadEnd) {
        const qsizetype eol = findByte(FBuf, '\n', line);
        const QByteArrayView text(FBuf.constData() + line, eol - line);
        if (text.startsWith(key)) {
            const QByteArrayView value = text.sliced(key.size());
            if (!value.isEmpty()) {
                bool ok = false;
                const int n = value.toByteArray().toInt(&ok);
                if (ok && n >= 0)
                    FContentLength = n;
                else
                    FBadContentLength = true;
            }
            return; // only the first entry counts, as for IStompHeaders::Value
        }
        line = eol + 1;
    }
}

// Drops what is left of a frame already reported as malformed, up to its
// NUL, however the bytes are split into reads; true once that NUL is gone.
bool TStompFrameReader::SkipRestOfReported()
{
    if (!FSkipToNul)
        return true;
    const qsizetype nul = findByte(FBuf, '\0', FStart);
    Consume(nul < 0 ? FBuf.size() : nul + 1);
    FSkipToNul = nul < 0;
    return !FSkipToNul;
}

StompFramePtr TStompFrameReader::TakeFrame()
{
    if (!SkipRestOfReported())
        return nullptr;
    if (FBodyStart < 0) {
        qsizetype first = FStart;
        while (first < FBuf.size() && FBuf[first] == '\n')
            ++first;
        if (first != FStart)
            Consume(first); // line feeds between frames are released like frames
        if (FStart >= FBuf.size())
            return nullptr;
        const qsizetype nul = findByte(FBuf, '\0', FScanned);
        const qsizetype limit = nul < 0 ? FBuf.size() : nul;
        const qsizetype from = FScanned > FStart ? FScanned - 1 : FStart;
        const QByteArrayView window(FBuf.constData() + from, limit - from);
        const qsizetype blank = window.indexOf(QByteArrayView("\n\n"));
        if (blank >= 0) {
            ScanHead(from + blank);
        } else if (nul >= 0) {
            return TakeToNul();
        } else {
            FScanned = FBuf.size();
            return nullptr;
        }
    }
    return FContentLength >= 0 ? TakeByLength() : TakeToNul();
}

StompFramePtr TStompFrameReader::TakeByLength()
{
    const qsizetype end = FBodyStart + FContentLength;
    if (FBuf.size() <= end)
        return nullptr;
    if (FBuf[end] != '\0') {
        Consume(end);
        FSkipToNul = true;
        SkipRestOfReported();
        throw EStomp(QStringLiteral("frame ending error"));
    }
    return BuildFrame(end, end + 1);
}

// Head and body decoded apart: a line feed never splits a UTF-8 sequence.
StompFramePtr TStompFrameReader::BuildFrame(qsizetype BodyEnd, qsizetype FrameEnd)
{
    const QString head = QString::fromUtf8(FBuf.constData() + FStart, FBodyStart - FStart);
    const QString body = QString::fromUtf8(FBuf.constData() + FBodyStart, BodyEnd - FBodyStart);
    Consume(FrameEnd);
    auto frame = std::make_shared<TStompFrame>();
    qsizetype pos = 0;
    stomp_detail::ParseHead(head, pos, *frame);
    frame->SetBody(body);
    return frame;
}

StompFramePtr TStompFrameReader::TakeToNul()
{
    const qsizetype nul = findByte(FBuf, '\0', std::max(FScanned, FStart));
    if (nul < 0) {
        FScanned = FBuf.size();
        return nullptr;
    }
    if (FBodyStart >= 0 && !FBadContentLength)
        return BuildFrame(nul, nul + 1);
    // Malformed heads and bad lengths: the text parser gives the error.
    QString text = QString::fromUtf8(FBuf.constData() + FStart, nul - FStart);
    text += COMMAND_END;
    Consume(nul + 1);
    return stomp_detail::ParseFrameText(text);
}
