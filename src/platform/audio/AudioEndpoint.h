#pragma once
// Volume and mute of the computer's default audio output device, the part of
// the operating system the alarm sound needs beyond playing a file.
#include <memory>
#include <optional>

class IAudioEndpoint {
public:
    virtual ~IAudioEndpoint() = default;

    // Each operation answers false (or nothing) when the device could not be
    // reached or refused the change.
    virtual bool SetMute(bool mute) = 0;
    virtual bool SetMasterVolumeScalar(float level) = 0; // 0.0 to 1.0
    virtual std::optional<bool> Mute() = 0;
    virtual std::optional<float> MasterVolumeScalar() = 0;
};

// The default output device of the sound server of this desktop session (the
// PulseAudio protocol, which PipeWire desktops speak too); nullptr when there
// is no server or no output device.
std::unique_ptr<IAudioEndpoint> OpenDefaultAudioEndpoint();
