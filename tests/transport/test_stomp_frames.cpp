// Frame model: serialisation, the text parser's outcomes and the helpers.
#include "transport/StompTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

QString nul()
{
    return QString(QChar(u'\0'));
}

// Frames are built through setters and serialised with Output, so each expectation is the exact
// text that goes on the wire, terminator included.
TEST(StompFrames, OutputLayout)
{
    TStompFrame frame;
    frame.SetCommand(u"SEND"_s);
    frame.SetBody(u"hello"_s);
    EXPECT_EQ(frame.Output(), u"SEND\n\nhello"_s + nul()) << "no headers: command, LF, LF, body, NUL";

    // Add returns the list, so calls chain. Headers appear in insertion order, one per line, and
    // the colon inside the value "1:2" is written unchanged.
    frame.Headers()->Add(u"destination"_s, u"/topic/a"_s).Add(u"x"_s, u"1:2"_s);
    EXPECT_EQ(frame.Output(), u"SEND\ndestination:/topic/a\nx:1:2\n\nhello"_s + nul());

    // Writing Headers replaces the list and shares it with the caller.
    auto shared = StompUtils::NewHeaders();
    frame.SetHeaders(shared);
    shared->Add(u"k"_s, u"v"_s);
    // The two earlier headers have gone, and the header added through the caller's pointer after
    // SetHeaders still shows up in the output.
    EXPECT_EQ(frame.Output(), u"SEND\nk:v\n\nhello"_s + nul());
}

TEST(StompFrames, HeaderListKeepsOrderAndDuplicates)
{
    TStompHeaders h;
    // The third entry repeats key "a" and is appended as a separate entry rather than merged, so
    // Count is 3.
    h.Add(u"a"_s, u"1"_s).Add(u"b"_s, u"2"_s).Add(TKeyValue{u"a"_s, u"3"_s});
    EXPECT_EQ(h.Count(), 3);
    // Value returns the first entry with a matching key, so "1" and not "3".
    EXPECT_EQ(h.Value(u"a"_s), u"1"_s);
    EXPECT_EQ(h.Value(u"A"_s), QString()) << "keys are case-sensitive";
    EXPECT_EQ(h.IndexOf(u"b"_s), 1);
    EXPECT_EQ(h.IndexOf(u"zz"_s), -1);
    EXPECT_EQ(h.Output(), u"a:1\nb:2\na:3\n"_s);

    h.Remove(u"a"_s);
    EXPECT_EQ(h.Value(u"a"_s), u"3"_s) << "Remove deletes the first entry only";
    // Both throw EStomp: Remove for a key that is not present, and GetAt for index 5 when only 2
    // entries remain.
    EXPECT_THROW(h.Remove(u"missing"_s), EStomp);
    EXPECT_THROW(h.GetAt(5), EStomp);

    // SetItems finds its entry by the pair's key, not by the index. Here 99 is out of range, yet
    // the entry with key "b" gets the value "20". Since Remove left the order b, a, GetItems(0)
    // returns it.
    h.SetItems(99, {u"b"_s, u"20"_s});
    EXPECT_EQ(h.GetItems(0), (TKeyValue{u"b"_s, u"20"_s}));
    try {
        h.SetItems(0, {u"nope"_s, u"x"_s});
        FAIL() << "SetItems with an unknown key must throw";
    } catch (const EStomp &e) {
        EXPECT_EQ(e.Message(), u"Error SetItems"_s);
    }
    // An empty list serialises to an empty string, not to a blank line.
    EXPECT_EQ(TStompHeaders().Output(), QString());
}

// One parse outcome: a frame (command, headers "k=v;..." and body), nothing,
// or an EStomp with its text.
struct ParseCase {
    const char *name;
    QString text;
    // The outcome decides which fields are checked: command, headers and body for Frame, error for
    // Error, and nothing for Nothing (a null frame).
    enum { Frame, Nothing, Error } outcome;
    QString command;
    QString headers; // "k=v;k=v" in order
    QString body;
    QString error;
};

