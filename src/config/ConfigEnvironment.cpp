// The running application's side of the configuration: Qt's screens, Qt
// Multimedia, the default audio device, detached process start, and the
// single configuration object of the process.
#include "config/ConfigLog.h"
#include "config/QtSoundPlayer.h"
#include "config/uConfiguration.h"
#include "platform/audio/AudioEndpoint.h"
#include "platform/process/ProcessSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include <optional>

namespace {

class TQtScreenFacts : public IScreenFacts {
public:
    QSize Resolution() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() * screen->devicePixelRatio() : QSize();
    }
    int MonitorCount() const override { return int(QGuiApplication::screens().size()); }
};

// Used until the station installs its message boxes.
class TLoggingUi : public IConfigurationUi {
public:
    void ShowMessage(const QString &text) override { ConfigLogError(text); }
    void RequestTerminate() override
    {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

class TDetachedStarter : public IProcessStarter {
public:
    bool StartDetached(const QString &program, const QStringList &arguments) override
    {
        QString error;
        if (TSystemProcesses().StartDetached(QStringList{program} + arguments, &error))
            return true;
        ConfigLogError(program + QStringLiteral(": ") + error);
        return false;
    }
};

std::optional<TConfigurationEnvironment> gPrepared;
std::unique_ptr<TConfiguration> gConfiguration;

} // namespace

TConfigurationEnvironment TConfigurationEnvironment::FromApplication()
{
    TConfigurationEnvironment env;
    env.executableFile = QCoreApplication::applicationFilePath();
    env.arguments = QCoreApplication::arguments().mid(1);
    const QString dataFolder = qEnvironmentVariable("HALVORA_DATA_DIR");
    if (!dataFolder.isEmpty()) {
        // A folder that cannot be used still names the settings, so the
        // error the station shows says where it looked.
        env.settingsFolder = dataFolder;
        if (QDir().mkpath(dataFolder))
            QDir::setCurrent(dataFolder);
    }
    env.currentFolder = QDir::currentPath();
    env.screen = std::make_unique<TQtScreenFacts>();
    env.player = std::make_unique<TQtSoundPlayer>();
    env.audio = OpenDefaultAudioEndpoint();
    env.starter = std::make_unique<TDetachedStarter>();
    return env;
}

void PrepareConfiguration(TConfigurationEnvironment environment)
{
    gPrepared = std::move(environment);
}

TConfiguration &GetConfiguration()
{
    if (!gConfiguration) {
        TConfigurationEnvironment env =
            gPrepared ? std::move(*gPrepared) : TConfigurationEnvironment::FromApplication();
        gPrepared.reset();
        if (!env.ui)
            env.ui = std::make_unique<TLoggingUi>();
        gConfiguration = std::make_unique<TConfiguration>(std::move(env));
        // Its sound player must go before the application object does.
        static const bool routine = (qAddPostRoutine(FreeConf), true);
        Q_UNUSED(routine);
    }
    return *gConfiguration;
}

bool ConfigurationExists()
{
    return gConfiguration != nullptr;
}

void FreeConf()
{
    gConfiguration.reset();
}
