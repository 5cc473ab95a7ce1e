#include "station/StationSilence.h"

#include "bedview/tile/TileEscalation.h"
#include "config/uConfiguration.h"
#include "station/views/HeaderIcons.h"
#include "station/views/SilenceControl.h"

#include <QDateTime>
#include <QToolButton>

namespace {

class TConfigurationSilenceSound final : public ISilenceSound {
public:
    explicit TConfigurationSilenceSound(TConfiguration &aConfiguration) : FConfiguration(aConfiguration) {}
    bool SoundActive() const override { return FConfiguration.fSoundActive; }
    void SetSoundActive(bool aActive) override { FConfiguration.fSoundActive = aActive; }
    bool SoundPlaying() const override { return FConfiguration.SoundON(); }
    void StopSound() override
    {
        FConfiguration.StopSound();
        FConfiguration.SetSoundON(false);
    }

private:
    TConfiguration &FConfiguration;
};

} // namespace

TStationSilence::TStationSilence(const THeaderIcons &aIcons, TConfiguration &aConfiguration, IJournalSink *aJournal)
    : FConfiguration(aConfiguration), FJournal(aJournal),
      FSound(std::make_unique<TConfigurationSilenceSound>(aConfiguration)),
      FControl(std::make_unique<TSilenceControl>(*FSound, *aIcons.ImageSilenceOn, *aIcons.ImageSilenceOff,
                                                 aConfiguration.fSoundActive, aConfiguration.fSoundPeriodOff))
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
    const bool soundBefore = FSound->SoundActive();
    FControl->TimerSoundTick(QTime::currentTime());
    if (FSound->SoundActive() != soundBefore)
        RecordEvent(FJournal,
                    soundBefore ? TJournalKind::SoundOffStarted : TJournalKind::SoundOffEnded,
                    FConfiguration.fSoundPeriodOff);
}