// Flattening the headers in index order lets one string comparison check keys, values, order and
// duplicates. An empty list gives "".
QString headerList(const IStompHeaders &h)
{
    QStringList parts;
    for (int i = 0; i < h.Count(); ++i)
        parts << h.GetAt(i).Key + u'=' + h.GetAt(i).Value;
    return parts.join(u';');
}

TEST(StompFrames, CreateFrameOutcomes)
{
    const QString N = nul();
    // Without a usable content-length the body ends at the first NUL. With one, the body is
    // exactly that many characters and must be followed by a NUL plus at least one more character.
    // So "ab", NUL, "d" with length 4 parses once NUL and LF follow; "abcd" and NUL alone yields
    // nothing yet; and length 3 before "d" gives "frame ending error". Only LF splits lines, so a
    // CR stays in the text.
    const ParseCase cases[] = {
        {"plain", u"MESSAGE\nf:1|x|\n\necho"_s + N, ParseCase::Frame, u"MESSAGE"_s, u"f=1|x|"_s, u"echo"_s, {}},
        {"colon in value", u"M\na:b:c\n\n"_s + N, ParseCase::Frame, u"M"_s, u"a=b:c"_s, {}, {}},
        {"empty value", u"M\na:\n\nx"_s + N, ParseCase::Frame, u"M"_s, u"a="_s, u"x"_s, {}},
        {"duplicates kept", u"M\na:1\na:2\n\n"_s + N, ParseCase::Frame, u"M"_s, u"a=1;a=2"_s, {}, {}},
        {"CR stays in line", u"M\r\na:1\r\n\n"_s + N, ParseCase::Frame, u"M\r"_s, u"a=1\r"_s, {}, {}},
        {"body ends at first NUL", u"M\n\nab"_s + N + u"cd"_s + N, ParseCase::Frame, u"M"_s, {}, u"ab"_s, {}},
        {"multi-line body", u"M\n\nl1\nl2\n"_s + N, ParseCase::Frame, u"M"_s, {}, u"l1\nl2\n"_s, {}},
        {"lone NUL", N, ParseCase::Nothing, {}, {}, {}, {}},
        {"empty text", QString(), ParseCase::Nothing, {}, {}, {}, {}},
        {"no empty line", u"M\na:1\n"_s, ParseCase::Nothing, {}, {}, {}, {}},
        {"no NUL", u"M\na:1\n\nbody"_s, ParseCase::Nothing, {}, {}, {}, {}},
        {"header without colon", u"M\nbad\n\n"_s + N, ParseCase::Error, {}, {}, {}, u"header line error"_s},
        {"content-length exact, nothing after NUL",
         u"M\ncontent-length:4\n\nabcd"_s + N,
         ParseCase::Nothing,
         {},
         {},
         {},
         {}},
        {"content-length then NUL LF",
         u"M\ncontent-length:4\n\nab"_s + N + u"d"_s + N + u"\n"_s,
         ParseCase::Frame,
         u"M"_s,
         u"content-length=4"_s,
         u"ab"_s + N + u"d"_s,
         {}},
        {"first content-length wins",
         u"M\ncontent-length:3\ncontent-length:1\n\na"_s + N + u"b"_s + N + u"\n"_s,
         ParseCase::Frame,
         u"M"_s,
         u"content-length=3;content-length=1"_s,
         u"a"_s + N + u"b"_s,
         {}},
        {"content-length too small",
         u"M\ncontent-length:3\n\nabcd"_s + N + u"\n"_s,
         ParseCase::Error,
         {},
         {},
         {},
         u"frame ending error"_s},
        {"content-length not a number",
         u"M\ncontent-length:x1\n\nab"_s + N,
         ParseCase::Error,
         {},
         {},
         {},
         u"'x1' is not a valid integer value"_s},
        {"empty content-length ignored",
         u"M\ncontent-length:\n\nab"_s + N,
         ParseCase::Frame,
         u"M"_s,
         u"content-length="_s,
         u"ab"_s,
         {}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const StompFramePtr frame = StompUtils::CreateFrame(c.text);
            // An ASSERT returns from the whole test, so an Error case that parses without throwing
            // also ends the loop here.
            ASSERT_NE(c.outcome, ParseCase::Error) << "expected error " << c.error.toStdString();
            if (c.outcome == ParseCase::Nothing) {
                EXPECT_EQ(frame, nullptr);
                continue;
            }
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->Command(), c.command);
            EXPECT_EQ(headerList(*frame->Headers()), c.headers);
            EXPECT_EQ(frame->Body(), c.body);
        } catch (const EStomp &e) {
            // If a case that should parse throws, its text is printed with the failure.
            EXPECT_EQ(c.outcome, ParseCase::Error) << e.what();
            EXPECT_EQ(e.Message(), c.error);
        }
    }
}

