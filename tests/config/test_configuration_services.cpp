// Sound, volume, supervisor command lines and the fatal-error log.
#include "ConfigTestSupport.h"
#include "config/SystemServices.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace halvora::test;

namespace {
const QByteArray Psw = "F56408C6D0E2EBB7ED0DEF66AA2DD6CB";
const QByteArray Configured =
    "[SETTING]\nPSW=" + Psw + "\nPSWNURSE=" + Psw + "\n[CORVANE]\nIP=127.0.0.1\nDEPARTMENT=ICU\nPIN=77\n";
} // namespace

class ServicesTest : public ConfigFixture {
protected:
    // exeDir is joined without a separator, so it is expected to end with one; the result is the
    // absolute path a test passes to PlaySound or expects the fake player to have received.
    QString sound(const char *name) const { return exeDir + name; }

    // Creates the two custom sounds and the four files under sounds/ that the events' built-in
    // tones come from, then writes an INI whose [LAYOUT_1] turns sound on, points SOUND_ALARM at
    // a.wav and SOUND_HELP at a file that does not exist, and builds the configuration from it.
    std::unique_ptr<TConfiguration> MakeWithSound(const QByteArray &layout, QStringList arguments = {})
    {
        for (const char *name : {"a.wav",
                                 "b.wav",
                                 "sounds/alarm.wav",
                                 "sounds/help.wav",
                                 "sounds/code_blue.wav",
                                 "sounds/disconnection.wav"})
            WriteText(exeDir + name, "RIFF");
        // The first of two equal keys counts, so `layout` overrides these.
        WriteIni(Configured + "[LAYOUT_1]\n" + layout +
                 "SOUND_ACTIVE=1\nSOUND_ALARM=a.wav\nSOUND_HELP=gone/help.wav\n");
        // arguments is handed on to Make as the command line the configuration is built from.
        return Make(std::move(arguments));
    }
};

TEST_F(ServicesTest, ASoundPlaysUntilStoppedAndIsNotReplacedMeanwhile)
{
    auto conf = MakeWithSound("");
    const TSystemServices s = TSystemServices::Build(*conf);
    // Both requests carry the same event, so the second meets an equal-rank sound still playing
    // and is dropped rather than replacing it.
    s.Sound->PlaySound(sound("a.wav"), TSoundEvent::Alarm);
    s.Sound->PlaySound(sound("b.wav"), TSoundEvent::Alarm);
    EXPECT_EQ(player->played, QStringList{sound("a.wav")});
    EXPECT_TRUE(s.Sound->SoundON());
    // Stopping clears both the service's flag and the fake player, so the next request starts
    // whatever its rank.
    s.Sound->StopSound();
    EXPECT_FALSE(s.Sound->SoundON());
    EXPECT_FALSE(player->playing);
    s.Sound->PlaySound("b.wav", TSoundEvent::Alarm); // a relative name is taken from the program's folder
    EXPECT_EQ(player->played, QStringList({sound("a.wav"), sound("b.wav")}));
}

