#include "config/SoundService.h"

#include "config/ConfigLog.h"
#include "config/ConfigValues.h"
#include "platform/audio/AudioEndpoint.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

bool SoundOutranks(TSoundEvent aAsked, TSoundEvent aPlaying)
{
    const auto rank = [](TSoundEvent aEvent) {
        switch (aEvent) {
        case TSoundEvent::BlueCode:
            return 3;
        case TSoundEvent::Help:
            return 2;
        case TSoundEvent::Disconnection:
            return 1;
        case TSoundEvent::Alarm:
            return 0;
        }
        return 0;
    };
    return rank(aAsked) > rank(aPlaying);
}

TSoundService::TSoundService(TSoundSettings aSettings, std::unique_ptr<ISoundPlayer> aPlayer,
                             std::unique_ptr<IAudioEndpoint> aAudio)
    : FSettings(std::move(aSettings)), FPlayer(std::move(aPlayer)), FAudio(std::move(aAudio))
{
    if (FPlayer)
        FPlayer->OnPlaybackStarted([this](const QString &aFile) { SoundPlays(aFile); });
}

TSoundService::~TSoundService()
{
    if (FPlayer)
        FPlayer->Stop();
}

void TSoundService::PlaySound(const QString &aFile, TSoundEvent aEvent, TSoundStarted aStarted)
{
    if (!FSettings.Active || (FSoundON && !SoundOutranks(aEvent, FPlayingEvent)))
        return;
    if (FSoundON)
        FPlayer->Stop();
    FSoundStarted = std::move(aStarted);
    FSoundON = true;
    FPlayingEvent = aEvent;
    if (FSettings.RemoveMute)
        UnmuteEndpoint();
    if (FSettings.Volume > 0)
        SetEndpointVolume(FSettings.Volume);

    // A relative name is taken from the program's folder, where the shipped
    // sounds are, whatever folder the station was started from.
    const QString file = aFile.isEmpty() ? QString() : QDir(FSettings.ProgramFolder).filePath(aFile);
    if (QFileInfo(file).isFile() && PlayLooping(file))
        return;
    // An alarm must never fall silent without a trace: say why, and sound
    // the built-in tone of the same event (also the tone of an unset key).
    const QString builtIn = BuiltInSoundFor(aEvent);
    const bool builtInPlays = PlayLooping(builtIn);
    if (!aFile.isEmpty()) {
        ConfigLogError(QStringLiteral("Sound file \"%1\" cannot be played; playing \"%2\"").arg(aFile, builtIn));
        if (FSoundFailed)
            FSoundFailed(aFile, builtInPlays ? builtIn : QString());
    }
    if (builtInPlays)
        return;
    FSoundStarted = {};
    ConfigLogError(QStringLiteral("Built-in sound \"%1\" cannot be played").arg(builtIn));
    if (FSoundFailed)
        FSoundFailed(builtIn, QString());
}

// The player may tell the start before it returns: the file is named first.
bool TSoundService::PlayLooping(const QString &aFile)
{
    FSoundStartedFile = aFile;
    return FPlayer->PlayLooping(aFile);
}

void TSoundService::SoundPlays(const QString &aFile)
{
    if (!FSoundStarted || aFile != FSoundStartedFile)
        return;
    const TSoundStarted started = std::exchange(FSoundStarted, {});
    started(aFile);
}

void TSoundService::OnSoundFailed(TSoundFailed aFailed)
{
    FSoundFailed = std::move(aFailed);
    // A file the player took may still fail once it is decoded.
    FPlayer->OnPlaybackFailed([this](const QString &aFile) {
        if (FSoundFailed)
            FSoundFailed(aFile, QString());
    });
}

// Stops whatever plays, also after SOUND_ACTIVE was switched off meanwhile;
// the flag follows the settings as before.
void TSoundService::StopSound()
{
    if (FSettings.Active && FSoundON)
        FSoundON = false;
    FSoundStarted = {};
    FPlayer->Stop();
}

// By event, not by file name: with the SOUND_* keys empty every name is the
// same and only the event tells a help call from an alarm.
QString TSoundService::BuiltInSoundFor(TSoundEvent aEvent) const
{
    const char *name = "alarm.wav";
    switch (aEvent) {
    case TSoundEvent::Alarm:
        name = "alarm.wav";
        break;
    case TSoundEvent::Help:
        name = "help.wav";
        break;
    case TSoundEvent::BlueCode:
        name = "code_blue.wav";
        break;
    case TSoundEvent::Disconnection:
        name = "disconnection.wav";
        break;
    }
    return FSettings.ProgramFolder + WithSeparator(QStringLiteral("sounds")) + QLatin1String(name);
}

void TSoundService::UnmuteEndpoint()
{
    if (FAudio)
        FAudio->SetMute(false);
}

void TSoundService::SetEndpointVolume(int aLevel)
{
    if (!FAudio)
        return;
    const int level = aLevel & 0xFF;
    if (level == 0)
        return;
    const float scalar = level == 1 ? 0.5f : 1.0f;
    for (int pass = 0; pass < 2; ++pass) {
        FAudio->SetMasterVolumeScalar(scalar);
        FAudio->SetMute(false);
    }
}
