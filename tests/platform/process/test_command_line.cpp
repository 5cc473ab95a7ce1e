/*
 * Table test of SplitCommandLine. The expected lists show splitting on spaces and tabs, double
 * quotes grouping text and being removed, quoted and unquoted pieces joining into one argument, ""
 * giving an empty argument, and an unclosed quote running to the end of the text.
 */
#include "platform/process/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, SplitsOnBlanksAndRespectsQuotes)
{
    const struct {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"  \t ", {}},
        {"", {}},
        {"halvora restart DIR=\"/opt/my app/\" PARAM=dir=/data/",
         {"halvora", "restart", "DIR=/opt/my app/", "PARAM=dir=/data/"}},
        // A folder ending in a backslash before the closing quote stays whole.
        {"x DIR=\"C:\\quenby\\\" y", {"x", "DIR=C:\\quenby\\", "y"}},
        {"\"\" b", {"", "b"}},
        {"\"a b\"c d", {"a bc", "d"}},
        {"unclosed \"quote here", {"unclosed", "quote here"}},
    };
    // The case text is streamed into the failure message.
    for (const auto &c : cases)
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.text)), c.expected) << c.text;
}
