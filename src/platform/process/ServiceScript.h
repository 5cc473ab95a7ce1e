#pragma once
// The script that stops (and starts again) system services with elevated
// rights: a shell script here, run as root through the elevated runner.
#include <QString>
#include <QStringList>

// Folder of the stop marker and of the scripts when none is configured.
QString DefaultServiceTempFolder();
// While this file exists in the temp folder services are only stopped.
QString ServiceStopMarkerPath(const QString &tempFolder);
// "batchkill" + two-digit seconds, so runs in quick succession differ.
QString ServiceScriptPath(const QString &tempFolder, int seconds);

// Quotes a text as one shell word: outside names never become shell syntax.
QString ShellQuote(const QString &text);

class TServiceScript {
public:
    TServiceScript();
    void NoteStopOnly();
    void EchoServiceFor(const QString &imageName);
    // A configured command line, written as the administrator gave it.
    void RunConfiguredCommand(const QString &commandLine);
    // pid 0 means no process was found: no kill line then, since "kill 0"
    // would end the caller's whole process group.
    void StopProcess(quint32 pid);
    void StartService(const QString &serviceName);

    const QStringList &Lines() const { return fLines; }
    QString Text() const;
    // Replaces any file at path (never writing through a link left there) and
    // makes it readable and runnable by its owner only. Throws
    // std::runtime_error when the file cannot be written.
    void WriteTo(const QString &path) const;

private:
    QStringList fLines;
};
