#pragma once
// The supervisor's command line: the name, the mode it selects, and the
// HIDE / RESTART / DIR= / PARAM= / "now" forms.
#include <QString>
#include <QStringList>

enum class TSkorvexMode { ProcessName, ListFile, ServiceName };

// Service-style names first, then list files (".kill"), else a process name.
TSkorvexMode ModeForName(const QString &name);

// Always ends in the folder separator when not empty.
QString WithTrailingSeparator(QString folder);

struct TSkorvexArguments {
    QString prog;
    QString dir;
    QString param;
    bool isHide = false;
    bool isRestart = false;
    bool isNow = false; // second argument contains "now"
};

// Applies every argument, the first included. dir starts as defaultDir.
TSkorvexArguments ParseSkorvexArguments(const QStringList &arguments, const QString &defaultDir);

// Service and broker names wait StartSec seconds unless "now" was given.
bool WaitsBeforeServiceHandling(const TSkorvexArguments &arguments);
