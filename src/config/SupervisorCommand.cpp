#include "config/SupervisorCommand.h"

#include "config/ConfigLog.h"
#include "config/ConfigValues.h"
#include "config/uConfiguration.h"

#include <QFileInfo>

#include <utility>

namespace {

const QString Quote = QStringLiteral("\"");

// A dir= argument, or a bare one that the restarted station takes as its data
// folder. monitor= and layout= carry a number or a name, which a trailing
// separator would spoil.
bool IsFolderArgument(const QString &argument)
{
    const QString lower = argument.toLower();
    return lower.contains(u"dir=") || !(lower.contains(u"monitor=") || lower.contains(u"layout="));
}

} // namespace

TSupervisorCommand::TSupervisorCommand(QString aProgramFolder, QString aExecutableFile, QStringList aArguments)
    : FProgramFolder(std::move(aProgramFolder)), FExecutableFile(std::move(aExecutableFile)),
      FStationArguments(std::move(aArguments))
{
}

TSupervisorCommand TSupervisorCommand::Of(const TConfiguration &aConfiguration)
{
    return TSupervisorCommand(
        aConfiguration.Folders().fDirExe, aConfiguration.ExecutableFile(), aConfiguration.Arguments());
}

QString TSupervisorCommand::Program() const
{
    return FProgramFolder + QLatin1String(TConfiguration::SupervisorName);
}

QString TSupervisorCommand::ExecutableName() const
{
    return QFileInfo(FExecutableFile).fileName();
}

QString TSupervisorCommand::StationFolderPiece() const
{
    return QStringLiteral(" DIR=") + Quote + FProgramFolder + Quote;
}

QString TSupervisorCommand::ParamPiece() const
{
    if (FStationArguments.isEmpty() || FStationArguments.first().isEmpty())
        return QString();
    const QString &first = FStationArguments.first();
    return QStringLiteral(" PARAM=") + (IsFolderArgument(first) ? WithSeparator(first) : first);
}

QString TSupervisorCommand::RestartCommandLine() const
{
    return Program() + u' ' + ExecutableName() + QStringLiteral(" restart ") + StationFolderPiece() + ParamPiece();
}

QString TSupervisorCommand::StopCommandLine() const
{
    return Program() + u' ' + ExecutableName() + StationFolderPiece() + ParamPiece();
}

QString TSupervisorCommand::FatalCommandLine() const
{
    return Program() + u' ' + ExecutableName() + QStringLiteral(" restart") + StationFolderPiece() + ParamPiece();
}

// The pieces of the command line, one argument each, as the supervisor would
// receive them from a command line parser: no shell ever sees them.
QStringList TSupervisorCommand::Arguments(bool aRestart) const
{
    QStringList arguments{ExecutableName()};
    if (aRestart)
        arguments << QStringLiteral("restart");
    arguments << QStringLiteral("DIR=") + FProgramFolder;
    const QString param = ParamPiece();
    if (!param.isEmpty())
        arguments << param.mid(1);
    return arguments;
}

void TSupervisorCommand::Start(IProcessStarter &aStarter, bool aRestart) const
{
    if (!aStarter.StartDetached(Program(), Arguments(aRestart)))
        ConfigLogError(QStringLiteral("Unable to start ") + Program());
}
