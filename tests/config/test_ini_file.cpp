// The INI layer: lookups without regard to case, defaults, the read limit,
// writes that keep the rest of the file, and refused writes.
#include "config/IniFile.h"
#include "ConfigTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using halvora::test::ReadText;
using halvora::test::WriteText;

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString name = tmp.path() + QStringLiteral("/test.ini");
};

TEST_F(IniFileTest, ReadsWithoutRegardToCaseAndGivesDefaultsForWhatIsMissing)
{
    WriteText(name, "; comment\n[Setting]\n  Debug = 3 \nEMPTY=\n[other]\nDEBUG=9\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("SETTING", "debug", "0"), "3");
    EXPECT_EQ(ini.ReadString("setting", "EMPTY", "x"), "");
    EXPECT_EQ(ini.ReadString("SETTING", "MISSING", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("NOSECTION", "DEBUG", "dflt"), "dflt");
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_EQ(ini.ReadSection("setting"), QStringList({"Debug", "EMPTY"}));
}

TEST_F(IniFileTest, ReadValuesAreCutAt2047Characters)
{
    WriteText(name, "[S]\nK=" + QByteArray(5000, 'a') + "\n");
    EXPECT_EQ(TIniFile(name).ReadString("S", "K", "").size(), 2047);
}

TEST_F(IniFileTest, WritesReachTheFileAtOnceAndKeepEverythingElse)
{
    WriteText(name, "; head\r\n[A]\r\nx=1\r\n; about B\r\n[B]\r\ny=2\r\n");
    TIniFile ini(name);
    ini.WriteString("a", "X", "10");      // existing key, other case
    ini.WriteString("A", "z", "new");     // new key in an existing section
    ini.WriteString("C", "w", "é ünï");   // new section, UTF-8
    EXPECT_EQ(ReadText(name),
              QByteArray("; head\r\n[A]\r\nX=10\r\nz=new\r\n; about B\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=é ünï\r\n"));
    EXPECT_EQ(TIniFile(name).ReadString("c", "W", ""), QString::fromUtf8("é ünï"));
}

TEST_F(IniFileTest, AValueCannotPlantKeysWithLineBreaks)
{
    TIniFile ini(name);
    ini.WriteString("CORVANE", "PIN", "12\n[SETTING]\nPSW=x");
    const TIniFile again(name);
    EXPECT_FALSE(again.SectionExists("SETTING"));
    EXPECT_EQ(again.ReadString("CORVANE", "PIN", ""), "12 [SETTING] PSW=x");
}

TEST_F(IniFileTest, ARefusedWriteRaisesAndLeavesTheFileAsItWas)
{
    // A folder where the file should be: refused whatever the user's rights.
    QDir().mkpath(name);
    TIniFile ini(name);
    try {
        ini.WriteString("S", "K", "v");
        FAIL() << "no exception";
    } catch (const EIniWrite &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to write to " + name);
    }
    EXPECT_FALSE(ini.ValueExists("S", "K"));
}

TEST_F(IniFileTest, AByteOrderMarkIsNotPartOfTheFirstSection)
{
    WriteText(name, "\xEF\xBB\xBF[SETTING]\nDEBUG=2\n");
    EXPECT_EQ(TIniFile(name).ReadString("SETTING", "DEBUG", "0"), "2");
}

TEST_F(IniFileTest, MangledContentReadsWithoutFailing)
{
    WriteText(name, QByteArray("\xff\xfe") + QByteArray(1, '\0')
                        + "garbage\n=novalue\n[unclosed\nkey=before any section\n[S]\nK=1\n[S]\nK=2\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    EXPECT_EQ(ini.ReadString("", "key", "d"), "d");
}
