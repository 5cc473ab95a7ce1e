// The session's frame reader on malformed streams: each bad frame is dropped
// and reported, the frames behind it come through, the outcome is the same
// however the bytes are split, and the pending bytes stay below the limit.
#include "transport/StompFrameReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string N(1, '\0');
// A valid frame followed by a heart-beat line feed; each case ends with it to show the stream goes
// on after a drop.
const std::string kAlarm = "MESSAGE\ndestination:/topic/alarm\n\nalarm" + N + "\n";

// "D:reason" for a dropped frame, "F:command:body" for a frame.
std::vector<std::string> Read(const std::string &aStream, std::size_t aReadSize, qint64 aLimit)
{
    std::vector<std::string> outcomes;
    TStompFrameReader reader;
    reader.SetMaxFrameBytes(aLimit);
    reader.SetOnDiscard([&](const TDiscardedFrame &aFrame) { outcomes.push_back("D:" + aFrame.Reason.toStdString()); });
    const auto drain = [&] {
        while (StompFramePtr frame = reader.TakeFrame())
            outcomes.push_back("F:" + frame->Command().toStdString() + ":" + frame->Body().toStdString());
        // After every drain the reader must hold fewer pending bytes than the limit, however the
        // stream was split.
        EXPECT_LT(reader.Pending(), aLimit) << "bytes held beyond the frame limit";
    };
    for (std::size_t at = 0; at < aStream.size(); at += aReadSize) {
        const std::string part = aStream.substr(at, aReadSize);
        // Bytes are written into the room Prepare returns and only become part of the stream once
        // Commit is called with their count.
        std::copy(part.begin(), part.end(), reader.Prepare(qsizetype(part.size())));
        reader.Commit(qsizetype(part.size()));
        drain();
    }
    // Stalled tells the reader no more bytes are coming for now; a content-length that runs past
    // what arrived is then dropped and the bytes behind it are read as new frames, as the case
    // where the sender stops expects.
    reader.Stalled(); // the sender goes quiet
    drain();
    return outcomes;
}

