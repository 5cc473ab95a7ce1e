#include "bedview/tile/TileSound.h"

#include "config/uConfiguration.h"

void TConfigurationSound::PlaySound(const QString &aSoundFile, TSoundEvent aEvent, TSoundStarted aStarted)
{
    GetConfiguration().PlaySound(aSoundFile, aEvent, std::move(aStarted));
}

void TConfigurationSound::StopSound()
{
    TConfiguration &configuration = GetConfiguration();
    configuration.StopSound();
    configuration.SetSoundON(false);
}
