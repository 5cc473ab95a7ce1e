// libFuzzer target: raw bytes through the session's frame reader. However
// the stream is split into reads, the reader must give the same frames and
// dropped frames, in the same order, as when it arrives in one read; "no
// frame" must mean that more bytes are needed; every frame must be well
// formed and within the frame limit; after the frames are taken, fewer bytes
// than the limit stay pending; and taken bytes may be held only up to the
// larger of 64 KiB and the pending ones.
//
// Input: byte 0 picks the frame limit (low two bits) and how many split
// sizes follow (1 to 8), byte 1 the large read size, then the split sizes
// (0 reads everything that is left), then the stream. Every input is read
// whole, with every check; a split is compared with the whole read on a
// sample, chosen by a digest of the whole input so that a mutation's
// descendants do not all inherit the choice: the chosen sizes on one input
// in four, a byte at a time on one in sixteen (a read per byte costs), and
// past the compaction threshold on one in sixteen: the stream a few times
// over with one large frame between the copies, which passes the threshold
// at the cost of one frame instead of a thousand small ones, whole and in the
// large read size.

#include "transport/StompFrameReader.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kCompactAbove = 64 * 1024;
constexpr std::size_t kPaddingBytes = 68 * 1024;
constexpr int kCopies = 4;
constexpr std::array<qint64, 4> kLimits{64, 300, 4096, kStompDefaultMaxFrameBytes};

[[noreturn]] void Fail(const char *aWhat, const std::string &aDetail = {})
{
    std::fprintf(stderr, "frame reader: %s %s\n", aWhat, aDetail.substr(0, 300).c_str());
    std::abort();
}

// The frame as text, once checked.
std::string CheckWellFormed(const IStompFrame &aFrame, qint64 aLimit)
{
    const QString command = aFrame.Command();
    if (command.isEmpty() || command.contains(u'\n') || command.contains(QChar(0)))
        Fail("bad command", command.toStdString());
    const IStompHeaders &headers = *aFrame.Headers();
    for (int i = 0; i < headers.Count(); ++i) {
        const TKeyValue h = headers.GetAt(i);
        if (h.Key.contains(u'\n') || h.Value.contains(u'\n') || h.Key.contains(QChar(0)) || h.Value.contains(QChar(0)))
            Fail("line feed or NUL inside a header", h.Key.toStdString());
    }
    // Only a body framed by a length may hold a NUL.
    if (headers.Value(QStringLiteral("content-length")).isEmpty() && aFrame.Body().contains(QChar(0)))
        Fail("NUL inside an unframed body");
    // Replaced invalid UTF-8 grows in the text form; other frames come back byte for byte.
    const QString text = aFrame.Output();
    std::string bytes = text.toStdString();
    if (!text.contains(QChar::ReplacementCharacter) && qint64(bytes.size()) > aLimit)
        Fail("frame over the limit", std::to_string(bytes.size()));
    return bytes;
}

struct TRun {
    explicit TRun(qint64 aLimit) : Limit(aLimit)
    {
        Reader.SetMaxFrameBytes(aLimit);
        Reader.SetOnDiscard([this](const TDiscardedFrame &aFrame) {
            Record('D', aFrame.Reason.toStdString() + " " + aFrame.Excerpt.toStdString());
        });
    }

    // Outcomes are kept as one text, each after a separator byte: one
    // comparison per run instead of one per frame keeps the fuzzer fast.
    void Record(char aKind, const std::string &aText)
    {
        Outcomes += '\x1e';
        Outcomes += aKind;
        Outcomes += aText;
    }

    // Takes every frame that is complete and checks what must hold between reads.
    void Drain()
    {
        while (StompFramePtr frame = Reader.TakeFrame())
            Record('F', CheckWellFormed(*frame, Limit));
        const std::size_t seen = Outcomes.size();
        if (Reader.TakeFrame() || Outcomes.size() != seen)
            Fail("an outcome after \"no frame\" without new bytes");
        if (Reader.Pending() >= Limit)
            Fail("pending bytes beyond the frame limit", std::to_string(Reader.Pending()));
        const qsizetype taken = Reader.Retained() - Reader.Pending();
        if (taken > std::max(kCompactAbove, Reader.Pending()))
            Fail("taken bytes held", std::to_string(taken) + " of " + std::to_string(Reader.Retained()));
    }

