/*
 * Wires the header's silence icons and the sound-off hours to the sound service through
 * TSilenceControl. A local adapter maps the control's ISilenceSound calls onto ISoundService.
 * Presses and changes of the sound-off state are written to the journal, and a silence is also
 * published on the default message bus with the current time. The adapter has to exist before the
 * control is made, because the control is given a reference to it.
 */
#include "station/StationSilence.h"

#include "bedview/tile/TileEscalation.h"
#include "config/SoundService.h"
#include "config/uConfiguration.h"
#include "station/views/HeaderIcons.h"
#include "station/views/SilenceControl.h"

#include <QDateTime>
#include <QToolButton>

namespace {

class TServiceSilenceSound final : public ISilenceSound {
public:
    explicit TServiceSilenceSound(ISoundService &aSound) : FSound(aSound) {}
    bool SoundActive() const override { return FSound.SoundActive(); }
    void SetSoundActive(bool aActive) override { FSound.SetSoundActive(aActive); }
    // Playing reads the service's SoundON flag, which is kept apart from SoundActive.
    bool SoundPlaying() const override { return FSound.SoundON(); }
    void StopSound() override
    {
        FSound.StopSound();
        // Clearing SoundON here makes SoundPlaying report false after a stop, whatever StopSound
        // does with that flag.
        FSound.SetSoundON(false);
    }

private:
    ISoundService &FSound;
};

} // namespace

TStationSilence::TStationSilence(const THeaderIcons &aIcons, const TConfiguration &aConfiguration,
                                 ISoundService &aSound, IJournalSink *aJournal)
    : FConfiguration(aConfiguration), FJournal(aJournal), FSound(std::make_unique<TServiceSilenceSound>(aSound)),
      FControl(std::make_unique<TSilenceControl>(*FSound, *aIcons.ImageSilenceOn, *aIcons.ImageSilenceOff,
                                                 aConfiguration.Layout().fSoundActive,
                                                 aConfiguration.Layout().fSoundPeriodOff))
{
}

TStationSilence::~TStationSilence() = default;

void TStationSilence::Press(bool aSoundOn)
{
    RecordEvent(FJournal, TJournalKind::Silence, aSoundOn ? QStringLiteral("sound on") : QStringLiteral("silenced"));
    FControl->IconSilenceOFF(aSoundOn);
    if (!aSoundOn)
        TMessageManager::DefaultManager().SendMessage(TStationSilenced(QDateTime::currentDateTime()));
}

void TStationSilence::AlarmTick()
{
    FControl->TimerAlarmTick();
}

void TStationSilence::SoundHoursTick()
{
    // The state is compared before and after the tick. A change from on to off records
    // SoundOffStarted, and off to on records SoundOffEnded, each with the configured period as its
    // text.
    const bool soundBefore = FSound->SoundActive();
    FControl->TimerSoundTick(QTime::currentTime());
    if (FSound->SoundActive() != soundBefore)
        RecordEvent(FJournal,
                    soundBefore ? TJournalKind::SoundOffStarted : TJournalKind::SoundOffEnded,
                    FConfiguration.Layout().fSoundPeriodOff);
}
