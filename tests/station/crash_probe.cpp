// A station process that fails on purpose, for the fatal-error path tests:
// crash_probe FOLDER exception|segv|abort [FIRST_ARGUMENT]
// The configuration lives in FOLDER, as the station's would beside its
// program; the supervisor there is the test's stand-in.
#include "config/uConfiguration.h"
#include "station/FatalErrorPath.h"
#include "station/HalvoraApplication.h"

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <stdexcept>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_probe FOLDER exception|segv|abort [FIRST_ARGUMENT]\n");
        return 2;
    }
    THalvoraApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    TConfigurationEnvironment environment = TConfigurationEnvironment::FromApplication();
    environment.executableFile = folder + QStringLiteral("/halvora");
    environment.currentFolder = folder;
    environment.arguments.clear();
    if (argc > 3)
        environment.arguments << QString::fromLocal8Bit(argv[3]);
    PrepareConfiguration(std::move(environment));
    TConfiguration &conf = GetConfiguration();
    TFatalErrorPath::Prepare({conf.SupervisorProgram(), conf.SupervisorArguments(true)}, conf.LogFolder());
    TFatalErrorPath::InstallSignalHandlers();

    QTimer::singleShot(0, [mode] {
        if (mode == u"exception")
            throw std::runtime_error("boom in a slot");
        if (mode == u"segv") {
            volatile int *nowhere = nullptr;
            *nowhere = 1;
        }
        if (mode == u"abort")
            std::abort();
    });
    return app.exec();
}
