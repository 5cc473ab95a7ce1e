/*
 * Builds a shell script line by line and writes it to disk, with helpers that name the temp
 * folder, the stop marker and the per-second script file. Callers add lines in the order they
 * should run; Text joins them with a final newline, and WriteTo replaces the file with a copy only
 * its owner can read, write and run. Outside names go through ShellQuote, while configured command
 * lines are written as given.
 */
#include "platform/process/ServiceScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

QString DefaultServiceTempFolder()
{
    return QStringLiteral("/quenby/temp");
}

QString ServiceStopMarkerPath(const QString &tempFolder)
{
    return QDir(tempFolder).filePath(QStringLiteral("skorvex.off"));
}

QString ServiceScriptPath(const QString &tempFolder, int seconds)
{
    // Seconds are zero-padded to two digits: 5 gives batchkill05.sh and 42 gives batchkill42.sh.
    return QDir(tempFolder).filePath(QStringLiteral("batchkill%1.sh").arg(seconds, 2, 10, QLatin1Char('0')));
}

QString ShellQuote(const QString &text)
{
    QString quoted = text;
    // Each single quote becomes '\'' (close, escaped quote, reopen), so O'Neil becomes
    // 'O'\''Neil', still one shell word.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

TServiceScript::TServiceScript()
{
    fLines << QStringLiteral("#!/bin/sh");
}

void TServiceScript::NoteStopOnly()
{
    fLines << QStringLiteral("# requested only stop");
}

void TServiceScript::EchoServiceFor(const QString &imageName)
{
    fLines << QStringLiteral("echo ") + ShellQuote(QStringLiteral("Service for ") + imageName);
}

void TServiceScript::RunConfiguredCommand(const QString &commandLine)
{
    fLines << commandLine;
}

void TServiceScript::StopProcess(quint32 pid)
{
    if (pid == 0)
        fLines << QStringLiteral("# no running process found");
    else
        fLines << QStringLiteral("kill -9 %1").arg(pid);
}

void TServiceScript::StartService(const QString &serviceName)
{
    fLines << QStringLiteral("systemctl start -- ") + ShellQuote(serviceName);
}

QString TServiceScript::Text() const
{
    return fLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TServiceScript::WriteTo(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A dangling link is not reported by exists(), hence the extra isSymLink test. Removing first
    // lets NewOnly fail, rather than follow a link, if something appears at the path again.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = Text().toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // Permissions are set even after a failed write. The exception comes only once the file is
    // closed.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    file.close();
    if (!written)
        throw std::runtime_error("cannot write " + path.toStdString());
}
