#pragma once
// The station's silence: the two header icons, the nurse's silence command
// and the sound-off hours.

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

// The station's one sound as the silence needs it.
class ISilenceSound {
public:
    virtual ~ISilenceSound() = default;
    virtual bool SoundActive() const = 0; // SOUND_ACTIVE, in memory
    virtual void SetSoundActive(bool aActive) = 0;
    virtual bool SoundPlaying() const = 0;
    virtual void StopSound() = 0; // stops and clears the playing flag
};

class TSilenceControl {
public:
    TSilenceControl(ISilenceSound &aSound, QWidget &aImageSilenceOn, QWidget &aImageSilenceOff,
                    bool aConfiguredSoundActive, QString aPeriodOff);

    // aSoundON false silences: stops what plays now; the next sound plays.
    void IconSilenceOFF(bool aSoundON);
    // Each 5 s. Inside the hours the playing sound is stopped before sound is
    // switched off, so nothing can be left looping all night.
    void TimerSoundTick(const QTime &aNow);
    // Each second: a sound that started while silenced shows the audible icon.
    void TimerAlarmTick();

    bool Silenced() const;
    const QDateTime &SilenceTime() const { return FSilenceTime; }

private:
    ISilenceSound &FSound;
    QWidget &FImageSilenceOn;
    QWidget &FImageSilenceOff;
    bool FConfiguredSoundActive;
    QString FPeriodOff;
    QDateTime FSilenceTime;
};
