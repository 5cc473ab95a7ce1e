// A station process that fails on purpose, for the fatal-error path tests:
// crash_probe FOLDER exception|segv|segv-threads|abort|heap [FIRST_ARGUMENT]
// The configuration lives in FOLDER, as the station's would beside its
// program; the supervisor there is the test's stand-in.
#include "config/SystemServices.h"
#include "config/uConfiguration.h"
#include "station/FatalErrorPath.h"
#include "station/HalvoraApplication.h"

#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_probe FOLDER exception|segv|segv-threads|abort|heap [FIRST_ARGUMENT]\n");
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
    // As the program's start has them.
    const TSystemServices services = TSystemServices::Build(conf);
    const TSupervisorCommand &supervisor = services.Restart->Command();
    TFatalErrorPath::Prepare({supervisor.Program(), supervisor.Arguments(true)}, conf.LogFolder());
    TFatalErrorPath::StopThrough(services.Restart.get());
    TFatalErrorPath::InstallSignalHandlers();

    QTimer::singleShot(0, [mode] {
        if (mode == u"exception")
            throw std::runtime_error("boom in a slot");
        if (mode == u"segv") {
            volatile int *nowhere = nullptr;
            *nowhere = 1;
        }
        if (mode == u"segv-threads") {
            // Two threads fault at the same moment.
            static std::atomic<bool> go{false};
            const auto fault = [] {
                while (!go.load()) {
                }
                volatile int *nowhere = nullptr;
                *nowhere = 1;
            };
            std::thread first(fault), second(fault);
            go = true;
            first.join();
            second.join();
        }
        if (mode == u"abort")
            std::abort();
        if (mode == u"heap") {
            // A chunk too big for the per-thread caches, freed twice: the
            // allocator finds the corruption while it holds its arena lock
            // and aborts from there. It takes that lock only once the
            // process has had a second thread, as the station always has.
            std::thread([] {}).join();
            void *volatile chunk = std::malloc(4096);
            void *volatile neighbour = std::malloc(4096); // keeps the chunk off the top of the heap
            std::free(chunk);
            std::free(chunk);
            std::free(neighbour);
        }
    });
    const int result = app.exec();
    TFatalErrorPath::StopThrough(nullptr);
    return result;
}