// The header value and the body hold non-ASCII characters, and the body holds a newline. Comparing
// the two outputs checks command, header order and body together.
TEST(StompFrames, RoundTripThroughText)
{
    TStompFrame frame;
    frame.SetCommand(u"SEND"_s);
    frame.Headers()->Add(u"destination"_s, u"/topic/x"_s).Add(u"patient"_s, u"Zoë Ünal-Łukasz 患者"_s);
    frame.SetBody(u"Bett 7: SpO₂ 85 %\nzweite Zeile"_s);
    // There is no content-length header, so the parsed body ends at Output's final NUL. The body
    // therefore must not contain a NUL of its own.
    const StompFramePtr back = StompUtils::CreateFrame(frame.Output());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Output(), frame.Output());
}

TEST(StompFrames, Helpers)
{
    EXPECT_EQ(StompUtils::AckModeToStr(amAuto), u"auto"_s);
    EXPECT_EQ(StompUtils::AckModeToStr(amClient), u"client"_s);
    EXPECT_EQ(StompUtils::AckModeToStr(amClientIndividual), u"client-individual"_s);
    try {
        // 7 is outside the three named modes. The test checks the exact exception text, not just
        // its type.
        StompUtils::AckModeToStr(static_cast<TAckMode>(7));
        FAIL();
    } catch (const EStomp &e) {
        EXPECT_EQ(e.Message(), u"Unknown AckMode"_s);
    }

    // The timestamp is read as milliseconds since the Unix epoch and compared in UTC: 86400000 ms
    // is 24 × 3600 × 1000, exactly one day.
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(StompUtils::TimestampAsDateTime(u"0"_s), epoch);
    EXPECT_EQ(StompUtils::TimestampAsDateTime(u"86400000"_s), epoch.addDays(1));
    // A 13-digit value comes back exact to the millisecond, so nothing is lost above the 32-bit
    // range.
    EXPECT_EQ(StompUtils::TimestampAsDateTime(u"1765584000123"_s).toMSecsSinceEpoch(), 1765584000123);
    EXPECT_THROW(StompUtils::TimestampAsDateTime(u"soon"_s), EStomp);

    // These factories return single key/value pairs; they do not add anything to a list.
    EXPECT_EQ(TStompHeaders::NewPersistentHeader(true), (TKeyValue{u"persistent"_s, u"true"_s}));
    EXPECT_EQ(TStompHeaders::NewPersistentHeader(false).Value, u"false"_s);
    EXPECT_EQ(TStompHeaders::NewReplyToHeader(u"/temp-queue/r"_s), (TKeyValue{u"reply-to"_s, u"/temp-queue/r"_s}));
    EXPECT_EQ(TStompHeaders::NewDurableSubscriptionHeader(u"s1"_s).Key, u"activemq.subscriptionName"_s);
}

} // namespace
