#include "config/QtSoundPlayer.h"

#include "config/ConfigLog.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

// QSoundEffect reports a broken file only later; a file that is not a WAV
// at all is refused at once so that the caller can sound another one.
bool LooksLikeWav(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

TQtSoundPlayer::TQtSoundPlayer() = default;
TQtSoundPlayer::~TQtSoundPlayer() = default;

bool TQtSoundPlayer::PlayLooping(const QString &fileName)
{
    if (!LooksLikeWav(fileName))
        return false;
    fEffect = std::make_unique<QSoundEffect>();
    QObject::connect(
        fEffect.get(), &QSoundEffect::statusChanged, fEffect.get(), [this, effect = fEffect.get(), fileName] {
            if (effect->status() != QSoundEffect::Error)
                return;
            ConfigLogError(QStringLiteral("Sound file \"%1\" cannot be played").arg(fileName));
            if (fFailed)
                fFailed(fileName);
        });
    // "Playing" comes as play() is called; the sound reaches the server only
    // once the file is decoded as well.
    const auto toldStarted = std::make_shared<bool>(false);
    const auto tellStarted = [this, effect = fEffect.get(), fileName, toldStarted] {
        if (*toldStarted || !effect->isPlaying() || effect->status() != QSoundEffect::Ready)
            return;
        *toldStarted = true;
        if (fStarted)
            fStarted(fileName);
    };
    QObject::connect(fEffect.get(), &QSoundEffect::playingChanged, fEffect.get(), tellStarted);
    QObject::connect(fEffect.get(), &QSoundEffect::statusChanged, fEffect.get(), tellStarted);
    fEffect->setSource(QUrl::fromLocalFile(fileName));
    fEffect->setLoopCount(QSoundEffect::Infinite);
    fEffect->play();
    return true;
}

void TQtSoundPlayer::Stop()
{
    if (fEffect)
        fEffect->stop();
    fEffect.reset();
}

void TQtSoundPlayer::OnPlaybackFailed(std::function<void(const QString &)> aFailed)
{
    fFailed = std::move(aFailed);
}

void TQtSoundPlayer::OnPlaybackStarted(std::function<void(const QString &)> aStarted)
{
    fStarted = std::move(aStarted);
}

bool TQtSoundPlayer::IsPlaying() const
{
    return fEffect && fEffect->isPlaying();
}
