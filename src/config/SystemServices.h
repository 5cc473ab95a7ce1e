#pragma once
// The services built from the loaded settings: sound, restart, fatal error
// and trace. The program's start owns them and hands them to their users.
#include "config/FatalErrors.h"
#include "config/RestartService.h"
#include "config/SoundService.h"
#include "config/TraceService.h"

#include <memory>

class TConfiguration;

struct TSystemServices {
    // Takes the configuration's sound player, audio endpoint and process
    // starter; the services need nothing of the configuration afterwards.
    static TSystemServices Build(TConfiguration &aConfiguration);

    std::unique_ptr<IProcessStarter> Starter;
    std::unique_ptr<TLevelTrace> Trace;
    std::unique_ptr<TFatalErrors> Fatal;
    std::unique_ptr<TRestartService> Restart;
    std::unique_ptr<TSoundService> Sound;
};
