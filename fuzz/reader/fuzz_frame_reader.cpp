// libFuzzer target: raw bytes through the session's frame reader, split into
// reads of fuzzer-chosen sizes. However the stream is split, the reader must
// give the same frames and errors, in the same order, as when it arrives in
// one read; "no frame" must mean that more bytes are needed; every frame must
// be well formed; and taken bytes may be held only up to the larger of 64 KiB
// and the pending ones.
//
// Input: byte 0 picks how many split sizes follow (1 to 8), byte 1 how often
// the stream is repeated (a power of two up to 4096, to pass the compaction
// threshold; at most 256 KiB in all), then the split sizes (0 reads
// everything that is left), then the stream.

#include "transport/StompFrameReader.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kCompactAbove = 64 * 1024;

[[noreturn]] void Fail(const char *aWhat, const std::string &aDetail = {})
{
    std::fprintf(stderr, "frame reader: %s %s\n", aWhat, aDetail.substr(0, 300).c_str());
    std::abort();
}

void CheckWellFormed(const IStompFrame &aFrame)
{
    const QString command = aFrame.Command();
    if (command.isEmpty() || command.contains(u'\n') || command.contains(QChar(0)))
        Fail("bad command", command.toStdString());
    const IStompHeaders &headers = *aFrame.Headers();
    for (int i = 0; i < headers.Count(); ++i) {
        const TKeyValue h = headers.GetAt(i);
        if (h.Key.contains(u'\n') || h.Value.contains(u'\n'))
            Fail("line feed inside a header", h.Key.toStdString());
    }
    // Only a body framed by a length may hold a NUL.
    if (headers.Value(QStringLiteral("content-length")).isEmpty() && aFrame.Body().contains(QChar(0)))
        Fail("NUL inside an unframed body");
}

// Takes every frame that is complete, recording each as text ("F" frame,
// "E" error), and checks what must hold between reads.
void Drain(TStompFrameReader &aReader, std::vector<std::string> &aOutcomes)
{
    for (;;) {
        StompFramePtr frame;
        try {
            frame = aReader.TakeFrame();
        } catch (const EStomp &e) {
            aOutcomes.push_back("E" + e.Message().toStdString());
            continue;
        }
        if (!frame)
            break;
        CheckWellFormed(*frame);
        aOutcomes.push_back("F" + frame->Output().toStdString());
    }
    try {
        if (aReader.TakeFrame())
            Fail("a frame after \"no frame\" without new bytes");
    } catch (const EStomp &e) {
        Fail("an error after \"no frame\" without new bytes", e.Message().toStdString());
    }
    const qsizetype taken = aReader.Retained() - aReader.Pending();
    if (taken > std::max(kCompactAbove, aReader.Pending()))
        Fail("taken bytes held", std::to_string(taken) + " of " + std::to_string(aReader.Retained()));
}

void Feed(TStompFrameReader &aReader, const char *aData, std::size_t aSize)
{
    char *room = aReader.Prepare(qsizetype(aSize));
    std::memcpy(room, aData, aSize);
    aReader.Commit(qsizetype(aSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t splitCount = data[0] % 8 + 1;
    const std::size_t repeats = std::size_t(1) << (data[1] % 13);
    if (size < 2 + splitCount)
        return 0;
    const std::vector<std::size_t> splits(data + 2, data + 2 + splitCount);
    const std::string once(reinterpret_cast<const char *>(data + 2 + splitCount), size - 2 - splitCount);
    if (once.empty())
        return 0;
    std::string stream;
    for (std::size_t i = 0; i < repeats && stream.size() + once.size() <= 256 * 1024; ++i)
        stream += once;

    std::vector<std::string> whole;
    {
        TStompFrameReader reader;
        Feed(reader, stream.data(), stream.size());
        Drain(reader, whole);
    }

    std::vector<std::string> split;
    TStompFrameReader reader;
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t chosen = splits[i % splits.size()];
        const std::size_t length = chosen == 0 ? stream.size() - at : std::min(chosen, stream.size() - at);
        Feed(reader, stream.data() + at, length);
        at += length;
        Drain(reader, split);
    }
    if (split != whole) {
        const std::size_t differs = std::mismatch(split.begin(), split.end(), whole.begin(), whole.end()).first
                                    - split.begin();
        Fail("outcome depends on how the bytes were split, at outcome", std::to_string(differs));
    }
    // Line feeds between frames are released at once, so whatever is left
    // is part of a frame.
    if (reader.HasPartial() != (reader.Pending() > 0))
        Fail("pending bytes that are no partial frame");
    return 0;
}
