// The shipped sounds, played for real into the private PulseAudio null sink.
#include "config/QtSoundPlayer.h"
#include "platform/audio/PulseTestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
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
struct WavFacts
{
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

// Whether the sound server has a stream of this process.
bool OurStreamPlays()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return false;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    return QString::fromUtf8(pactl.readAllStandardOutput())
        .contains(QStringLiteral("application.process.id = \"%1\"").arg(pid));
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
    EXPECT_TRUE(WaitFor([] { return OurStreamPlays(); }, 5000));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(WaitFor([] { return !OurStreamPlays(); }, 5000));
}
