// The sound, restart, fatal-error and trace services of the configuration.
#include "config/uConfiguration.h"

#include "config/ConfigLog.h"
#include "config/ConfigValues.h"
#include "platform/audio/AudioEndpoint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace {

const QString Quote = QStringLiteral("\"");

#ifdef Q_OS_WIN
constexpr const char *LineEnd = "\r\n";
#else
constexpr const char *LineEnd = "\n";
#endif

} // namespace

bool SoundOutranks(TSoundEvent aAsked, TSoundEvent aPlaying)
{
    const auto rank = [](TSoundEvent aEvent) {
        switch (aEvent) {
        case TSoundEvent::BlueCode:
            return 3;
        case TSoundEvent::Help:
            return 2;
        case TSoundEvent::Disconnection:
            return 1;
        case TSoundEvent::Alarm:
            return 0;
        }
        return 0;
    };
    return rank(aAsked) > rank(aPlaying);
}

void TConfiguration::PlaySound(const QString &ASoundFileName, TSoundEvent aEvent, TSoundStarted aStarted)
{
    if (!fSoundActive || (fSoundON && !SoundOutranks(aEvent, fPlayingEvent)))
        return;
    if (fSoundON)
        fEnv.player->Stop();
    fSoundStarted = std::move(aStarted);
    fSoundON = true;
    fPlayingEvent = aEvent;
    if (fRemoveMute)
        UnmuteEndpoint();
    if (fVolumeSound > 0)
        SetEndpointVolume(fVolumeSound);

    // A relative name is taken from the program's folder, where the shipped
    // sounds are, whatever folder the station was started from.
    const QString file = ASoundFileName.isEmpty() ? QString() : QDir(fDirExe).filePath(ASoundFileName);
    if (QFileInfo(file).isFile() && PlayLooping(file))
        return;
    // An alarm must never fall silent without a trace: say why, and sound
    // the built-in tone of the same event (also the tone of an unset key).
    const QString builtIn = BuiltInSoundFor(aEvent);
    const bool builtInPlays = PlayLooping(builtIn);
    if (!ASoundFileName.isEmpty()) {
        ConfigLogError(
            QStringLiteral("Sound file \"%1\" cannot be played; playing \"%2\"").arg(ASoundFileName, builtIn));
        if (fSoundFailed)
            fSoundFailed(ASoundFileName, builtInPlays ? builtIn : QString());
    }
    if (builtInPlays)
        return;
    fSoundStarted = {};
    ConfigLogError(QStringLiteral("Built-in sound \"%1\" cannot be played").arg(builtIn));
    if (fSoundFailed)
        fSoundFailed(builtIn, QString());
}

// The player may tell the start before it returns: the file is named first.
bool TConfiguration::PlayLooping(const QString &aFile)
{
    fSoundStartedFile = aFile;
    return fEnv.player->PlayLooping(aFile);
}

void TConfiguration::SoundPlays(const QString &aFile)
{
    if (!fSoundStarted || aFile != fSoundStartedFile)
        return;
    const TSoundStarted started = std::exchange(fSoundStarted, {});
    started(aFile);
}

void TConfiguration::OnSoundFailed(std::function<void(const QString &, const QString &)> aFailed)
{
    fSoundFailed = std::move(aFailed);
    // A file the player took may still fail once it is decoded.
    fEnv.player->OnPlaybackFailed([this](const QString &aFile) {
        if (fSoundFailed)
            fSoundFailed(aFile, QString());
    });
}

// Stops whatever plays, also after SOUND_ACTIVE was switched off meanwhile;
// the flag follows the settings as before.
void TConfiguration::StopSound()
{
    if (fSoundActive && fSoundON)
        fSoundON = false;
    fSoundStarted = {};
    fEnv.player->Stop();
}

// By event, not by file name: with the SOUND_* keys empty every name is the
// same and only the event tells a help call from an alarm.
QString TConfiguration::BuiltInSoundFor(TSoundEvent aEvent) const
{
    const char *name = "alarm.wav";
    switch (aEvent) {
    case TSoundEvent::Alarm:
        name = "alarm.wav";
        break;
    case TSoundEvent::Help:
        name = "help.wav";
        break;
    case TSoundEvent::BlueCode:
        name = "code_blue.wav";
        break;
    case TSoundEvent::Disconnection:
        name = "disconnection.wav";
        break;
    }
    return fDirExe + WithSeparator(QStringLiteral("sounds")) + QLatin1String(name);
}

void TConfiguration::UnmuteEndpoint()
{
    if (fEnv.audio && FSoundSetting)
        fEnv.audio->SetMute(false);
}

void TConfiguration::SetEndpointVolume(int aLevel)
{
    if (!fEnv.audio || !FSoundSetting)
        return;
    const int level = aLevel & 0xFF;
    if (level == 0)
        return;
    const float scalar = level == 1 ? 0.5f : 1.0f;
    for (int pass = 0; pass < 2; ++pass) {
        fEnv.audio->SetMasterVolumeScalar(scalar);
        fEnv.audio->SetMute(false);
    }
}

