// The field-reading rules every layout is built on.

#include "protocol/parser/ParserFields.h"
#include "protocol/parser/uStompParser.h"
#include "transport/StompTypes.h"

#include <gtest/gtest.h>

namespace {

// Next returns text only up to a separator it finds; the trailing "c" has none, so Next gives an
// empty field, leaves "c" for Rest, and the reader is not at its end.
TEST(ParserFields, NextFieldNeedsItsSeparator)
{
    TFieldReader reader(u"a|b||c");
    EXPECT_EQ(reader.Next(u'|'), u"a");
    EXPECT_EQ(reader.Next(u'|'), u"b");
    EXPECT_EQ(reader.Next(u'|'), u"");
    EXPECT_EQ(reader.Next(u'|'), u"") << "the last field is not ended by the separator";
    EXPECT_EQ(reader.Rest(), u"c");
    EXPECT_FALSE(reader.AtEnd());
}

// Indexes start at 1; an index past the last field, or any index into empty text, gives an empty
// field.
TEST(ParserFields, FieldAtCountsFromOne)
{
    const struct {
        const char16_t *Text;
        int Index;
        const char16_t *Field;
    } cases[] = {
        {u"a,b,c", 1, u"a"},
        {u"a,b,c", 3, u"c"},
        {u"a,b,c", 4, u""},
        {u"", 1, u""},
        {u",b", 1, u""},
        {u"a,,c", 2, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldAt(c.Text, u',', c.Index), QStringView(c.Field)) << c.Index;
}

TEST(ParserFields, NumbersWithDefaultNeverThrow)
{
    const struct {
        const char16_t *Text;
        int Value;
    } cases[] = {{u"42", 42}, {u"-3", -3}, {u"", 7}, {u"4x", 7}, {u"2147483648", 7}, {u"0x10", 7}};
    for (const auto &c : cases)
        EXPECT_EQ(IntOrDefault(c.Text, 7), c.Value) << QString::fromUtf16(c.Text).toStdString();
    // StrictInt reports bad text by throwing EParserError instead of returning a default.
    EXPECT_THROW(StrictInt(u"x"), EParserError);
}

TEST(ParserFields, TrimControlAndRemoveLF)
{
    // Control characters and blanks are removed from both ends while inner blanks stay; RemoveLF
    // writes each line feed as "[LF]".
    EXPECT_EQ(TrimControl(u"\t \x01 Desc A \r\n"), "Desc A");
    EXPECT_EQ(TStompParser::RemoveLF("a\nb\n"), "a[LF]b[LF]");
}

// An entry counts only if its name is the prefix plus a plain decimal index below the count, with
// no leading zero, sign, suffix or other letter case; results come in index order, the first of a
// repeated index wins, and a count of zero or less gives nothing.
TEST(ParserFields, NumberedHeadersReadEveryIndexBelowTheCount)
{
    using Items = std::vector<TNumberedHeader>;
    const struct {
        const char *Name;
        std::vector<TKeyValue> Headers;
        qint64 Count;
        Items Expected;
    } cases[] = {
        {"gap", {{"f", ""}, {"al0", "a"}, {"al11", "b"}}, 12, {{0, "a"}, {11, "b"}}},
        {"at the count", {{"f", ""}, {"al0", "a"}, {"al11", "b"}}, 11, {{0, "a"}}},
        {"out of order, first of repeated", {{"al2", "x"}, {"al0", "a"}, {"al2", "y"}}, 3, {{0, "a"}, {2, "x"}}},
        {"not canonical",
         {{"al01", "a"}, {"al-1", "a"}, {"al", "a"}, {"al1x", "a"}, {"AL1", "a"}, {"bed1", "a"}},
         5,
         {}},
        {"huge count", {{"al5", "a"}, {"al123456789012", "b"}}, qint64(1) << 62, {{5, "a"}, {123456789012, "b"}}},
        {"no count", {{"al0", "a"}}, 0, {}},
        {"negative count", {{"al0", "a"}}, -4, {}},
    };
    for (const auto &c : cases) {
        TStompHeaders headers;
        for (const TKeyValue &h : c.Headers)
            headers.Add(h);
        EXPECT_EQ(NumberedHeaders(headers, u"al", c.Count), c.Expected) << c.Name;
    }
}

} // namespace
