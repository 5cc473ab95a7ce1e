/*
 * Builds the services in dependency order: the starter first, because the fatal-error and restart
 * services keep references to it, then fatal errors, which the restart service also references,
 * then sound from the layout values.
 */
#include "config/SystemServices.h"

#include "config/uConfiguration.h"

namespace {

// Without a starter every start fails, and says so in the log.
class TNoStarter final : public IProcessStarter {
public:
    bool StartDetached(const QString &, const QStringList &) override { return false; }
};

} // namespace

TSystemServices TSystemServices::Build(TConfiguration &aConfiguration)
{
    TServiceDevices devices = aConfiguration.TakeServiceDevices();
    TSystemServices services;
    // Without a device starter, TNoStarter makes every supervisor start fail, and Start logs that
    // failure.
    services.Starter = devices.starter ? std::move(devices.starter) : std::make_unique<TNoStarter>();
    services.Trace = std::make_unique<TLevelTrace>(aConfiguration.Setting().fDebug);
    const TSupervisorCommand command = TSupervisorCommand::Of(aConfiguration);
    services.Fatal = std::make_unique<TFatalErrors>(
        aConfiguration.LogFolder(), command, *services.Starter, [ui = std::move(devices.ui)] {
            if (ui)
                ui->RequestTerminate();
        });
    // Both services get the same command. A restart goes through *services.Fatal, and the struct's
    // member order destroys Restart before Fatal and both before Starter.
    services.Restart = std::make_unique<TRestartService>(command, *services.Starter, *services.Fatal);
    // The layout values are copied now, so later changes to the configuration never reach the
    // service; only SetSoundActive changes Active.
    services.Sound = std::make_unique<TSoundService>(TSoundSettings{aConfiguration.Layout().fSoundActive,
                                                                    aConfiguration.Layout().fRemoveMute,
                                                                    aConfiguration.Layout().fVolumeSound,
                                                                    aConfiguration.Folders().fDirExe},
                                                     std::move(devices.player),
                                                     std::move(devices.audio));
    return services;
}
