#include "bedview/tile/TileSound.h"

#include "config/uConfiguration.h"

void TConfigurationSound::PlaySound(const QString &aSoundFile)
{
    GetConfiguration().PlaySound(aSoundFile, TSoundEvent::Alarm);
}

void TConfigurationSound::StopSound()
{
    TConfiguration &configuration = GetConfiguration();
    configuration.StopSound();
    configuration.SetSoundON(false);
}
