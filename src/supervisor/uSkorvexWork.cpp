/*
 * Runs the supervisor's work as a chain of timers. Start reads the settings and arguments, then
 * arms fTimer0 with either the StartSec delay or the regular interval. Timer0Timer hides or
 * minimises the window and branches: service-style names get an elevated service script, a plain
 * process name with a handed-over unit asks systemd, and everything else goes on to Timer1Timer,
 * which kills. Timer2Timer then either finishes or, with RESTART, kills again until the name is
 * gone and starts it anew. Every path ends in Finish, which runs once and emits Finished.
 */
#include "uSkorvexWork.h"

#include "uKillName.h"
#include "uServiceBatch.h"
#include "uUsage.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <cstdio>

namespace {

QString timeStamp()
{
    return QTime::currentTime().toString(QStringLiteral("hh.mm.ss"));
}

} // namespace

TSkorvexWork::TSkorvexWork(IProcessSystem &processes, TServiceHost serviceHost, QString ownFolder,
                           TSkorvexIntervals intervals, QObject *parent)
    : QObject(parent), fProcesses(processes), fServiceHost(std::move(serviceHost)),
      fOwnFolder(WithTrailingSeparator(std::move(ownFolder))), fIntervals(intervals)
{
    connect(&fTimer0, &QTimer::timeout, this, &TSkorvexWork::Timer0Timer);
    connect(&fTimer1, &QTimer::timeout, this, &TSkorvexWork::Timer1Timer);
    connect(&fTimer2, &QTimer::timeout, this, &TSkorvexWork::Timer2Timer);
    fTimer0.setInterval(fIntervals.timer0Ms);
    fTimer1.setInterval(fIntervals.timer1Ms);
    fTimer2.setInterval(fIntervals.timer2Ms);
    fErrorShown.setSingleShot(true);
    fErrorShown.setInterval(fIntervals.errorShownMs);
    // Ends the program with code 1 when nobody answers the error in time.
    connect(&fErrorShown, &QTimer::timeout, this, [this] { Finish(1); });
}

void TSkorvexWork::Start(const QStringList &arguments)
{
    // No first argument, or an empty one: usage is shown and the program exits with code 0.
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        Q_EMIT UsageRequested(SkorvexUsageText());
        Finish(0);
        return;
    }
    Q_EMIT CaptionChanged(arguments.first());
    fSettings = ReadSkorvexSettings(fOwnFolder + QStringLiteral("Skorvex.ini"));
    fArguments = ParseSkorvexArguments(arguments, fOwnFolder);
    // With StartSec 3, a service-style name waits three times startSecondMs.
    fTimer0.setInterval(WaitsBeforeServiceHandling(fArguments) ? fSettings.fTimeStart * fIntervals.startSecondMs
                                                               : fIntervals.timer0Ms);
    fTimer0.start();
}

void TSkorvexWork::Timer0Timer()
{
    // The timers are not single-shot, so each handler stops its own timer first.
    fTimer0.stop();
    if (fArguments.isHide)
        Q_EMIT HideRequested();
    else
        Q_EMIT MinimiseRequested();
    if (Mode() == TSkorvexMode::ServiceName) {
        RunServiceBatch();
        return;
    }
    // List files and service names never reach this branch; only a plain name with a unit set is
    // handed to systemd.
    if (!fServiceUnit.isEmpty() && Mode() == TSkorvexMode::ProcessName) {
        AskServiceManager();
        return;
    }
    fTimer2.setInterval(fIntervals.timer2Ms);
    fTimer1.start();
}

void TSkorvexWork::Timer1Timer()
{
    fTimer1.stop();
    if (Mode() == TSkorvexMode::ListFile) {
        for (const QString &name : ReadKillList(fArguments.prog))
            KillName(fProcesses, name);
    } else {
        KillName(fProcesses, fArguments.prog);
    }
    fTimer2.start();
}

void TSkorvexWork::Timer2Timer()
{
    fTimer2.stop();
    if (!fArguments.isRestart) {
        Finish(0);
        return;
    }
    // Repeats every timer2 interval for as long as a matching process is found, with no limit on
    // attempts.
    if (IsNameRunning(fProcesses, fArguments.prog)) {
        Q_EMIT ProgressChanged(timeStamp() + QStringLiteral(" process ") + fArguments.prog + QStringLiteral(" open "));
        KillName(fProcesses, fArguments.prog);
        fTimer2.start();
        return;
    }
    StartAgain();
}

