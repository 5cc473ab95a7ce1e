#pragma once
// Where the station's files are, as the start's arguments and folders name
// them. Every folder ends with the native separator.
#include <QString>

struct TConfigFolders {
    QString fIniFileName;    // halvora.ini in the settings folder
    QString fDefFileName;    // def/halvora.def, named when a first start installs the defaults
    QString fIni;            // "ini" and a separator when the data folder is the default one
    QString fDirProgram;     // the data folder: dir= or the first argument, else ini/ by the settings
    QString fDirDemoProgram; // the same as fDirProgram
    QString fDirExe;         // the program's folder
    QString fDirSettings;    // halvora.ini, halvora.key and ini/: the program's folder unless told otherwise
    QString fMonitorProgram; // the monitor= argument, empty without one
    QString fLayoutProgram;  // the layout= argument, empty without one
};
