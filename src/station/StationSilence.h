#pragma once
// The silence button and the sound-off hours acting on the station's one
// sound (its service): each change is a row of the journal,
// and a silence is told to the tiles, whose escalation holds for it.

#include "journal/JournalSink.h"

#include <memory>

class ISilenceSound;
class ISoundService;
class TConfiguration;
class TSilenceControl;
struct THeaderIcons;

class TStationSilence {
public:
    // SOUND_ACTIVE and the sound-off hours as configured; the sound's
    // service holds whether sound is on now.
    TStationSilence(const THeaderIcons &aIcons, const TConfiguration &aConfiguration, ISoundService &aSound,
                    IJournalSink *aJournal);
    ~TStationSilence();

    ISilenceSound &Sound() const { return *FSound; }
    // The header's silence icons: aSoundOn false silences.
    void Press(bool aSoundOn);
    // Each second and each 5 s, as the silence control wants them.
    void AlarmTick();
    void SoundHoursTick();

private:
    const TConfiguration &FConfiguration;
    IJournalSink *FJournal;
    std::unique_ptr<ISilenceSound> FSound;
    std::unique_ptr<TSilenceControl> FControl;
};
