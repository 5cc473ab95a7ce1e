/*
 * Keeps the two silence icons in opposite states and ties them to the sound. Silencing stops the
 * playing sound and stamps the time, the 5-second tick applies the sound-off hours, and the
 * 1-second tick lifts a silence once a sound plays again. Silenced is read from the off icon, so
 * that icon holds the silence state.
 */
#include "station/views/SilenceControl.h"

#include "station/views/StationCommandRules.h"

#include <QWidget>

TSilenceControl::TSilenceControl(ISilenceSound &aSound, QWidget &aImageSilenceOn, QWidget &aImageSilenceOff,
                                 bool aConfiguredSoundActive, QString aPeriodOff)
    : FSound(aSound), FImageSilenceOn(aImageSilenceOn), FImageSilenceOff(aImageSilenceOff),
      FConfiguredSoundActive(aConfiguredSoundActive), FPeriodOff(std::move(aPeriodOff))
{
    // The control starts unsilenced; the audible icon shows only when sound is configured on.
    FImageSilenceOn.setVisible(aConfiguredSoundActive);
    FImageSilenceOff.setVisible(false);
}

void TSilenceControl::IconSilenceOFF(bool aSoundON)
{
    FImageSilenceOn.setVisible(aSoundON);
    FImageSilenceOff.setVisible(!aSoundON);
    if (!aSoundON) {
        FSound.StopSound();
        FSilenceTime = QDateTime::currentDateTime();
    }
}

void TSilenceControl::TimerSoundTick(const QTime &aNow)
{
    if (InSoundOffHours(FPeriodOff, aNow)) {
        IconSilenceOFF(false);
        FSound.SetSoundActive(false);
        return;
    }
    // Outside the hours, sound returns to its configured state; with sound configured off, the
    // icons stay as the hours left them.
    FSound.SetSoundActive(FConfiguredSoundActive);
    if (FConfiguredSoundActive)
        IconSilenceOFF(true);
}

void TSilenceControl::TimerAlarmTick()
{
    if (FSound.SoundActive() && FSound.SoundPlaying() && Silenced())
        IconSilenceOFF(true);
}

bool TSilenceControl::Silenced() const
{
    return !FImageSilenceOff.isHidden();
}