QStringList TSkorvexWork::RestartArgumentVector(const TSkorvexArguments &arguments)
{
    // dir "/opt/x/", prog "station", param "-a b" and HIDE give ["/opt/x/station", "-a b",
    // "HIDE"]: param stays one element even with spaces.
    QStringList vector{arguments.dir + arguments.prog};
    if (!arguments.param.isEmpty())
        vector.append(arguments.param);
    if (arguments.isHide)
        vector.append(QStringLiteral("HIDE"));
    return vector;
}

void TSkorvexWork::StartAgain()
{
    QString prog = fArguments.prog;
    if (!fArguments.param.isEmpty())
        prog += QLatin1Char(' ') + fArguments.param;
    Q_EMIT ProgressChanged(timeStamp() + QStringLiteral(" run ") + prog);
    // Used only in the error message if the start fails.
    fRestartCommandLine = fArguments.dir + prog + (fArguments.isHide ? QStringLiteral(" HIDE") : QString());
    QString error;
    if (!fProcesses.StartDetached(RestartArgumentVector(fArguments), &error)) {
        // Nobody waits for the restart; leave a trace for whoever looks.
        std::fprintf(stderr, "skorvex: cannot start %s: %s\n", qPrintable(fRestartCommandLine), qPrintable(error));
        Finish(1);
        return;
    }
    Finish(0);
}

// Ending the unit's main process here would look like a crash to the service
// manager, which would then start a second station beside ours.
void TSkorvexWork::AskServiceManager()
{
    // --no-block lets systemctl return without waiting for the job, so success here means only
    // that systemctl was started.
    const QString verb = fArguments.isRestart ? QStringLiteral("restart") : QStringLiteral("stop");
    Q_EMIT ProgressChanged(timeStamp() + QStringLiteral(" systemctl ") + verb + u' ' + fServiceUnit);
    QString error;
    const QStringList command{
        QStringLiteral("systemctl"), QStringLiteral("--user"), QStringLiteral("--no-block"), verb, fServiceUnit};
    if (!fProcesses.StartDetached(command, &error)) {
        Fail(QStringLiteral("cannot start systemctl: ") + error);
        return;
    }
    Finish(0);
}

void TSkorvexWork::RunServiceBatch()
{
    TServiceBatchInput input;
    input.prog = fArguments.prog;
    input.apolloCommand = fSettings.fApollo;
    // While the stop marker exists, the script only stops.
    input.restart = !QFileInfo::exists(ServiceStopMarkerPath(fSettings.TempFolder));
    input.processes = fProcesses.Processes();
    input.servicePid = fServiceHost.ServicePid;
    // The script's file name varies with the current second.
    const QString path = ServiceScriptPath(fSettings.TempFolder, QTime::currentTime().second());
    try {
        BuildServiceBatch(input).WriteTo(path);
        // The script is written before the runner check, so the file exists even when no runner is
        // set.
        if (!fServiceHost.RunElevated)
            throw EElevatedStart("no elevated runner");
        fServiceHost.RunElevated(path);
    } catch (const std::exception &error) {
        Fail(QString::fromUtf8(error.what()));
        return;
    }
    Finish(0);
}

// Nobody may be at the screen, and a supervisor that never ends blocks the
// next one: the error is logged, shown for a limited time only (not at all
// with HIDE), and the program ends with code 1.
void TSkorvexWork::Fail(const QString &message)
{
    std::fprintf(stderr, "skorvex: %s\n", qPrintable(message));
    Q_EMIT ProgressChanged(message);
    if (fArguments.isHide) {
        Finish(1);
        return;
    }
    // Started before the box appears, so the program ends even if nobody answers.
    fErrorShown.start();
    Q_EMIT ErrorRaised(message);
}

void TSkorvexWork::ErrorAcknowledged()
{
    Finish(1);
}

void TSkorvexWork::Finish(int exitCode)
{
    // Several paths reach Finish. For example, Finished closes the error box, whose finished
    // signal calls ErrorAcknowledged and Finish(1) again. The flag is set before the signal is
    // emitted, so the second call returns here and keeps the first exit code.
    if (fFinished)
        return;
    fFinished = true;
    fTimer0.stop();
    fTimer1.stop();
    fTimer2.stop();
    fErrorShown.stop();
    Q_EMIT Finished(exitCode);
}
