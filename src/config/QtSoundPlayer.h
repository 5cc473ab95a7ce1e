/*
 * Keeps at most one QSoundEffect: each PlayLooping replaces it, Stop destroys it, and the stored
 * callbacks are read only when that effect reports a decode error or a real start.
 */
#pragma once
// Looping WAV playback on the default output device through Qt Multimedia.
#include "config/ConfigServices.h"

#include <functional>
#include <memory>

class QSoundEffect;

class TQtSoundPlayer : public ISoundPlayer {
public:
    TQtSoundPlayer();
    ~TQtSoundPlayer() override;

    bool PlayLooping(const QString &fileName) override;
    void Stop() override;
    bool IsPlaying() const override;
    void OnPlaybackFailed(std::function<void(const QString &fileName)> aFailed) override;
    void OnPlaybackStarted(std::function<void(const QString &fileName)> aStarted) override;

private:
    std::function<void(const QString &)> fFailed;
    std::function<void(const QString &)> fStarted;
    // Null before the first PlayLooping and after Stop, when IsPlaying is false.
    std::unique_ptr<QSoundEffect> fEffect;
};
