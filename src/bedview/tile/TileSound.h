#pragma once
// The station's one alarm sound as a tile asks for it.

#include <QString>

class ITileSound {
public:
    virtual ~ITileSound() = default;
    // Starts the looping sound unless one is already playing.
    virtual void PlaySound(const QString &aSoundFile) = 0;
    virtual void StopSound() = 0;
};

// Through the configuration object's sound service.
class TConfigurationSound final : public ITileSound {
public:
    void PlaySound(const QString &aSoundFile) override;
    void StopSound() override;
};
