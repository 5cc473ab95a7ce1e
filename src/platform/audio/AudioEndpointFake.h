/*
 * Keeps mute and volume in public fields that tests set and read, starting muted at 0.2. Every
 * setter call is logged in order; setters always succeed and getters always answer.
 */
#pragma once
// An output device held in memory, for tests of the callers of IAudioEndpoint.
#include "platform/audio/AudioEndpoint.h"

#include <vector>

class TFakeAudioEndpoint : public IAudioEndpoint {
public:
    struct Call {
        enum Kind { Mute, Volume } kind;
        float value;
    };

    bool muted = true;
    float volume = 0.2f;
    std::vector<Call> calls;

    bool SetMute(bool mute) override
    {
        // Mute calls record 1.0 for muted and 0.0 for unmuted in the shared value field.
        calls.push_back({Call::Mute, mute ? 1.0f : 0.0f});
        muted = mute;
        return true;
    }
    bool SetMasterVolumeScalar(float level) override
    {
        calls.push_back({Call::Volume, level});
        volume = level;
        return true;
    }
    std::optional<bool> Mute() override { return muted; }
    std::optional<float> MasterVolumeScalar() override { return volume; }
};
