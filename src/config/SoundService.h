#pragma once
// The station's one alarm sound: a looping file, a built-in tone of the same
// event when the file cannot play, and the audio endpoint's mute and volume.
#include "config/ConfigServices.h"
#include "config/SoundEvent.h"

#include <QString>

#include <functional>
#include <memory>

// Told the file that plays once the sound server plays it.
using TSoundStarted = std::function<void(const QString &aFile)>;

// Told each sound that could not play: the file, and what sounded instead
// (empty when nothing did). Called on the main thread.
using TSoundFailed = std::function<void(const QString &aFile, const QString &aInstead)>;

class ISoundService {
public:
    virtual ~ISoundService() = default;
    // aFile is the event's configured file (SOUND_ALARM ...), relative to the
    // program's folder. It starts unless a sound plays that it does not
    // outrank (SoundOutranks). aStarted is told the file (the configured or
    // the built-in one) once it really plays; never when nothing plays, or
    // when another sound or a stop came first.
    virtual void PlaySound(const QString &aFile, TSoundEvent aEvent, TSoundStarted aStarted = {}) = 0;
    // Stops whatever plays; the playing flag is cleared only while sound is
    // active, so callers that mean "nothing plays now" clear it too.
    virtual void StopSound() = 0;
    virtual bool SoundON() const = 0;
    virtual void SetSoundON(bool aOn) = 0;
    // SOUND_ACTIVE as the station runs: the sound-off hours switch it.
    virtual bool SoundActive() const = 0;
    virtual void SetSoundActive(bool aActive) = 0;
    virtual void OnSoundFailed(TSoundFailed aFailed) = 0;
};

// What the sound takes from the settings.
struct TSoundSettings {
    bool Active = false;     // [LAYOUT] SOUND_ACTIVE
    bool RemoveMute = false; // [LAYOUT] REMOVE_MUTE
    int Volume = 0;          // [LAYOUT] VOLUME_SOUND
    QString ProgramFolder;   // where relative files and sounds/ are, with separator
};

class TSoundService final : public ISoundService {
public:
    // aAudio may be empty: volume and mute are then left alone.
    TSoundService(TSoundSettings aSettings, std::unique_ptr<ISoundPlayer> aPlayer,
                  std::unique_ptr<IAudioEndpoint> aAudio);
    ~TSoundService() override;
    TSoundService(const TSoundService &) = delete;
    TSoundService &operator=(const TSoundService &) = delete;

    void PlaySound(const QString &aFile, TSoundEvent aEvent, TSoundStarted aStarted = {}) override;
    void StopSound() override;
    bool SoundON() const override { return FSoundON; }
    void SetSoundON(bool aOn) override { FSoundON = aOn; }
    bool SoundActive() const override { return FSettings.Active; }
    void SetSoundActive(bool aActive) override { FSettings.Active = aActive; }
    void OnSoundFailed(TSoundFailed aFailed) override;

    void UnmuteEndpoint();
    void SetEndpointVolume(int aLevel);

private:
    QString BuiltInSoundFor(TSoundEvent aEvent) const;
    bool PlayLooping(const QString &aFile);
    void SoundPlays(const QString &aFile);

    TSoundSettings FSettings;
    std::unique_ptr<ISoundPlayer> FPlayer;
    std::unique_ptr<IAudioEndpoint> FAudio;
    bool FSoundON = false;
    TSoundEvent FPlayingEvent = TSoundEvent::Alarm; // the last one started
    TSoundFailed FSoundFailed;
    TSoundStarted FSoundStarted; // of the sound last asked for, until it plays
    QString FSoundStartedFile;
};
