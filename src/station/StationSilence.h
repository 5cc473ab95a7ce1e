#pragma once
// The silence button and the sound-off hours acting on the station's one
// sound (held by the configuration): each change is a row of the journal,
// and a silence is told to the tiles, whose escalation holds for it.

#include "journal/JournalSink.h"

#include <memory>

class ISilenceSound;
class TConfiguration;
class TSilenceControl;
struct THeaderIcons;

class TStationSilence {
public:
    TStationSilence(const THeaderIcons &aIcons, TConfiguration &aConfiguration, IJournalSink *aJournal);
    ~TStationSilence();

    ISilenceSound &Sound() const { return *FSound; }
    // The header's silence icons: aSoundOn false silences.
    void Press(bool aSoundOn);
    // Each second and each 5 s, as the silence control wants them.
    void AlarmTick();
    void SoundHoursTick();

private:
    TConfiguration &FConfiguration;
    IJournalSink *FJournal;
    std::unique_ptr<ISilenceSound> FSound;
    std::unique_ptr<TSilenceControl> FControl;
};
