#pragma once
// "Skorvex.ini" beside the program, section [service].
#include <QString>

struct TSkorvexSettings {
    QString fApollo;    // ApolloService: command controlling the broker service
    int fTimeStart = 3; // StartSec: seconds before a service-style name is handled
    QString TempFolder; // TempFolder: stop marker and service scripts
};

TSkorvexSettings DefaultSkorvexSettings();
// Defaults for a missing file, a missing key, and StartSec 0 or not a number.
TSkorvexSettings ReadSkorvexSettings(const QString &iniPath);