TEST_F(ServicesTest, ASoundThatOutranksThePlayingOneReplacesIt)
{
    using E = TSoundEvent;
    // Each case feeds its events in order and lists, by event, the built-in tones expected to have
    // started, also in order.
    const struct {
        const char *name;
        std::vector<E> asked; // in this order, with no stop between them
        QStringList played;   // built-in tones, by event
    } cases[] = {
        {"code blue over an alarm", {E::Alarm, E::BlueCode}, {"alarm", "code_blue"}},
        {"help over an alarm", {E::Alarm, E::Help}, {"alarm", "help"}},
        {"lost connection over an alarm", {E::Alarm, E::Disconnection}, {"alarm", "disconnection"}},
        {"code blue over help", {E::Help, E::BlueCode}, {"help", "code_blue"}},
        {"help over the lost connection", {E::Disconnection, E::Help}, {"disconnection", "help"}},
        {"climbing one by one",
         {E::Alarm, E::Disconnection, E::Help, E::BlueCode},
         {"alarm", "disconnection", "help", "code_blue"}},
        {"an alarm leaves code blue", {E::BlueCode, E::Alarm, E::Help, E::Disconnection}, {"code_blue"}},
        {"an alarm leaves the lost connection", {E::Disconnection, E::Alarm}, {"disconnection"}},
        {"equal leaves the first", {E::Help, E::Help, E::Alarm, E::Alarm}, {"help"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both custom keys are emptied so every event falls back to its tone in sounds/, which
        // makes the played paths predictable.
        auto conf = MakeWithSound("SOUND_ALARM=\nSOUND_HELP=\n");
        const TSystemServices s = TSystemServices::Build(*conf);
        // An empty name makes the service pick the event's built-in tone.
        for (const E event : c.asked)
            s.Sound->PlaySound(QString(), event);
        QStringList expected;
        for (const QString &name : c.played)
            expected << exeDir + "sounds" + QDir::separator() + name + ".wav";
        EXPECT_EQ(player->played, expected);
        // One sound starts and then one more per replacement, so stops equal played minus one; in
        // "climbing one by one" four sounds give three stops.
        EXPECT_EQ(player->stops, int(c.played.size()) - 1) << "each replaced sound was stopped first";
        EXPECT_TRUE(player->playing);
        s.Sound->StopSound();
        // Alarm is outranked by the other three events in these cases, yet after StopSound it must
        // still start.
        s.Sound->PlaySound(QString(), E::Alarm);
        EXPECT_EQ(player->played.last(), exeDir + "sounds" + QDir::separator() + "alarm.wav")
            << "after a stop the next sound starts, whatever its rank";
    }
}

TEST_F(ServicesTest, SoundOffMeansNothingStarts)
{
    // The layout's SOUND_ACTIVE=0 comes before the helper's SOUND_ACTIVE=1 and the first key wins,
    // so sound is off.
    auto conf = MakeWithSound("SOUND_ACTIVE=0\n");
    const TSystemServices s = TSystemServices::Build(*conf);
    s.Sound->PlaySound(sound("a.wav"), TSoundEvent::Alarm);
    EXPECT_TRUE(player->played.isEmpty());
    EXPECT_FALSE(s.Sound->SoundON());
}

TEST_F(ServicesTest, StopSoundSilencesASoundEvenAfterSoundWasSwitchedOff)
{
    auto conf = MakeWithSound("");
    const TSystemServices s = TSystemServices::Build(*conf);
    s.Sound->PlaySound(sound("a.wav"), TSoundEvent::Alarm);
    s.Sound->SetSoundActive(false); // the sound-off hours begin
    // StopSound reaches the player whatever the active flag now says.
    s.Sound->StopSound();
    EXPECT_FALSE(player->playing);
    EXPECT_TRUE(s.Sound->SoundON()); // the flag keeps its rule
}

TEST_F(ServicesTest, AMissingOrUnsetSoundFilePlaysTheBuiltInSoundOfItsEvent)
{
    const struct {
        const char *layout;
        TSoundEvent event;
        const char *builtIn;
    } cases[] = {
        {"", TSoundEvent::Help, "help.wav"}, // SOUND_HELP names a file that is not there
        {"SOUND_ALARM=nowhere.wav\n", TSoundEvent::Alarm, "alarm.wav"},
        // Every SOUND_* key empty: each event still has its own tone.
        {"SOUND_ALARM=\nSOUND_HELP=\n", TSoundEvent::Alarm, "alarm.wav"},
        {"SOUND_ALARM=\nSOUND_HELP=\n", TSoundEvent::Help, "help.wav"},
        {"SOUND_ALARM=\nSOUND_HELP=\n", TSoundEvent::BlueCode, "code_blue.wav"},
        {"SOUND_ALARM=\nSOUND_HELP=\n", TSoundEvent::Disconnection, "disconnection.wav"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + c.builtIn);
        auto conf = MakeWithSound(c.layout);
        const TSystemServices s = TSystemServices::Build(*conf);
        // Indexed by int(c.event), so this order must match the enum's: Alarm, Help, BlueCode,
        // Disconnection.
        const QString configured[] = {conf->Layout().fSoundAlarm,
                                      conf->Layout().fSoundHelp,
                                      conf->Layout().fSoundBlueCode,
                                      conf->Layout().fSoundDisconnection};
        // Passing the configured name, whether empty or pointing at a missing file, is what
        // triggers the fallback to the built-in tone.
        s.Sound->PlaySound(configured[int(c.event)], c.event);
        EXPECT_EQ(player->played, QStringList{exeDir + "sounds" + QDir::separator() + c.builtIn});
    }
}

TEST_F(ServicesTest, VolumeAndMuteFollowTheSettings)
{
    using Call = TFakeAudioEndpoint::Call;
    const struct {
        const char *layout;
        // VOLUME_SOUND of 0 or 256 leads to no endpoint call; 1 sets 0.5 and 2 or 3 set 1.0, each
        // followed by a Mute call with value 0, the pair made twice; REMOVE_MUTE=1 alone gives a
        // single Mute call.
        std::vector<std::pair<Call::Kind, float>> calls;
    } cases[] = {
        {"VOLUME_SOUND=0\n", {}},
        {"VOLUME_SOUND=256\n", {}},
        {"VOLUME_SOUND=1\n", {{Call::Volume, 0.5f}, {Call::Mute, 0}, {Call::Volume, 0.5f}, {Call::Mute, 0}}},
        {"VOLUME_SOUND=2\n", {{Call::Volume, 1.0f}, {Call::Mute, 0}, {Call::Volume, 1.0f}, {Call::Mute, 0}}},
        {"VOLUME_SOUND=3\n", {{Call::Volume, 1.0f}, {Call::Mute, 0}, {Call::Volume, 1.0f}, {Call::Mute, 0}}},
        {"REMOVE_MUTE=1\n", {{Call::Mute, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        auto conf = MakeWithSound(c.layout);
        const TSystemServices s = TSystemServices::Build(*conf);
        // With the fake endpoint present, SoundSetting reports true whatever the layout says.
        EXPECT_TRUE(conf->SoundSetting());
        s.Sound->PlaySound(sound("a.wav"), TSoundEvent::Alarm);
        // ASSERT ends the case before the loop could index audio->calls past its end.
        ASSERT_EQ(audio->calls.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(audio->calls[i].kind, c.calls[i].first);
            EXPECT_FLOAT_EQ(audio->calls[i].value, c.calls[i].second);
        }
    }
}

TEST_F(ServicesTest, WithoutAnAudioDeviceTheSoundStillPlays)
{
    // Cleared before MakeWithSound builds the configuration; SoundSetting then reports false while
    // playback still goes through.
    withAudio = false;
    auto conf = MakeWithSound("VOLUME_SOUND=2\nREMOVE_MUTE=1\n");
    const TSystemServices s = TSystemServices::Build(*conf);
    EXPECT_FALSE(conf->SoundSetting());
    s.Sound->PlaySound(sound("a.wav"), TSoundEvent::Alarm);
    EXPECT_EQ(player->played, QStringList{sound("a.wav")});
}

TEST_F(ServicesTest, SupervisorCommandLines)
{
    const QString sep = QDir::separator();
    const QString sup = exeDir + TConfiguration::SupervisorName;
    // Carries the program folder in quotes with a leading space; an exeDir of /opt/h/ would give
    // DIR="/opt/h/" preceded by a space.
    const QString dir = " DIR=\"" + exeDir + "\"";
    const struct {
        QStringList arguments;
        // The expected PARAM text with its leading space, or empty when there are no arguments.
        QString param;
    } cases[] = {
        {{}, ""},
        {{"dir=/d/Cfg"}, " PARAM=dir=/d/Cfg" + sep},
        {{"DIR=/d/my \"Cfg\""}, " PARAM=DIR=/d/my \"Cfg\"" + sep},
        {{"/d/Cfg/", "monitor=2"}, " PARAM=/d/Cfg/"},
        {{"/d/Cfg"}, " PARAM=/d/Cfg" + sep},
        // Only folders get the separator: a number or a name would be spoilt.
        {{"monitor=2"}, " PARAM=monitor=2"},
        {{"Layout=Ward 3", "dir=/d"}, " PARAM=Layout=Ward 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        WriteIni(Configured);
        auto conf = Make(c.arguments);
        const TSystemServices s = TSystemServices::Build(*conf);
        // The restart line has "restart " followed by dir's own leading space, so two spaces
        // separate them; the fatal line has one, and the stop line has no restart word.
        EXPECT_EQ(s.Restart->Command().RestartCommandLine(), sup + " halvora restart " + dir + c.param);
        EXPECT_EQ(s.Restart->Command().StopCommandLine(), sup + " halvora" + dir + c.param);
        EXPECT_EQ(s.Restart->Command().FatalCommandLine(), sup + " halvora restart" + dir + c.param);
        // The argument lists carry DIR without quotes and keep PARAM as one element even when it
        // holds spaces.
        QStringList restart{"halvora", "restart", "DIR=" + exeDir};
        if (!c.param.isEmpty())
            restart << c.param.mid(1);
        EXPECT_EQ(s.Restart->Command().Arguments(true), restart);
        // Arguments(false) is the same list without "restart".
        restart.removeAt(1);
        EXPECT_EQ(s.Restart->Command().Arguments(false), restart);
    }
}

TEST_F(ServicesTest, StopStartsTheSupervisorInKillOnlyModeAndReturns)
{
    WriteIni(Configured);
    // An argument holding a semicolon and spaces reaches the supervisor as one PARAM element,
    // changed only by the separator appended as to any folder.
    auto conf = Make({"/d/Cfg; rm -rf x"});
    const TSystemServices s = TSystemServices::Build(*conf);
    // true selects the kill-only mode, in which the supervisor is started without "restart".
    s.Restart->RestartHalvora("ShutDown", true);
    ASSERT_EQ(starter->starts.size(), 1u);
    EXPECT_EQ(starter->starts[0].program, exeDir + TConfiguration::SupervisorName);
    EXPECT_EQ(starter->starts[0].arguments,
              QStringList({"halvora", "DIR=" + exeDir, "PARAM=/d/Cfg; rm -rf x" + QString(QDir::separator())}));
    // Stopping leaves the station running and writes no fatal log.
    EXPECT_EQ(ui->terminations, 0);
    EXPECT_FALSE(QFileInfo::exists(s.Fatal->FatalErrorLogFileName()));
}

// The station is told before the supervisor starts, which ends it at once;
// a later request in the same run (the window's close after a save) starts
// none of its own.
TEST_F(ServicesTest, RestartLogsTheFatalLineStartsTheSupervisorOnceAndEnds)
{
    WriteIni(Configured);
    auto conf = Make();
    const TSystemServices s = TSystemServices::Build(*conf);
    QStringList told;
    s.Restart->OnSupervisorEnding([&](const QString &aReason, bool aRestart) {
        // Records how many starts had happened when the callback ran, so 0 shows the station is
        // told before the supervisor starts.
        told << QStringLiteral("%1 %2 after %3 starts").arg(aReason).arg(aRestart).arg(starter->starts.size());
    });
    s.Restart->RestartHalvora("Configuration", false);
    // After the first request, neither this restart nor the stop below calls the callback or
    // starts another supervisor.
    s.Restart->RestartHalvora("window closed", false);
    s.Restart->RestartHalvora("ShutDown", true);
    // The false passed as the second argument reaches the callback as a restart, printed as 1.
    EXPECT_EQ(told, QStringList{"Configuration 1 after 0 starts"});
    ASSERT_EQ(starter->starts.size(), 1u);
    EXPECT_EQ(starter->starts[0].arguments, s.Restart->Command().Arguments(true));
    EXPECT_EQ(ui->terminations, 1);
    const QString log = QString::fromUtf8(ReadText(s.Fatal->FatalErrorLogFileName()));
    // The single log line ends with ": AV:" followed by the restart command line.
    EXPECT_TRUE(log.endsWith(": AV:" + s.Restart->Command().RestartCommandLine() + "\n")) << log.toStdString();
    EXPECT_EQ(log.count(": AV:"), 1);
}

TEST_F(ServicesTest, FatalErrorsOfOneHourShareTheirLogFile)
{
    WriteIni(Configured);
    auto conf = Make();
    const TSystemServices s = TSystemServices::Build(*conf);
    const QString name = s.Fatal->FatalErrorLogFileName();
    // The log is named from the working directory, not exeDir, and from the current hour as
    // yyyyMMddHH.
    EXPECT_EQ(name,
              cwd + "log" + QDir::separator() + "WEBERROR_HLV_" + QDateTime::currentDateTime().toString("yyyyMMddHH") +
                  ".LOG");
    s.Fatal->FatalError("first");
    s.Fatal->FatalError("second");
    // Both writes must land in the same hour's file; if the clock crossed an hour, the lines are
    // split over two files and the check is skipped.
    if (s.Fatal->FatalErrorLogFileName() != name)
        GTEST_SKIP() << "the hour changed during the test";
    const QStringList lines = QString::fromUtf8(ReadText(name)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Each line is three two-digit groups separated by dots, then ": AV:" and the message.
    const QRegularExpression line("^\\d\\d\\.\\d\\d\\.\\d\\d: AV:(first|second)$");
    for (const QString &l : lines)
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
    // Unlike repeated RestartHalvora calls, each FatalError starts the supervisor and ends the
    // station.
    EXPECT_EQ(starter->starts.size(), 2u);
    EXPECT_EQ(ui->terminations, 2);
}

TEST_F(ServicesTest, AnUnwritableFatalLogStillRestarts)
{
    WriteIni(Configured);
    auto conf = Make();
    const TSystemServices s = TSystemServices::Build(*conf);
    // With a folder at the log's path the append cannot succeed, yet the restart must still
    // happen.
    QDir().mkpath(s.Fatal->FatalErrorLogFileName()); // a folder in the file's place
    s.Fatal->FatalError("boom");
    EXPECT_EQ(starter->starts.size(), 1u);
    EXPECT_EQ(ui->terminations, 1);
}
