// halvora: the ward nurse station.
#include "config/uConfiguration.h"
#include "station/FatalErrorPath.h"
#include "station/HalvoraApplication.h"
#include "station/MainForm.h"
#include "station/StationEnvironment.h"
#include "station/StationPrompts.h"

#include <QStyleFactory>
#include <QTimer>

int main(int argc, char *argv[])
{
    THalvoraApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Halvora"));
    PrepareConfiguration(StationConfigurationEnvironment());
    TConfiguration &conf = GetConfiguration();
    TFatalErrorPath::Prepare({conf.SupervisorProgram(), conf.SupervisorArguments(true)}, conf.LogFolder());
    TFatalErrorPath::InstallSignalHandlers();
    QTimer utcOffset;
    QObject::connect(&utcOffset, &QTimer::timeout, &TFatalErrorPath::RefreshUtcOffset);
    utcOffset.start(10 * 60 * 1000);

    QtStationPrompts prompts;
    TMainFormServices services;
    services.Prompts = &prompts;
    services.Terminate = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    int result = 0;
    {
        TMainForm form(std::move(services));
        // Cancel on a start-up prompt ends the station before it shows.
        if (!form.Ending())
            form.ShowOnConfiguredMonitor();
        result = app.exec();
    }
    return result;
}
