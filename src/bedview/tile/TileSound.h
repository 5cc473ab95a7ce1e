#pragma once
// The station's one alarm sound as a tile asks for it.

#include "config/SoundService.h"

#include <QString>

class ITileSound {
public:
    virtual ~ITileSound() = default;
    // Starts the looping sound unless one that it does not outrank plays.
    // The event picks the built-in fallback when the file setting is empty.
    // aStarted is told the file once the sound server plays it, if ever.
    virtual void PlaySound(const QString &aSoundFile, TSoundEvent aEvent, TSoundStarted aStarted) = 0;
    virtual void StopSound() = 0;
};

// Through the station's sound service.
class TServiceTileSound final : public ITileSound {
public:
    explicit TServiceTileSound(ISoundService &aSound) : FSound(aSound) {}
    void PlaySound(const QString &aSoundFile, TSoundEvent aEvent, TSoundStarted aStarted) override;
    void StopSound() override;

private:
    ISoundService &FSound;
};
