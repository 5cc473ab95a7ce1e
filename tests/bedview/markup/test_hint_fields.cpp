// The tile's hint record: whatever the values hold, the fields read back are
// the fields written.
#include "bedview/markup/HintFields.h"

#include <gtest/gtest.h>

TEST(HintFields, ValuesNeverShiftTheFields)
{
    // Each field in a record ends with '|'. A '|' or '\' inside a field is written with a
    // backslash before it, so "a\" becomes "a\\|". Splitting undoes this, whatever the fields
    // hold.
    const struct {
        const char *name;
        QStringList fields;
        const char *record;
    } cases[] = {
        {"plain", {"HIGH", "Occupied", "Rossi Anna", "clRed", "clWhite"}, "HIGH|Occupied|Rossi Anna|clRed|clWhite|"},
        {"empty fields", {"HELP", "", "Rossi", "", ""}, "HELP||Rossi|||"},
        {"bars in a name",
         {"HIGH", "", "Doe|clBlack|clWhite", "clRed", "clYellow"},
         "HIGH||Doe\\|clBlack\\|clWhite|clRed|clYellow|"},
        {"backslashes", {"a\\", "\\|", "\\\\", "", "x"}, "a\\\\|\\\\\\||\\\\\\\\||x|"},
        {"only separators", {"|", "||", "", "", "|"}, "\\||\\|\\||||\\||"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JoinHintFields(c.fields), QString::fromUtf8(c.record));
        EXPECT_EQ(SplitHintFields(JoinHintFields(c.fields)), c.fields);
    }
}

TEST(HintFields, ARecordWithoutItsLastBarStillGivesItsFields)
{
    // A record without its final bar still splits. A lone trailing backslash is kept as it stands,
    // and an empty record gives no fields.
    EXPECT_EQ(SplitHintFields("HIGH|Occ|Rossi"), QStringList({"HIGH", "Occ", "Rossi"}));
    EXPECT_EQ(SplitHintFields("B1"), QStringList{"B1"}); // a tile's hint before its first header
    EXPECT_EQ(SplitHintFields("dangling\\"), QStringList{"dangling\\"});
    EXPECT_TRUE(SplitHintFields("").isEmpty());
}
