// The automatic bed layout on the real configuration and its INI file: the
// grid of the fitting rule replaces the bed positions, and the station
// restarts through the supervisor.

#include "ConfigTestSupport.h"

#include "config/IniFile.h"
#include "config/SystemServices.h"
#include "config/uConfiguration.h"
#include "protocol/parser/ParserFields.h"
#include "station/adapters/AutoBedLayout.h"

#include <gtest/gtest.h>

namespace {

class AutoBedLayout : public halvora::test::ConfigFixture {
protected:
    // A station whose grid shows Old1..Old3 (and one far corner), with aRules
    // as its FORMAT_LAYOUT_AUTO.
    void Load(const QString &aRules)
    {
        WriteIni("[SETTING]\nFORMAT_LAYOUT_AUTO=" + aRules.toUtf8() +
                 "\n[1,1]\nBED=Old1\nURL1=http://cam/1\n[1,2]\nBED=Old2\n[13,9]\nBED=Far\n[2,1]\nBED=Old3\n");
        Conf = Make();
        Conf->LoadFromFile(false);
        Services = TSystemServices::Build(*Conf);
    }
    void Run(const QStringList &aBeds)
    {
        RunAutoBedLayout({*Conf, *Services.Restart, [this](const QString &aText) { Status << aText; }}, aBeds);
    }
    static QStringList Beds(int aCount)
    {
        QStringList beds;
        for (int i = 0; i < aCount; ++i)
            beds << QStringLiteral("N%1").arg(i);
        return beds;
    }

    std::unique_ptr<TConfiguration> Conf;
    TSystemServices Services;
    QStringList Status;
};

TEST_F(AutoBedLayout, TheFittingRuleRewritesThePositionsAndRestarts)
{
    Load("1-4|1|2|2;5-8|2|4|2;");
    Run(Beds(6));

    const TIniFile ini(iniFile);
    const QStringList rows[] = {{"N0", "N1", "N2", "N3"}, {"N4", "N5", "", ""}};
    for (int row = 1; row <= 13; ++row)
        for (int column = 1; column <= 9; ++column) {
            const QString section = QStringLiteral("%1,%2").arg(row).arg(column);
            const QString want = row <= 2 && column <= 4 ? rows[row - 1][column - 1] : QString();
            EXPECT_EQ(ini.ReadString(section, "BED", "?"), want) << section.toStdString();
        }
    EXPECT_EQ(ini.ReadString("1,1", "URL1", "?"), "http://cam/1") << "camera keys stay";
    EXPECT_EQ(ini.ReadString("SETTING", "FORMAT_LAYOUT", "?"), "2");
    EXPECT_EQ(Conf->IniFile(), nullptr) << "closed after the rewrite";
    ASSERT_EQ(starter->starts.size(), 1u);
    EXPECT_EQ(ui->terminations, 1);
    EXPECT_TRUE(Status.isEmpty());
}

// Nothing written and no restart unless a rule fits with room to spare; a
// grid too small is said in the title strip.
TEST_F(AutoBedLayout, NoFittingRuleLeavesTheFileAndTheStationAlone)
{
    struct Case {
        const char *Rules;
        int Beds;
        QStringList Status;
    };
    const Case cases[] = {
        {"1-4|1|2|2;5-8|2|4|2;", 8, {"Error bedlist layout:2 Beds layout: 8 < found: 8"}},
        {"5-9|1|3|3;", 2, {}}, // no rule for 2 beds
        {"1-9|1|3|3", 2, {}},  // a rule not ended by ";"
        {";", 2, {}},          // one character: no rules
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Rules);
        Status.clear();
        Load(QString::fromLatin1(c.Rules));
        const QByteArray before = Ini();
        Run(Beds(c.Beds));
        EXPECT_EQ(Status, c.Status);
        EXPECT_EQ(Ini(), before);
        EXPECT_TRUE(starter->starts.empty());
    }
}

TEST_F(AutoBedLayout, TheSecondRuleMayBeTheOneThatFits)
{
    Load("5-9|1|3|3;1-2|7|2|2;");
    Run(Beds(2));
    EXPECT_EQ(TIniFile(iniFile).ReadString("SETTING", "FORMAT_LAYOUT", "?"), "7");
    EXPECT_EQ(starter->starts.size(), 1u);
}

// A damaged rule is an error of the bed list that asked for it: the file is
// neither written nor left open, and the station does not restart.
TEST_F(AutoBedLayout, AMalformedRuleThrowsBeforeAnythingIsWritten)
{
    Load("1-x|1|3|3;");
    const QByteArray before = Ini();
    EXPECT_THROW(Run(Beds(1)), EParserError);
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(Conf->IniFile(), nullptr);
    EXPECT_TRUE(starter->starts.empty());
}

} // namespace
