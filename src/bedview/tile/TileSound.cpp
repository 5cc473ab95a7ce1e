#include "bedview/tile/TileSound.h"

#include "config/uConfiguration.h"

void TConfigurationSound::PlaySound(const QString &aSoundFile, TSoundEvent aEvent)
{
    GetConfiguration().PlaySound(aSoundFile, aEvent);
}

void TConfigurationSound::StopSound()
{
    TConfiguration &configuration = GetConfiguration();
    configuration.StopSound();
    configuration.SetSoundON(false);
}
