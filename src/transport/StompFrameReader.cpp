#include "transport/StompFrameReader.h"

#include "transport/StompFrameParser.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>

namespace {

constexpr qsizetype kCompactAbove = 64 * 1024;
// Room kept between frames: a frame up to the limit (256 MiB by default) is
// read whole, but the room it took goes once it has been taken, so a session
// does not hold it for its life.
constexpr qsizetype kKeptCapacity = 1024 * 1024;
constexpr qsizetype kExcerptBytes = 160;
constexpr qint64 kSmallestMaxFrameBytes = 64;
constexpr qint64 kLargestMaxFrameBytes = qint64(1) << 40;

// The command lines a broker starts its frames with; after a dropped frame
// only one of them marks the next frame boundary.
constexpr std::array<QByteArrayView, 8> kBrokerCommandLines{QByteArrayView("MESSAGE\n"),
                                                            QByteArrayView("MESSAGE\r\n"),
                                                            QByteArrayView("RECEIPT\n"),
                                                            QByteArrayView("RECEIPT\r\n"),
                                                            QByteArrayView("ERROR\n"),
                                                            QByteArrayView("ERROR\r\n"),
                                                            QByteArrayView("CONNECTED\n"),
                                                            QByteArrayView("CONNECTED\r\n")};
constexpr qsizetype kLongestCommandLine = 11;

// First position of byte in [from, to), or -1.
qsizetype findByte(const QByteArray &buf, char byte, qsizetype from, qsizetype to)
{
    return from >= to ? -1 : QByteArrayView(buf).first(to).indexOf(byte, from);
}

QString excerptOf(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (u < 0x20 || u == 0x7f)
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return QString::fromUtf8(out);
}

} // namespace

char *TStompFrameReader::Prepare(qsizetype Size)
{
    FPrepared = FBuf.size();
    FBuf.resize(FPrepared + Size);
    return FBuf.data() + FPrepared;
}

void TStompFrameReader::Commit(qsizetype Written)
{
    FBuf.resize(FPrepared + Written);
}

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
    FBadContentLength.clear();
    FSkip = TSkip::None;
}

void TStompFrameReader::SetMaxFrameBytes(qint64 Bytes)
{
    FMaxFrameBytes = std::clamp(Bytes, kSmallestMaxFrameBytes, kLargestMaxFrameBytes);
}

void TStompFrameReader::Consume(qsizetype End)
{
    FStart = End;
    FBodyStart = FContentLength = -1;
    FBadContentLength.clear();
    if (FStart >= FBuf.size()) {
        FBuf.resize(0);
        FStart = 0;
    } else if (FStart > kCompactAbove && FStart > FBuf.size() / 2) {
        FBuf.remove(0, FStart);
        FStart = 0;
    }
    if (FBuf.capacity() > kKeptCapacity && Pending() < kKeptCapacity / 2) {
        FBuf = QByteArray(FBuf.constData() + FStart, Pending());
        FStart = 0;
    }
    FScanned = FStart;
}

// Line feeds between frames are released like frames.
void TStompFrameReader::SkipLineFeeds()
{
    qsizetype first = FStart;
    while (first < FBuf.size() && FBuf[first] == '\n')
        ++first;
    if (first != FStart)
        Consume(first);
}

// The end of what may belong to the current frame: its bytes up to the limit.
qsizetype TStompFrameReader::FrameLimit() const
{
    return FStart + qsizetype(std::min<qint64>(FMaxFrameBytes, FBuf.size() - FStart));
}

void TStompFrameReader::Discard(const QString &Reason, qsizetype ExcerptEnd, qsizetype ResumeAt, TSkip Then)
{
    const qsizetype end = std::min(ExcerptEnd, FStart + kExcerptBytes);
    const TDiscardedFrame dropped{Reason, excerptOf(QByteArrayView(FBuf.constData() + FStart, end - FStart))};
    Consume(ResumeAt);
    FSkip = Then;
    FDropped = true;
    if (FOnDiscard)
        FOnDiscard(dropped);
}

TStompFrameReader::TStart TStompFrameReader::AtFrameStart() const
{
    const QByteArrayView probe =
        QByteArrayView(FBuf.constData() + FStart, FBuf.size() - FStart).first(std::min(kLongestCommandLine, Pending()));
    bool mayBe = false;
    for (const QByteArrayView line : kBrokerCommandLines) {
        if (probe.startsWith(line))
            return TStart::Yes;
        mayBe = mayBe || line.startsWith(probe);
    }
    return mayBe ? TStart::NeedMore : TStart::No;
}

// Drops what is left of a dropped frame, however the bytes are split into
// reads; true once the reader stands at a frame again.
bool TStompFrameReader::Skip()
{
    for (;;) {
        switch (FSkip) {
        case TSkip::None:
            return true;
        case TSkip::ToNul: {
            const qsizetype nul = findByte(FBuf, '\0', FStart, FBuf.size());
            Consume(nul < 0 ? FBuf.size() : nul + 1);
            if (nul < 0)
                return false;
            FSkip = TSkip::ToFrameStart;
            break;
        }
        case TSkip::ToFrameStart:
            SkipLineFeeds();
            switch (AtFrameStart()) {
            case TStart::Yes:
                FSkip = TSkip::None;
                return true;
            case TStart::NeedMore:
                return false;
            case TStart::No:
                FSkip = TSkip::ToNul;
                break;
            }
            break;
        }
    }
}

StompFramePtr TStompFrameReader::TakeFrame()
{
    for (;;) {
        FDropped = false;
        if (!Skip())
            return nullptr;
        if (FBodyStart >= 0 || FindHead()) {
            if (StompFramePtr frame = FContentLength >= 0 ? TakeByLength() : TakeToNul())
                return frame;
        }
        if (!FDropped)
            return nullptr;
    }
}

