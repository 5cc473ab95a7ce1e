#pragma once
// What the supervisor decides and does, apart from its window: argument
// handling, the three timers, killing, waiting and restarting, and the
// service script. The window follows its signals.
#include "platform/process/ProcessSystem.h"
#include "platform/process/ServiceHost.h"
#include "uSkorvexArguments.h"
#include "uSkorvexSettings.h"

#include <QObject>
#include <QTimer>

struct TSkorvexIntervals {
    int timer0Ms = 10;        // first step
    int timer1Ms = 10;        // kill
    int timer2Ms = 1000;      // wait for the process to be gone, then restart
    int startSecondMs = 1000; // one StartSec unit
    int errorShownMs = 30000; // an error stays on screen at most this long
};

class TSkorvexWork : public QObject {
    Q_OBJECT
public:
    // ownFolder: where "Skorvex.ini" is read and the default restart folder.
    TSkorvexWork(IProcessSystem &processes, TServiceHost serviceHost, QString ownFolder,
                 TSkorvexIntervals intervals = {}, QObject *parent = nullptr);

    // The window's first activation with the program's arguments.
    void Start(const QStringList &arguments);

    const TSkorvexArguments &Arguments() const { return fArguments; }
    const TSkorvexSettings &Settings() const { return fSettings; }
    TSkorvexMode Mode() const { return ModeForName(fArguments.prog); }
    const QTimer &Timer0() const { return fTimer0; }
    // The command line started for the restart, once it was started.
    const QString &RestartCommandLine() const { return fRestartCommandLine; }

    // The argument vector for starting the program again: the folder and name
    // are one argument and the parameter another, each exactly as received,
    // so a station's own argument comes back to it unchanged whatever it
    // holds (blanks, quotes).
    static QStringList RestartArgumentVector(const TSkorvexArguments &arguments);

    // The program runs as this systemd user unit: its restart or stop is
    // asked of the service manager, which alone restarts it, and nothing is
    // ended here. Empty: skorvex ends and restarts the program itself.
    void HandOverTo(const QString &serviceUnit) { fServiceUnit = serviceUnit; }

    // The user closed the error shown after ErrorRaised: end now.
    void ErrorAcknowledged();

Q_SIGNALS:
    void CaptionChanged(const QString &caption);
    void ProgressChanged(const QString &progress);
    void UsageRequested(const QString &usage);
    void HideRequested();
    void MinimiseRequested();
    // Shown to the user; the work ends when it is acknowledged or after
    // errorShownMs, whichever comes first. Never raised with HIDE.
    void ErrorRaised(const QString &message);
    void Finished(int exitCode);

private:
    void Timer0Timer();
    void Timer1Timer();
    void Timer2Timer();
    void RunServiceBatch();
    void AskServiceManager();
    void StartAgain();
    void Fail(const QString &message);
    void Finish(int exitCode);

    IProcessSystem &fProcesses;
    TServiceHost fServiceHost;
    QString fOwnFolder;
    TSkorvexIntervals fIntervals;
    TSkorvexArguments fArguments;
    TSkorvexSettings fSettings;
    QString fRestartCommandLine;
    QString fServiceUnit;
    QTimer fTimer0;
    QTimer fTimer1;
    QTimer fTimer2;
    QTimer fErrorShown;
    bool fFinished = false;
};
