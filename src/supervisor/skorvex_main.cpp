// skorvex: ends every process of a name and optionally starts it again.
#include "Main.h"
#include "uSkorvexWork.h"

#include "platform/process/ProcessSystem.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The window may be hidden or minimised while work goes on; the work
    // decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);

    TSystemProcesses processes;
    TSkorvexWork work(processes, TServiceHost{}, QCoreApplication::applicationDirPath());
    // Set by the station's systemd user unit and inherited through the station.
    work.HandOverTo(qEnvironmentVariable("HALVORA_SERVICE_UNIT"));
    TFormkill form(work, QCoreApplication::arguments().mid(1));
    QObject::connect(
        &work,
        &TSkorvexWork::Finished,
        &app,
        [](int exitCode) { QCoreApplication::exit(exitCode); },
        Qt::QueuedConnection);
    form.show();
    return QApplication::exec();
}
