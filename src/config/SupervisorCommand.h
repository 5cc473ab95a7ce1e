#pragma once
// The supervisor's command line: the restart and stop forms as they are
// logged, and the same pieces as the argument vector the supervisor gets.
#include "config/ConfigServices.h"

#include <QString>
#include <QStringList>

class TConfiguration;

class TSupervisorCommand {
public:
    // aProgramFolder ends with the separator; aArguments are the station's
    // own command-line arguments after its name.
    TSupervisorCommand(QString aProgramFolder, QString aExecutableFile, QStringList aArguments);
    static TSupervisorCommand Of(const TConfiguration &aConfiguration);

    QString Program() const; // program folder + supervisor name
    QStringList Arguments(bool aRestart) const;
    QString RestartCommandLine() const; // a restart asked for
    QString StopCommandLine() const;    // the station's end asked for
    QString FatalCommandLine() const;   // a fatal error's restart

    // Logs when the supervisor cannot be started.
    void Start(IProcessStarter &aStarter, bool aRestart) const;

private:
    QString StationFolderPiece() const;
    QString ParamPiece() const;
    QString ExecutableName() const;

    QString FProgramFolder;
    QString FExecutableFile;
    QStringList FStationArguments;
};
