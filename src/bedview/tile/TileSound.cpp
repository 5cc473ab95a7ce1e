/*
 * Passes a tile's sound requests to the station's sound service; stopping also switches its sound
 * off.
 */
#include "bedview/tile/TileSound.h"

void TServiceTileSound::PlaySound(const QString &aSoundFile, TSoundEvent aEvent, TSoundStarted aStarted)
{
    FSound.PlaySound(aSoundFile, aEvent, std::move(aStarted));
}

void TServiceTileSound::StopSound()
{
    FSound.StopSound();
    FSound.SetSoundON(false);
}