    void Feed(const char *aData, std::size_t aSize)
    {
        char *room = Reader.Prepare(qsizetype(aSize));
        std::memcpy(room, aData, aSize);
        Reader.Commit(qsizetype(aSize));
        Drain();
    }

    // The sender stops: what a stall drops, and what follows it, are outcomes too.
    void End()
    {
        Reader.Stalled();
        Drain();
        // Line feeds between frames are released at once, so whatever is
        // left is part of a frame.
        if (Reader.HasPartial() != (Reader.Pending() > 0))
            Fail("pending bytes that are no partial frame");
    }

    qint64 Limit;
    TStompFrameReader Reader;
    std::string Outcomes;
};

std::string ReadInSizes(const std::string &aStream, qint64 aLimit, const std::vector<std::size_t> &aSizes)
{
    TRun run(aLimit);
    std::size_t at = 0;
    for (std::size_t i = 0; at < aStream.size(); ++i) {
        const std::size_t chosen = aSizes[i % aSizes.size()];
        const std::size_t length = chosen == 0 ? aStream.size() - at : std::min(chosen, aStream.size() - at);
        run.Feed(aStream.data() + at, length);
        at += length;
    }
    run.End();
    return std::move(run.Outcomes);
}

// FNV-1a: cheap, and every byte of the input moves it.
std::uint32_t Digest(const std::uint8_t *aData, std::size_t aSize)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < aSize; ++i)
        hash = (hash ^ aData[i]) * 16777619u;
    return hash;
}

void ExpectSame(const std::string &aWhole, const std::string &aSplit, const char *aHow)
{
    if (aSplit == aWhole)
        return;
    const auto at = std::mismatch(aSplit.begin(), aSplit.end(), aWhole.begin(), aWhole.end()).first;
    const auto outcome = std::count(aSplit.begin(), at, '\x1e');
    Fail(aHow, "outcome " + std::to_string(outcome) + " differs from one whole read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const qint64 limit = kLimits[data[0] & 3];
    const std::size_t splitCount = (data[0] >> 2) % 8 + 1;
    const std::uint32_t digest = Digest(data, size);
    const bool inSizes = (digest & 3) == 0;
    const bool byteByByte = ((digest >> 2) & 15) == 0;
    const bool repeated = ((digest >> 6) & 15) == 0;
    const std::vector<std::size_t> largeReads =
        data[1] & 1 ? std::vector<std::size_t>{65521, 7} : std::vector<std::size_t>{4093};
    if (size < 2 + splitCount)
        return 0;
    const std::vector<std::size_t> splits(data + 2, data + 2 + splitCount);
    const std::string once(reinterpret_cast<const char *>(data + 2 + splitCount), size - 2 - splitCount);
    if (once.empty())
        return 0;

    const std::string whole = ReadInSizes(once, limit, {0});
    if (inSizes)
        ExpectSame(whole, ReadInSizes(once, limit, splits), "read in the chosen sizes:");
    if (byteByByte)
        ExpectSame(whole, ReadInSizes(once, limit, {1}), "read a byte at a time:");
    if (!repeated)
        return 0;
    std::string stream;
    for (int copy = 0; copy < kCopies; ++copy)
        stream += once;
    stream += "MESSAGE\n\n" + std::string(kPaddingBytes, 'p') + '\0' + '\n';
    for (int copy = 0; copy < kCopies; ++copy)
        stream += once;
    const std::string repeatedWhole = ReadInSizes(stream, limit, {0});
    ExpectSame(repeatedWhole, ReadInSizes(stream, limit, largeReads), "repeated, read in large sizes:");
    return 0;
}
