// The parser and the router on the real configuration store: the automatic
// bed layout rewrites the INI file and restarts through the supervisor.

#include "ConfigTestSupport.h"
#include "ParserFakes.h"

#include "config/IniFile.h"
#include "config/SystemServices.h"
#include "config/dialogs/DialogValues.h"
#include "station/adapters/uParserConfiguration.h"

#include <gtest/gtest.h>

using namespace parser_test;

namespace {

// Each step builds on the one before: the configuration, then the services built from it, then the
// parser settings over both, then the parser. The members are declared in that order, so the
// parser is destroyed first.
class ParserOnConfiguration : public halvora::test::ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        // BedList is reached through the class rather than an instance, so it is cleared before
        // and after each test to keep beds from one test out of the next.
        TStompParser::BedList().Clear();
        // The grid places Old1, Old2 and Old3, plus Far in the corner [13,9], and camera key URL1
        // is set on [1,1].
        WriteIni("[CORVANE]\nIP=10.1.1.1\nPIN=101\nTIN_LETTO_SERVER=10.1.1.1\n"
                 "[STOMP]\nBED_QUEUE=/topic/bed\n"
                 "[1,1]\nBED=Old1\nURL1=http://cam/1\n[1,2]\nBED=Old2\n[13,9]\nBED=Far\n[2,1]\nBED=Old3\n");
        Conf = Make();
        Services = TSystemServices::Build(*Conf);
        Settings = std::make_unique<TConfigurationParserSettings>(*Conf, *Services.Restart);
        Parser = std::make_unique<TStompParser>(TStompParserTargets{*Settings, Pictures, Bus, Log});
    }
    void TearDown() override { TStompParser::BedList().Clear(); }

    // The dialog's save turns the automatic bed lists on, for this run.
    void SaveAsTheDialog() { CopyIntoConfiguration(ValuesFromConfiguration(*Conf), *Conf); }

    void ReceiveBeds(int aCount)
    {
        // The f header carries the bed count in its fifth field, followed by one "bedN" header per
        // bed. For example, aCount 2 gives f "5||||2|", bed0 "0|N0|" and bed1 "1|N1|".
        std::vector<std::pair<QString, QString>> headers{{"f", QStringLiteral("5||||%1|").arg(aCount)}};
        for (int i = 0; i < aCount; ++i)
            headers.emplace_back(QStringLiteral("bed%1").arg(i), QStringLiteral("%1|N%1|").arg(i));
        // The router from the fake main window is kept alive for the whole parse.
        const std::unique_ptr<TTileRouter> router = MainWindow.Router(Bus, *Settings, Log);
        Parser->ParseMessageWithEvent(Frame(headers, "/topic/bed"), "/topic/bed");
    }

    std::unique_ptr<TConfiguration> Conf;
    TSystemServices Services;
    std::unique_ptr<TConfigurationParserSettings> Settings;
    FakeMainWindow MainWindow;
    FakePictures Pictures;
    TMessageManager Bus;
    RecordingLog Log;
    std::unique_ptr<TStompParser> Parser;
};

TEST_F(ParserOnConfiguration, SettingsComeFromTheConfiguration)
{
    EXPECT_EQ(Settings->PIN(), "101");
    EXPECT_EQ(Settings->BedQueue(), "/topic/bed");
    EXPECT_EQ(Settings->TinToLettoServer(), "10.1.1.1");
    // The corner bed Far at [13,9] is not among the listed position beds.
    EXPECT_EQ(Settings->PositionBeds(), (QStringList{"Old1", "Old2", "Old3"}));
    EXPECT_FALSE(Settings->AutoBedList()) << "off after every load";
}

TEST_F(ParserOnConfiguration, AutoLayoutRewritesIniAndRestarts)
{
    // The rule is written, the file reloaded, and then the dialog's save turns on the automatic
    // bed lists, which a load leaves off. Six beds fall in the 5-8 rule, which gives FORMAT_LAYOUT
    // 2 and two rows of four: N0 to N3, then N4, N5 and two empty cells.
    Conf->WriteValue("SETTING", "FORMAT_LAYOUT_AUTO", false, "1-4|1|2|2;5-8|2|4|2;");
    Conf->LoadFromFile(false);
    SaveAsTheDialog();
    ReceiveBeds(6);
    ASSERT_TRUE(Log.Errors.isEmpty()) << Log.Errors.join('\n').toStdString();

    const TIniFile ini(iniFile);
    const QStringList rows[] = {{"N0", "N1", "N2", "N3"}, {"N4", "N5", "", ""}};
    for (int row = 1; row <= 2; ++row)
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(ini.ReadString(QStringLiteral("%1,%2").arg(row).arg(column), "BED", "?"),
                      rows[row - 1][column - 1]);
    EXPECT_EQ(ini.ReadString("13,9", "BED", "?"), "") << "cleared";
    EXPECT_EQ(ini.ReadString("1,1", "URL1", "?"), "http://cam/1") << "camera keys stay";
    EXPECT_EQ(ini.ReadString("SETTING", "FORMAT_LAYOUT", "?"), "2");
    // After the rewrite the INI is closed, the supervisor is started once and the UI is terminated
    // once.
    EXPECT_EQ(Conf->IniFile(), nullptr) << "closed after the rewrite";
    ASSERT_EQ(starter->starts.size(), 1u);
    EXPECT_EQ(ui->terminations, 1);
}

TEST_F(ParserOnConfiguration, RejectedLayoutLeavesIniAlone)
{
    Conf->WriteValue("SETTING", "FORMAT_LAYOUT_AUTO", false, "1-4|1|2|2;5-8|2|4|2;");
    Conf->LoadFromFile(false);
    SaveAsTheDialog();
    const QByteArray before = Ini();
    // Eight beds fill the 2-by-4 grid of the 5-8 rule exactly, with no cell to spare. The layout
    // is refused and the reason goes to the panel status, while the INI keeps its bytes and
    // nothing restarts.
    ReceiveBeds(8);
    EXPECT_EQ(MainWindow.PanelStatus, QStringList{"Error bedlist layout:2 Beds layout: 8 < found: 8"});
    EXPECT_EQ(Ini(), before);
    EXPECT_TRUE(starter->starts.empty());
}

} // namespace
