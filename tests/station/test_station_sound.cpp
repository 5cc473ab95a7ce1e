// What a whole station plays on the real sound server, with real tiles and
// popups against the ward simulator on the real broker: one bed's alarm taken
// in charge leaves another bed's sounding; a dismissed help call stays on its
// tile without a sound while a new call sounds; a station without its
// supervisor still sounds its alarms; the program itself sounds an alarm
// through the services its start builds; the sound-off hours silence the
// station without changing its saved setting.
#include "station/StationProbes.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "bedview/tile/frmBed.h"
#include "config/IniFile.h"
#include "config/uConfiguration.h"
#include "platform/audio/PulseTestEnv.h"
#include "station/views/HeaderIcons.h"
#include "station/views/HelpMePopups.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace station_harness;
using namespace station_probes;
using station_test::WaitFor;

namespace {

// Station 7001 with the shipped row buttons.
TStationOptions Options()
{
    TStationOptions options = OnTestBroker(QStringLiteral("7001"));
    options.RowButtons = true;
    return options;
}

void Pause(int aMs)
{
    WaitFor([] { return false; }, aMs);
}

} // namespace

// The station has one sound: the tile whose alarm is taken stops it, and
// every other tile with an open alarm must ask for it again. The alarms come
// after the start-up's lists, whose answers draw every header again.
TEST(StationSound, TakingOneBedsAlarmInChargeLeavesTheOtherBedSounding)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    TStationWithWard ward(Options(),
                          QStringLiteral("9 alarm bed=BED01 kind=spo2_low id=TWO1 pins=7001\n"
                                         "9 alarm bed=BED02 kind=hr_high id=TWO2 pins=7001\n"));
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    ASSERT_TRUE(WaitFor([&] { return FirstRow(form, "BED01") && FirstRow(form, "BED02"); }, 20000))
        << ward.Log().toStdString();
    ASSERT_FALSE(LinesWith(ward.Log(), "RX pager list").isEmpty()) << ward.Log().toStdString();
    ASSERT_TRUE(WaitFor(OurStreamPlays, 6000));

    for (const char *bed : {"BED01", "BED02"}) {
        ASSERT_TRUE(ClickRowButton(form, bed, "takecharge:")) << bed;
        ASSERT_TRUE(WaitFor([&] { return FirstRow(form, bed)->TakeCharge(); }, 15000)) << ward.Log().toStdString();
        Pause(1500); // long past the stop of the one sound
        EXPECT_EQ(WaitFor(OurStreamPlays, 2000), QString(bed) == "BED01")
            << "after " << bed << ": heard while an alarm is open, and only then";
    }
}

// "Dismiss" silences the call for good: neither the other tiles asking again
// after the stop nor a header drawn again (a refreshed bed list) bring its
// sound back, while it stays on its tile. A new call sounds.
TEST(StationSound, DismissedHelpCallStaysOnItsTileSilentAndANewCallSounds)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    TStationWithWard ward(Options(),
                          QStringLiteral("1 helpme bed=BED02 pin=9002 user=\"Station 9002\"\n"
                                         "14 codeblue bed=BED03 pin=9002 user=\"Station 9002\"\n"));
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 15000)) << ward.Log().toStdString();
    ASSERT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the help call sounds";

    QTest::mouseClick(form.HelpPopups().HelpMePopups().front()->DismissButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([] { return !OurStreamPlays(); }, 3000)) << "dismiss stops the sound";
    const qsizetype bedLists = LinesWith(ward.Log(), "RX bed list").size();
    QTest::mouseClick(form.HeaderIcons().imgRefresh, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return LinesWith(ward.Log(), "RX bed list").size() > bedLists; }, 5000));
    Pause(1500);
    EXPECT_FALSE(OurStreamPlays()) << "the refreshed headers ask for no sound for the dismissed call";
    const TStompNotificationAlarmMessage *call = FirstRow(form, "BED02");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->ImageAlarm(), "HELP");
    EXPECT_FALSE(call->TakeCharge()) << "the call stays open on its tile";
    EXPECT_EQ(TileOf(form, "BED02")->State().HelpKind(), TBedTileState::hkHelpMe);

    ASSERT_TRUE(WaitFor([&] { return !form.HelpPopups().HelpMePopups().empty(); }, 20000)) << ward.Log().toStdString();
    EXPECT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the new call sounds";
}

// Without the supervisor the station says so and goes on: its alarms sound.
TEST(StationSound, MissingSupervisorIsReportedAndAlarmsStillSound)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    TStationWithWard ward(Options(), QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=NOSUP1 pins=7001\n"));
    const QString supervisor = ward.Folder.Path() + QString::fromLatin1(TConfiguration::SupervisorName);
    ASSERT_TRUE(QFile::remove(supervisor));
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    EXPECT_EQ(ward.Prompts.Messages, QStringList{supervisor + " not found"});
    ASSERT_TRUE(WaitFor([&] { return FirstRow(ward.Form(), "BED01") != nullptr; }, 15000)) << ward.Log().toStdString();
    EXPECT_TRUE(WaitFor(OurStreamPlays, 6000)) << "the alarm sounds";
}

// The window, tiles and services are wired by the program's start, not by a
// test's harness: the real program sounds an alarm addressed to it.
TEST(StationSound, TheProgramItselfSoundsAnAlarm)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    const TStationFolder folder(Options());
    ASSERT_TRUE(QFile::copy(QStringLiteral(HALVORA_BIN_DIR "/halvora"), folder.Executable()));
    const station_test::Scenario steps{QStringLiteral("3 alarm bed=BED01 kind=spo2_low id=PROG1 pins=7001\n")};
    TWardsim sim(folder.WardsimDestinations() + steps.Arguments() +
                 QStringList{"--keepalive-ms", "1000", "--scenario-after-stations", "1"});
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    QProcess station;
    station.setWorkingDirectory(folder.Path());
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.start(folder.Executable(), {});
    ASSERT_TRUE(station.waitForStarted(10000));
    EXPECT_TRUE(WaitFor([&] { return StreamPlaysOf(station.processId()); }, 30000)) << sim.Log().toStdString();
    station.kill();
    station.waitForFinished(10000);
}

// The sound-off hours silence the running station; they are not a setting
// the nurse changed. A save of the settings meanwhile (the configuration
// dialog, the station's own saves) keeps SOUND_ACTIVE as configured, or the
// station would stay silent for good once those hours were over.
TEST(StationSound, TheSoundOffHoursSilenceTheStationButNotItsSavedSetting)
{
    TStationWithWard ward(Options(), QString());
    QStringList everyHour;
    for (int hour = 0; hour < 24; ++hour)
        everyHour << QString::number(hour);
    ASSERT_TRUE(ward.Show({}, [&](TConfiguration &aConf) {
        aConf.WriteValue("LAYOUT", "SOUND_PERIODOFF", false, everyHour.join(u','));
        aConf.LoadFromFile(false);
    })) << ward.Log().toStdString();
    ASSERT_TRUE(ward.Sound().SoundActive());
    ASSERT_TRUE(WaitFor([&] { return !ward.Sound().SoundActive(); }, 15000)) << "the sound-off hours never began";

    TConfiguration &conf = GetConfiguration();
    EXPECT_TRUE(conf.Layout().fSoundActive);
    conf.SaveToFile();
    const TIniFile saved(ward.Folder.Path() + QLatin1String(TConfiguration::IniName));
    EXPECT_EQ(saved.ReadString(QStringLiteral("LAYOUT_1"), QStringLiteral("SOUND_ACTIVE"), {}), QStringLiteral("1"));
}
