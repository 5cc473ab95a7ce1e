// What a whole station plays on the real sound server, with real tiles and
// popups against the ward simulator on the real broker: one bed's alarm taken
// in charge leaves another bed's sounding; a dismissed help call stays on its
// tile without a sound while a new call sounds; a station without its
// supervisor still sounds its alarms.
#include "station/StationHarness.h"
#include "station/StationProbes.h"
#include "station/StationTestSupport.h"

#include "bedview/tile/frmBed.h"
#include "broker/BrokerAddress.h"
#include "config/uConfiguration.h"
#include "platform/audio/PulseTestEnv.h"
#include "station/views/HeaderIcons.h"
#include "station/views/HelpMePopups.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace station_harness;
using namespace station_probes;
using station_test::Scenario;
using station_test::WaitFor;

namespace {

TStationOptions Options()
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = QStringLiteral("7001");
    options.RowButtons = true;
    return options;
}

QStringList WardsimArguments(const TStationFolder &aFolder, const Scenario &aScenario)
{
    return aFolder.WardsimDestinations() + aScenario.Arguments()
           + QStringList{"--scenario-after-stations", "1", "--keepalive-ms", "1000"};
}

bool Registered(TMainForm &aForm)
{
    return WaitFor([&] { return aForm.Registered() && aForm.ListenersRunning(); }, 30000);
}

void Pause(int aMs)
{
    WaitFor([] { return false; }, aMs);
}

} // namespace

// The station has one sound: the tile whose alarm is taken stops it, and
// every other tile with an open alarm must ask for it again.
TEST(StationSound, TakingOneBedsAlarmInChargeLeavesTheOtherBedSounding)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    const TStationFolder folder(Options());
    const Scenario scenario(QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=TWO1 pins=7001\n"
                                           "1 alarm bed=BED02 kind=hr_high id=TWO2 pins=7001\n"));
    TWardsim sim(WardsimArguments(folder, scenario));
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(Registered(form)) << sim.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED01") && FirstRow(form, "BED02"); }, 15000))
        << sim.Log().toStdString();
    ASSERT_TRUE(WaitFor(OurStreamPlays, 6000));

    ASSERT_TRUE(ClickRowButton(form, "BED01", "takecharge:"));
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED01")->TakeCharge(); }, 15000)) << sim.Log().toStdString();
    Pause(1500); // long past the stop of the one sound
    EXPECT_TRUE(WaitFor(OurStreamPlays, 2000)) << "BED02's alarm is still open and heard";

    ASSERT_TRUE(ClickRowButton(form, "BED02", "takecharge:"));
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED02")->TakeCharge(); }, 15000)) << sim.Log().toStdString();
    EXPECT_TRUE(WaitFor([] { return !OurStreamPlays(); }, 6000)) << "nothing open is left";
}

// "Dismiss" silences the call for good: neither the other tiles asking again
// after the stop nor a header drawn again (a refreshed bed list) bring its
// sound back, while it stays on its tile. A new call sounds.
TEST(StationSound, DismissedHelpCallStaysOnItsTileSilentAndANewCallSounds)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    const TStationFolder folder(Options());
    const Scenario scenario(QStringLiteral("1 helpme bed=BED02 pin=9002 user=\"Station 9002\"\n"
                                           "14 codeblue bed=BED03 pin=9002 user=\"Station 9002\"\n"));
    TWardsim sim(WardsimArguments(folder, scenario));
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(Registered(form)) << sim.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 15000)) << sim.Log().toStdString();
    ASSERT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the help call sounds";

    QTest::mouseClick(form.HelpPopups().HelpMePopups().front()->DismissButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([] { return !OurStreamPlays(); }, 3000)) << "dismiss stops the sound";
    const qsizetype bedLists = LinesWith(sim.Log(), "RX bed list").size();
    QTest::mouseClick(form.HeaderIcons().imgRefresh, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return LinesWith(sim.Log(), "RX bed list").size() > bedLists; }, 5000));
    Pause(1500);
    EXPECT_FALSE(OurStreamPlays()) << "the refreshed headers ask for no sound for the dismissed call";
    const TStompNotificationAlarmMessage *call = FirstRow(form, "BED02");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->ImageAlarm(), "HELP");
    EXPECT_FALSE(call->TakeCharge()) << "the call stays open on its tile";
    EXPECT_EQ(TileOf(form, "BED02")->State().HelpKind(), TBedTileState::hkHelpMe);

    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 20000)) << sim.Log().toStdString();
    EXPECT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the new call sounds";
}

// Without the supervisor the station says so and goes on: its alarms sound.
TEST(StationSound, MissingSupervisorIsReportedAndAlarmsStillSound)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    const TStationFolder folder(Options());
    ASSERT_TRUE(QFile::remove(folder.Path() + QString::fromLatin1(TConfiguration::SupervisorName)));
    const Scenario scenario(QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=NOSUP1 pins=7001\n"));
    TWardsim sim(WardsimArguments(folder, scenario));
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    ASSERT_EQ(prompts.Messages.size(), 1) << prompts.Messages.join('|').toStdString();
    EXPECT_EQ(prompts.Messages[0], folder.Path() + QString::fromLatin1(TConfiguration::SupervisorName) + " not found");
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(Registered(form)) << sim.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED01") != nullptr; }, 15000)) << sim.Log().toStdString();
    EXPECT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the alarm sounds";
}