QString TConfiguration::SupervisorProgram() const
{
    return fDirExe + QLatin1String(SupervisorName);
}

QString TConfiguration::StationFolderPiece() const
{
    return QStringLiteral(" DIR=") + Quote + fDirExe + Quote;
}

namespace {

// A dir= argument, or a bare one that the restarted station takes as its data
// folder. monitor= and layout= carry a number or a name, which a trailing
// separator would spoil.
bool IsFolderArgument(const QString &argument)
{
    const QString lower = argument.toLower();
    return lower.contains(u"dir=") || !(lower.contains(u"monitor=") || lower.contains(u"layout="));
}

} // namespace

QString TConfiguration::ParamPiece() const
{
    if (fEnv.arguments.isEmpty() || fEnv.arguments.first().isEmpty())
        return QString();
    const QString &first = fEnv.arguments.first();
    return QStringLiteral(" PARAM=") + (IsFolderArgument(first) ? WithSeparator(first) : first);
}

QString TConfiguration::RestartCommandLine() const
{
    return SupervisorProgram() + u' ' + QFileInfo(fEnv.executableFile).fileName() + QStringLiteral(" restart ") +
           StationFolderPiece() + ParamPiece();
}

QString TConfiguration::StopCommandLine() const
{
    return SupervisorProgram() + u' ' + QFileInfo(fEnv.executableFile).fileName() + StationFolderPiece() + ParamPiece();
}

QString TConfiguration::FatalCommandLine() const
{
    return SupervisorProgram() + u' ' + QFileInfo(fEnv.executableFile).fileName() + QStringLiteral(" restart") +
           StationFolderPiece() + ParamPiece();
}

// The pieces of the command line, one argument each, as the supervisor would
// receive them from a command line parser: no shell ever sees them.
QStringList TConfiguration::SupervisorArguments(bool aRestart) const
{
    QStringList arguments{QFileInfo(fEnv.executableFile).fileName()};
    if (aRestart)
        arguments << QStringLiteral("restart");
    arguments << QStringLiteral("DIR=") + fDirExe;
    const QString param = ParamPiece();
    if (!param.isEmpty())
        arguments << param.mid(1);
    return arguments;
}

void TConfiguration::StartSupervisor(bool aRestart)
{
    if (!fEnv.starter->StartDetached(SupervisorProgram(), SupervisorArguments(aRestart)))
        ConfigLogError(QStringLiteral("Unable to start ") + SupervisorProgram());
}

void TConfiguration::RestartHalvora(const QString &aMessage, bool aClose)
{
    const QString commandLine = aClose ? StopCommandLine() : RestartCommandLine();
    // The supervisor ends this process as soon as it runs: a second start
    // (the window's close after a save) would only log and end it again.
    if (fEndAsked) {
        if (ConfigLoggerReady())
            ConfigLogDebug(aMessage + QStringLiteral(": the supervisor was started already"));
        return;
    }
    fEndAsked = true;
    if (fSupervisorEnding)
        fSupervisorEnding(aMessage, !aClose);
    if (ConfigLoggerReady()) {
        if (aClose)
            ConfigLogDebug(aMessage + QStringLiteral(". ") + commandLine);
        else
            ConfigLogError(QStringLiteral("Restart for ") + aMessage + QStringLiteral(". ") + commandLine);
    }
    if (aClose) {
        QThread::msleep(100);
        StartSupervisor(false);
        return;
    }
    FatalError(commandLine);
}

void TConfiguration::OnSupervisorEnding(std::function<void(const QString &, bool)> aEnding)
{
    fSupervisorEnding = std::move(aEnding);
}

QString TConfiguration::FatalErrorLogFileName() const
{
    return LogFolder() + QStringLiteral("WEBERROR_HLV_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHH")) + QStringLiteral(".LOG");
}

// A log that cannot be written is reported but never keeps the station from
// restarting: the restart is what brings the alarms back.
void TConfiguration::FatalError(const QString &aMessage)
{
    QDir().mkpath(LogFolder());
    QFile log(FatalErrorLogFileName());
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("HH.mm.ss")) + QStringLiteral(": AV:") + aMessage)
            .toUtf8() +
        LineEnd;
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(line) != line.size() || !log.flush())
        ConfigLogError(QStringLiteral("Unable to write to ") + log.fileName());
    log.close();

    QThread::msleep(100);
    StartSupervisor(true);
    Ui().RequestTerminate();
}

void TConfiguration::LogSw(const QString &aSuffix, const QString &aMsg) const
{
    if (fDebug == 3 && aSuffix != u"-" && ConfigLoggerReady())
        ConfigLogInfo(QStringLiteral("[SW:") + aSuffix + QStringLiteral("] ") + aMsg);
}
