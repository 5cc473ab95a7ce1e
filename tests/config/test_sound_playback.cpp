// The shipped sounds, played for real into the private PulseAudio null sink.
#include "ConfigTestSupport.h"

#include "config/QtSoundPlayer.h"
#include "config/SystemServices.h"
#include "platform/audio/PulseTestEnv.h"
#include "platform/audio/SoundServerProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool WaitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// Reads the format of a canonical PCM WAV header.
struct WavFacts {
    int channels = 0, rate = 0, bits = 0;
    qint64 dataBytes = 0;
    int firstSample = 1, lastSample = 1;
};

WavFacts ReadWav(const QString &name)
{
    QFile f(name);
    WavFacts w;
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    auto u16 = [&](int at) { return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8; };
    auto u32 = [&](int at) { return qint64(u16(at)) | qint64(u16(at + 2)) << 16; };
    if (b.size() < 46 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE" || b.mid(36, 4) != "data")
        return w;
    w.channels = u16(22);
    w.rate = int(u32(24));
    w.bits = u16(34);
    w.dataBytes = u32(40);
    w.firstSample = qint16(u16(44));
    w.lastSample = qint16(u16(int(b.size()) - 2));
    return w;
}

} // namespace

TEST(ShippedSounds, ArePcmWavFilesThatLoopWithoutAClick)
{
    for (const char *name : {"alarm.wav", "help.wav", "code_blue.wav", "disconnection.wav"}) {
        SCOPED_TRACE(name);
        const WavFacts w = ReadWav(QStringLiteral(HALVORA_RESOURCES "/sounds/") + name);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_GE(w.rate, 8000);
        EXPECT_GT(w.dataBytes, w.rate); // at least half a second
        EXPECT_EQ(w.firstSample, 0);
        EXPECT_EQ(w.lastSample, 0);
    }
}

TEST(QtSoundPlayer, PlaysTheAlarmLoopingIntoTheNullSinkUntilStopped)
{
    HALVORA_REQUIRE_SOUND_SERVER();
    TQtSoundPlayer player;
    EXPECT_FALSE(player.PlayLooping(QStringLiteral(HALVORA_RESOURCES "/sounds/make_sounds.py")));
    ASSERT_TRUE(player.PlayLooping(QStringLiteral(HALVORA_RESOURCES "/sounds/alarm.wav")));
    EXPECT_TRUE(WaitFor([&] { return player.IsPlaying(); }, 5000));
    // The sound server sees a stream from this process while it plays.
    EXPECT_TRUE(WaitFor([] { return !halvora::test::OurStreams().isEmpty(); }, 5000));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(WaitFor([] { return halvora::test::OurStreams().isEmpty(); }, 5000));
}

// The station's one sound service on the real sound server: a Code Blue
// replaces the alarm tone (a new stream, and the code blue pattern on it);
// an alarm or a Help-Me call asked for meanwhile leaves it playing.
class SoundServiceOnTheServer : public halvora::test::ConfigFixture {};

TEST_F(SoundServiceOnTheServer, CodeBlueReplacesTheAlarmToneAndLowerSoundsWait)
{
    using namespace halvora::test;
    HALVORA_REQUIRE_SOUND_SERVER();
    QDir().mkpath(exeDir + "sounds");
    for (const char *name : {"alarm.wav", "help.wav", "code_blue.wav", "disconnection.wav"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(HALVORA_RESOURCES "/sounds/") + name, exeDir + "sounds/" + name));
    WriteIni("[LAYOUT_1]\nSOUND_ACTIVE=1\n");
    TConfigurationEnvironment environment = Environment();
    environment.player = std::make_unique<TQtSoundPlayer>();
    TConfiguration conf(std::move(environment));
    const TSystemServices services = TSystemServices::Build(conf);
    services.Sound->PlaySound(QString(), TSoundEvent::Alarm);
    const int alarm = WaitForOurOneStream(5000);
    ASSERT_GE(alarm, 0);
    EXPECT_EQ(ToneOfStream(alarm), "alarm");

    services.Sound->PlaySound(QString(), TSoundEvent::BlueCode);
    const int blue = WaitForOurOneStream(5000, alarm);
    ASSERT_GE(blue, 0) << "a stream of its own, the alarm tone's gone";
    EXPECT_EQ(ToneOfStream(blue), "code_blue");

    services.Sound->PlaySound(QString(), TSoundEvent::Alarm);
    services.Sound->PlaySound(QString(), TSoundEvent::Help);
    RunEventsFor(300);
    EXPECT_EQ(OurStreams(), QList<int>{blue}) << "the code blue goes on alone";

    services.Sound->StopSound();
    EXPECT_TRUE(WaitFor([] { return OurStreams().isEmpty(); }, 5000));
}

// A sound is told started only once the sound server plays it, and with the
// file that plays: never for a file the server cannot decode, nor for a sound
// the playing one outranks, nor for one stopped first.
TEST_F(SoundServiceOnTheServer, OnlyASoundTheServerPlaysIsToldStarted)
{
    using namespace halvora::test;
    HALVORA_REQUIRE_SOUND_SERVER();
    QDir().mkpath(exeDir + "sounds");
    for (const char *name : {"alarm.wav", "help.wav", "code_blue.wav", "disconnection.wav"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(HALVORA_RESOURCES "/sounds/") + name, exeDir + "sounds/" + name));
    // A WAV header with nothing in it: taken at once, refused by the decoder later.
    WriteText(exeDir + "undecodable.wav", QByteArray("RIFF\x04\x00\x00\x00WAVE", 12));
    WriteIni("[LAYOUT_1]\nSOUND_ACTIVE=1\n");
    TConfigurationEnvironment environment = Environment();
    environment.player = std::make_unique<TQtSoundPlayer>();
    TConfiguration conf(std::move(environment));
    const TSystemServices services = TSystemServices::Build(conf);
    QStringList failed;
    services.Sound->OnSoundFailed([&](const QString &aFile, const QString &) { failed << aFile; });

    struct Case {
        const char *name;
        std::function<void(const TSoundStarted &)> play;
        QString started; // the file told, empty: none
    };
    const Case cases[] = {
        {"the built-in tone",
         [&](const TSoundStarted &s) { services.Sound->PlaySound(QString(), TSoundEvent::Alarm, s); },
         exeDir + "sounds/alarm.wav"},
        {"a file the server cannot decode",
         [&](const TSoundStarted &s) { services.Sound->PlaySound("undecodable.wav", TSoundEvent::Alarm, s); },
         {}},
        {"an alarm under a playing Code Blue",
         [&](const TSoundStarted &s) {
             services.Sound->PlaySound(QString(), TSoundEvent::BlueCode);
             services.Sound->PlaySound(QString(), TSoundEvent::Alarm, s);
         },
         {}},
        {"a sound stopped before it plays",
         [&](const TSoundStarted &s) {
             services.Sound->PlaySound(QString(), TSoundEvent::Help, s);
             services.Sound->StopSound();
         },
         {}},
    };
    for (const Case &c : cases) {
        QStringList told;
        c.play([&](const QString &aFile) { told << aFile; });
        RunEventsFor(1500);
        EXPECT_EQ(told, c.started.isEmpty() ? QStringList() : QStringList{c.started}) << c.name;
        services.Sound->StopSound();
        ASSERT_TRUE(WaitFor([] { return OurStreams().isEmpty(); }, 5000)) << c.name;
    }
    EXPECT_EQ(failed, QStringList{exeDir + "undecodable.wav"}) << "the decoder's refusal is reported as before";
}
