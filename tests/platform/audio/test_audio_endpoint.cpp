// The libpulse endpoint against the private PulseAudio server's null sink.
#include "platform/audio/AudioEndpoint.h"
#include "platform/audio/PulseTestEnv.h"

#include <gtest/gtest.h>

// Mute and volume changes are read back from the private server's null sink, one after the other.
TEST(PulseAudioEndpoint, SetsAndReadsBackVolumeAndMuteOfTheDefaultSink)
{
    // Must come first, because it sets the environment printed by the audio script before any
    // endpoint is opened.
    HALVORA_REQUIRE_SOUND_SERVER();
    auto endpoint = OpenDefaultAudioEndpoint();
    ASSERT_NE(endpoint, nullptr);

    ASSERT_TRUE(endpoint->SetMute(true));
    EXPECT_EQ(endpoint->Mute(), true);
    ASSERT_TRUE(endpoint->SetMute(false));
    EXPECT_EQ(endpoint->Mute(), false);

    // Each scalar level must survive the round trip through the server within 0.001.
    for (float level : {0.5f, 1.0f, 0.25f}) {
        ASSERT_TRUE(endpoint->SetMasterVolumeScalar(level));
        const auto read = endpoint->MasterVolumeScalar();
        ASSERT_TRUE(read.has_value());
        EXPECT_NEAR(*read, level, 0.001f);
    }
}

// An unreachable server address makes OpenDefaultAudioEndpoint return null. The previous
// PULSE_SERVER is then restored, or removed if it was empty.
TEST(PulseAudioEndpoint, NoServerGivesNoEndpoint)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/halvora-no-server");
    EXPECT_EQ(OpenDefaultAudioEndpoint(), nullptr);
    if (saved.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

// A running server always gives Run. Without one, CI set to true in any case or to 1 gives Fail,
// and anything else gives Skip.
TEST(SoundServerOutcome, AMissingServerSkipsOnlyOutsideCi)
{
    using halvora::test::SoundServerOutcome;
    using Outcome = halvora::test::TSoundServerOutcome;
    const struct {
        bool serverRuns;
        const char *ci;
        Outcome outcome;
    } cases[] = {
        {true, "true", Outcome::Run},
        {true, "", Outcome::Run},
        {false, "", Outcome::Skip},
        {false, "false", Outcome::Skip},
        {false, "true", Outcome::Fail},
        {false, "TRUE", Outcome::Fail},
        {false, "1", Outcome::Fail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.serverRuns ? "server " : "no server ") + c.ci);
        EXPECT_EQ(SoundServerOutcome(c.serverRuns, c.ci), c.outcome);
    }
}