TEST(StompFrameReader, MalformedFramesAreDroppedAndTheStreamGoesOn)
{
    struct Case {
        const char *name;
        std::string stream;
        qint64 limit;
        std::vector<std::string> expect;
    };
    // 5000 bytes is over the 4096 limit, for the body case as well as for the head case.
    const std::string big(5000, 'x');
    const std::vector<Case> cases = {
        {"NUL inside a header value: the rest of that frame is no frame",
         "MESSAGE\ndestination:/topic/alarm\nnote:a" + N + "b\nid:7\n\nbody" + N + "\n" + kAlarm,
         4096,
         {"D:NUL inside the frame head", "F:MESSAGE:alarm"}},
        {"no line feed before the NUL",
         "\x01\x02garbage" + N + kAlarm,
         4096,
         {"D:NUL inside the frame head", "F:MESSAGE:alarm"}},
        {"content-length too small",
         "MESSAGE\ncontent-length:2\n\nabcd" + N + kAlarm,
         4096,
         {"D:content-length 2 does not end at the frame's NUL", "F:MESSAGE:alarm"}},
        {"content-length too large: the frames it swallowed come back",
         "MESSAGE\ncontent-length:200\n\nabcd" + N + "\n" + kAlarm + kAlarm + "RECEIPT\nreceipt-id:r\n\n" + N +
             std::string(200, 'x'),
         4096,
         {"D:content-length 200 does not end at the frame's NUL", "F:MESSAGE:alarm", "F:MESSAGE:alarm", "F:RECEIPT:"}},
        {"content-length too large and the sender stops",
         "MESSAGE\ncontent-length:900\n\nabcd" + N + kAlarm,
         4096,
         {"D:content-length 900 runs past the end of the frame", "F:MESSAGE:alarm"}},
        {"content-length not a number",
         "MESSAGE\ncontent-length:x1\n\nab" + N + kAlarm,
         4096,
         {"D:content-length is not a length: x1", "F:MESSAGE:alarm"}},
        {"negative content-length",
         "MESSAGE\ncontent-length:-1\n\n" + N + kAlarm,
         4096,
         {"D:content-length is not a length: -1", "F:MESSAGE:alarm"}},
        {"content-length over the limit",
         "MESSAGE\ncontent-length:2000000000\n\nabcd" + N + kAlarm,
         4096,
         {"D:content-length 2000000000 over the frame limit of 4096 bytes", "F:MESSAGE:alarm"}},
        {"header line without a colon: the frame ends at its NUL, whatever follows",
         "MESSAGE\nnocolon\n\nx" + N + "SEND\n\nany command" + N,
         4096,
         {"D:header line without a colon", "F:SEND:any command"}},
        {"body longer than the limit",
         "MESSAGE\n\n" + big + N + kAlarm,
         4096,
         {"D:frame longer than 4096 bytes", "F:MESSAGE:alarm"}},
        {"head longer than the limit",
         "MESSAGE\nbig:" + big + "\n\nx" + N + kAlarm,
         4096,
         {"D:frame head longer than 4096 bytes", "F:MESSAGE:alarm"}},
        {"a bad frame right before an ERROR frame",
         "MESSAGE\nx:" + N + "ERROR\nmessage:gone\n\n" + N,
         4096,
         {"D:NUL inside the frame head", "F:ERROR:"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same outcome for a single read, one byte at a time and seven bytes at a time shows
        // that parsing does not depend on how reads split the frames.
        EXPECT_EQ(Read(c.stream, c.stream.size(), c.limit), c.expect) << "one read";
        EXPECT_EQ(Read(c.stream, 1, c.limit), c.expect) << "a byte at a time";
        EXPECT_EQ(Read(c.stream, 7, c.limit), c.expect) << "seven bytes at a time";
    }
}

TEST(StompFrameReader, DroppedFrameIsReportedWithItsFirstBytesEscaped)
{
    TStompFrameReader reader;
    std::vector<TDiscardedFrame> dropped;
    reader.SetOnDiscard([&](const TDiscardedFrame &aFrame) { dropped.push_back(aFrame); });
    const std::string stream = "MESSAGE\ndestination:/topic/alarm\nnote:a" + N + "b\n\n" + N;
    std::copy(stream.begin(), stream.end(), reader.Prepare(qsizetype(stream.size())));
    reader.Commit(qsizetype(stream.size()));
    // The only frame is malformed, so TakeFrame gives nothing and the drop is reported once.
    EXPECT_EQ(reader.TakeFrame(), nullptr);
    ASSERT_EQ(dropped.size(), 1u);
    // The excerpt shows line feeds as backslash-n and stops where the NUL inside the header value
    // was.
    EXPECT_EQ(dropped[0].Excerpt, QStringLiteral("MESSAGE\\ndestination:/topic/alarm\\nnote:a"));
}

} // namespace

// A session lives for weeks: one large frame must not leave its room reserved.
TEST(StompFrameReader, RoomOfALargeFrameIsGivenBackOnceTaken)
{
    // A 64 MiB body fed in 64 KiB pieces; no limit is set, so the reader's default limit must
    // admit it for the frame to come through.
    constexpr qsizetype kBody = 64 * 1024 * 1024;
    constexpr qsizetype kChunk = 64 * 1024;
    const std::string head = "MESSAGE\ndestination:/topic/alarm\n\n";
    // The first 20 bytes of the next frame come with the large frame's end, so a partial frame is
    // still pending when the large one is taken.
    const std::string tail = N + "\n" + kAlarm.substr(0, 20); // the next frame's first bytes arrive with it
    TStompFrameReader reader;
    const auto feed = [&](const char *aBytes, qsizetype aSize) {
        std::copy(aBytes, aBytes + aSize, reader.Prepare(aSize));
        reader.Commit(aSize);
    };
    feed(head.data(), qsizetype(head.size()));
    const std::string chunk(kChunk, 'v');
    for (qsizetype sent = 0; sent < kBody; sent += kChunk)
        feed(chunk.data(), kChunk);
    feed(tail.data(), qsizetype(tail.size()));
    // While the frame sat whole in the buffer, capacity grew to at least its body size.
    EXPECT_GE(reader.Capacity(), kBody) << "the frame was read whole";
    const StompFramePtr large = reader.TakeFrame();
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->Body().size(), kBody);
    EXPECT_EQ(reader.TakeFrame(), nullptr);
    // After the take, capacity drops under 1 MiB even with the next frame's 20 bytes still
    // pending.
    EXPECT_LT(reader.Capacity(), 1024 * 1024);
    const std::string rest = kAlarm.substr(20);
    // The rest of the next frame must join the 20 bytes already kept and parse as one frame.
    feed(rest.data(), qsizetype(rest.size()));
    const StompFramePtr next = reader.TakeFrame();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Body(), QStringLiteral("alarm"));
    EXPECT_LT(reader.Capacity(), 1024 * 1024);
}

// The same when the large frame is over the limit and dropped: the room goes,
// and the frame behind it comes through.
TEST(StompFrameReader, RoomOfADroppedLargeFrameIsGivenBackAndTheNextFrameComes)
{
    constexpr qsizetype kChunk = 64 * 1024;
    TStompFrameReader reader;
    // A 1 MiB limit against a 1200 KiB body, so the frame is dropped while it is still arriving.
    reader.SetMaxFrameBytes(1024 * 1024);
    std::vector<std::string> dropped;
    reader.SetOnDiscard([&](const TDiscardedFrame &aFrame) { dropped.push_back(aFrame.Reason.toStdString()); });
    const std::string stream =
        "MESSAGE\ndestination:/topic/alarm\n\n" + std::string(1200 * 1024, 'x') + N + "\n" + kAlarm;
    std::vector<std::string> bodies;
    // Frames are taken after every 64 KiB piece, as a session does between reads.
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
        const std::string part = stream.substr(at, kChunk);
        std::copy(part.begin(), part.end(), reader.Prepare(qsizetype(part.size())));
        reader.Commit(qsizetype(part.size()));
        while (StompFramePtr frame = reader.TakeFrame())
            bodies.push_back(frame->Body().toStdString());
    }
    // Exactly one drop naming the limit, and the alarm frame behind it is the only frame that
    // comes through.
    EXPECT_EQ(dropped, std::vector<std::string>{"frame longer than 1048576 bytes"});
    EXPECT_EQ(bodies, std::vector<std::string>{"alarm"});
    // The room used by the dropped frame has been given back.
    EXPECT_LT(reader.Capacity(), 1024 * 1024);
}
