// The parser's settings read from the real configuration store.

#include "ConfigTestSupport.h"
#include "ParserFakes.h"

#include "config/uConfiguration.h"
#include "station/adapters/uParserConfiguration.h"

#include <gtest/gtest.h>

using namespace parser_test;

namespace {

class ParserOnConfiguration : public halvora::test::ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        TStompParser::BedList().Clear();
        WriteIni("[CORVANE]\nIP=10.1.1.1\nPIN=101\nTIN_LETTO_SERVER=10.1.1.1\n"
                 "[STOMP]\nBED_QUEUE=/topic/bed\n"
                 "[1,1]\nBED=Old1\nURL1=http://cam/1\n[1,2]\nBED=Old2\n[13,9]\nBED=Far\n[2,1]\nBED=Old3\n");
        Conf = Make();
        Settings = std::make_unique<TConfigurationParserSettings>(*Conf);
    }
    void TearDown() override { TStompParser::BedList().Clear(); }

    std::unique_ptr<TConfiguration> Conf;
    std::unique_ptr<TConfigurationParserSettings> Settings;
};

TEST_F(ParserOnConfiguration, SettingsComeFromTheConfiguration)
{
    EXPECT_EQ(Settings->PIN(), "101");
    EXPECT_EQ(Settings->BedQueue(), "/topic/bed");
    EXPECT_EQ(Settings->TinToLettoServer(), "10.1.1.1");
    EXPECT_EQ(Settings->PositionBeds(), (QStringList{"Old1", "Old2", "Old3"}));
    EXPECT_FALSE(Settings->AutoBedList()) << "off after every load";
}

} // namespace
