#pragma once
// The two ways an unhandled error ends in a restart by the supervisor:
// an exception that reaches the event loop (a fatal-error log line, then a
// six-second countdown in a status window), and a fatal signal (the log line
// and the supervisor's start with async-signal-safe calls only, from a
// command line prepared at start-up).

#include <QString>
#include <QStringList>

#include <functional>

class IRestartService;

struct TSupervisorCall {
    QString Program;
    QStringList Arguments; // one argument each; no shell ever sees them
};

class TFatalErrorPath {
public:
    // What the station restarts with and where its fatal-error log lives.
    // Prepares the fatal-signal command line too; call again when they change.
    static void Prepare(const TSupervisorCall &aRestart, const QString &aLogFolder);

    // The application's unhandled-exception handler: writes the log line and
    // opens a new status window counting down to the restart.
    static void CVException(const QString &aMessage);

    // The station's restart service, through which the status window's stop
    // ends the station (its journal rows first, and only once); none: the
    // stop form of the prepared command line is started directly.
    static void StopThrough(IRestartService *aRestart);

    // Writes "hh.nn.ss: AV:" + message to the log of the current hour.
    static void WriteFatalLine(const QString &aMessage);

    // The local time's offset used by the signal handler's log name; call
    // now and then so a change to or from summer time is followed.
    static void RefreshUtcOffset();

    // SIGSEGV, SIGABRT, SIGBUS and SIGFPE: log line, supervisor started in
    // restart mode, then the signal's default action.
    static void InstallSignalHandlers();

    // While armed, an exit() called on this thread (Qt's display plugin calls
    // it when the X server goes away) writes a fatal-error log line and ends
    // the process at once with code 1, before any exit handler frees what the
    // window and the station's threads still use. The application object arms
    // it for its lifetime, so a return from main() passes.
    static void GuardUnexpectedExit(bool aArmed);

    // Starts the supervisor (tests replace it).
    static std::function<void(const TSupervisorCall &)> &StartSupervisor();

    // Told each unexpected error as its countdown to the restart begins
    // (the station's journal); empty by default.
    static std::function<void(const QString &aMessage)> &UnexpectedErrorNoted();
};

class IJournalSink;

// From now on each unexpected error, whose countdown ends in a restart, is a
// Restart row of its own in aJournal (nullptr: no longer). The station still
// runs then, so the row is written as any other.
void JournalUnexpectedErrors(IJournalSink *aJournal);