void TStompFrameReader::Stalled()
{
    if (FSkip != TSkip::None || FBodyStart < 0 || FContentLength < 0 ||
        findByte(FBuf, '\0', FBodyStart, FBuf.size()) < 0)
        return;
    Discard(QStringLiteral("content-length %1 runs past the end of the frame").arg(FContentLength),
            FBodyStart,
            FBodyStart,
            TSkip::ToNul);
}

// Looks for the end of the head within the frame limit; false while it has
// not arrived, and when the frame was dropped.
bool TStompFrameReader::FindHead()
{
    SkipLineFeeds();
    if (FStart >= FBuf.size())
        return false;
    const qsizetype limit = FrameLimit();
    const qsizetype nul = findByte(FBuf, '\0', FScanned, limit);
    const qsizetype end = nul < 0 ? limit : nul;
    const qsizetype from = FScanned > FStart ? FScanned - 1 : FStart;
    const qsizetype blank = QByteArrayView(FBuf.constData() + from, end - from).indexOf(QByteArrayView("\n\n"));
    if (blank >= 0) {
        ScanHead(from + blank);
        return LengthUsable();
    }
    if (nul >= 0) {
        // The head's own line ends cannot be trusted: the frame ends no later
        // than here, and the next one must show itself by its command line.
        Discard(QStringLiteral("NUL inside the frame head"), nul, nul + 1, TSkip::ToFrameStart);
        return false;
    }
    if (limit - FStart >= FMaxFrameBytes) {
        Discard(QStringLiteral("frame head longer than %1 bytes").arg(FMaxFrameBytes), limit, limit, TSkip::ToNul);
        return false;
    }
    FScanned = limit;
    return false;
}

// Remembers the content-length of the head (command line, header lines) when
// its first "content-length" entry holds a value.
void TStompFrameReader::ScanHead(qsizetype HeadEnd)
{
    FBodyStart = HeadEnd + 2;
    static constexpr QByteArrayView key("content-length:");
    qsizetype line = findByte(FBuf, '\n', FStart, HeadEnd + 1) + 1; // skip the command line
    while (line > 0 && line <= HeadEnd) {
        const qsizetype eol = findByte(FBuf, '\n', line, HeadEnd + 1);
        const QByteArrayView text(FBuf.constData() + line, eol - line);
        if (text.startsWith(key)) {
            const QByteArrayView value = text.sliced(key.size());
            if (!value.isEmpty()) {
                bool ok = false;
                const qint64 n = value.toByteArray().toLongLong(&ok);
                if (ok && n >= 0)
                    FContentLength = n;
                else
                    FBadContentLength = value.toByteArray();
            }
            return; // only the first entry counts, as for IStompHeaders::Value
        }
        line = eol + 1;
    }
}

// A length that is no number, or one past the frame limit, leaves only the
// NUL to end the frame by.
bool TStompFrameReader::LengthUsable()
{
    if (!FBadContentLength.isNull()) {
        Discard(QStringLiteral("content-length is not a length: ") +
                    excerptOf(FBadContentLength.first(std::min<qsizetype>(FBadContentLength.size(), 40))),
                FBodyStart,
                FBodyStart,
                TSkip::ToNul);
        return false;
    }
    if (FContentLength >= 0 && FContentLength >= FMaxFrameBytes - (FBodyStart - FStart)) { // no room for the NUL
        Discard(QStringLiteral("content-length %1 over the frame limit of %2 bytes")
                    .arg(FContentLength)
                    .arg(FMaxFrameBytes),
                FBodyStart,
                FBodyStart,
                TSkip::ToNul);
        return false;
    }
    return true;
}

StompFramePtr TStompFrameReader::TakeByLength()
{
    const qsizetype end = FBodyStart + qsizetype(FContentLength);
    if (FBuf.size() <= end)
        return nullptr;
    if (FBuf[end] != '\0') {
        // Too short or too long: the body's first NUL is the likelier end.
        Discard(QStringLiteral("content-length %1 does not end at the frame's NUL").arg(FContentLength),
                FBodyStart,
                FBodyStart,
                TSkip::ToNul);
        return nullptr;
    }
    return BuildFrame(end, end + 1);
}

StompFramePtr TStompFrameReader::TakeToNul()
{
    const qsizetype limit = FrameLimit();
    const qsizetype nul = findByte(FBuf, '\0', std::max(FScanned, FBodyStart), limit);
    if (nul >= 0)
        return BuildFrame(nul, nul + 1);
    if (limit - FStart >= FMaxFrameBytes) {
        Discard(QStringLiteral("frame longer than %1 bytes").arg(FMaxFrameBytes), FBodyStart, limit, TSkip::ToNul);
        return nullptr;
    }
    FScanned = limit;
    return nullptr;
}

// Head and body decoded apart: a line feed never splits a UTF-8 sequence.
StompFramePtr TStompFrameReader::BuildFrame(qsizetype BodyEnd, qsizetype FrameEnd)
{
    auto frame = std::make_shared<TStompFrame>();
    const QString head = QString::fromUtf8(FBuf.constData() + FStart, FBodyStart - FStart);
    try {
        qsizetype pos = 0;
        stomp_detail::ParseHead(head, pos, *frame);
    } catch (const EStomp &) {
        Discard(QStringLiteral("header line without a colon"), FBodyStart, FrameEnd, TSkip::None);
        return nullptr;
    }
    frame->SetBody(QString::fromUtf8(FBuf.constData() + FBodyStart, BodyEnd - FBodyStart));
    Consume(FrameEnd);
    return frame;
}
