// halvora: the ward nurse station.
#include "config/SystemServices.h"
#include "config/uConfiguration.h"
#include "journal/JournalFiles.h"
#include "journal/JournalWriter.h"
#include "logging/uLogger.h"
#include "station/FatalErrorPath.h"
#include "station/HalvoraApplication.h"
#include "station/LinkFromConfiguration.h"
#include "station/MainForm.h"
#include "station/StationEnvironment.h"
#include "station/StationJournal.h"
#include "station/StationMessages.h"
#include "station/StationPrompts.h"
#include "station/StationTileLoad.h"

#include <QDir>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char *argv[])
{
    THalvoraApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Halvora"));
    // What the configuration has to say at its load waits for the window.
    station_messages::HoldFor(nullptr);
    PrepareConfiguration(StationConfigurationEnvironment());
    TConfiguration &conf = GetConfiguration();
    // Built from the loaded settings; they outlive the window, which frees
    // the configuration as it goes.
    const TSystemServices system = TSystemServices::Build(conf);
    const TSupervisorCommand &supervisor = system.Restart->Command();
    TFatalErrorPath::Prepare({supervisor.Program(), supervisor.Arguments(true)}, conf.LogFolder());
    TFatalErrorPath::StopThrough(system.Restart.get());
    TFatalErrorPath::InstallSignalHandlers();
    QTimer utcOffset;
    QObject::connect(&utcOffset, &QTimer::timeout, &TFatalErrorPath::RefreshUtcOffset);
    utcOffset.start(10 * 60 * 1000);

    // The journal lives beside log/, below the folder the station starts from.
    TJournal journal(TJournalOptions{DefaultJournalPath(QDir::currentPath()), conf.Setting().fJournalDays});
    QObject::connect(&journal, &TJournal::Fault, [](const QString &aText) { LogError(aText); });
    // The chain's head, beside the system log: verify --witness reads either.
    QObject::connect(&journal, &TJournal::Witnessed, [](const QString &aLine) { LogError(aLine); });
    journal.RecordMissed(CrashRestartsInFolder(conf.LogFolder()));
    JournalUnexpectedErrors(&journal);
    TJournalEvent started = JournalEvent(TJournalKind::StationStarted);
    started.Detail = StationFileVersion();
    journal.Record(started);

    QtStationPrompts prompts;
    TMainFormServices services;
    services.Configuration = &conf;
    services.Sound = system.Sound.get();
    services.Restart = system.Restart.get();
    services.Trace = system.Trace.get();
    services.Prompts = &prompts;
    services.Journal = &journal;
    services.JournalPath = journal.Path();
    services.Terminate = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    int result = 0;
    {
        TMainForm form(std::move(services));
        ShowJournalNotices(journal, form);
        const auto tileLoads = ShowTileLoads(form, journal.Path(), conf);
        // Cancel on a start-up prompt ends the station before it shows.
        if (!form.Ending())
            form.ShowOnConfiguredMonitor();
        result = app.exec();
    }
    JournalUnexpectedErrors(nullptr);
    TFatalErrorPath::StopThrough(nullptr);
    return result;
}
