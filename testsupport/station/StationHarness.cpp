/*
 * Builds a throwaway station for tests around a temporary data folder. TStationFolder writes a
 * halvora.ini there from TStationOptions, copies the shipped def and sounds folders, and installs
 * a shell script under the supervisor's name that records each start; its readers later return
 * what that script and the station left behind. TWardsim runs the simulator binary against the
 * broker and keeps its merged output, so WaitListening can poll it. TStation prepares the
 * configuration for a folder, builds the system services and the main form with the test's
 * prompts, and routes the fatal-error path through its restart service until it is destroyed.
 */
#include "StationHarness.h"

#include "broker/BrokerAddress.h"
#include "config/uConfiguration.h"
#include "station/FatalErrorPath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <csignal>

namespace station_harness {

std::optional<QString> RecordingPrompts::ChooseDepartment(const QString &aDepartmentList)
{
    // Each offered list is kept in order; the answer is the same Department every time, so a test
    // can make the prompt return no value.
    OfferedDepartments << aDepartmentList;
    return Department;
}

bool RecordingPrompts::Confirm(const QString &aQuestion)
{
    // Every question gets the same ConfirmAnswer.
    Questions << aQuestion;
    return ConfirmAnswer;
}

namespace {

// Only regular files at the top level are copied, and QFile::copy does not replace a file that
// already exists.
void CopyFolder(const QString &aFrom, const QString &aTo)
{
    QDir().mkpath(aTo);
    for (const QString &name : QDir(aFrom).entryList(QDir::Files))
        QFile::copy(aFrom + u'/' + name, aTo + u'/' + name);
}

// The [STOMP] keys that get a topic of their own when the options name none.
const char *const kKeys[] = {"INSTALLATION_QUEUE",
                             "ECHO_QUEUE",
                             "ALARM_QUEUE",
                             "BED_QUEUE",
                             "DEVICE_QUEUE",
                             "DEVICEDETAIL_QUEUE",
                             "ECHO_ALARMLIST",
                             "PUMPSLIST_QUEUE"};

} // namespace

TStationFolder::TStationFolder(const TStationOptions &aOptions)
{
    FDestinations = aOptions.Destinations;
    // When no destinations are given, each key's base is its first underscore-separated part in
    // lower case: "DEVICEDETAIL_QUEUE" gives "devicedetail". When the options name any
    // destinations, only those are written.
    if (FDestinations.empty())
        for (const char *key : kKeys)
            FDestinations[QString::fromLatin1(key)] =
                halvora::test::uniqueDestination(QString::fromLatin1(key).toLower().section(u'_', 0, 0));
    // Path() ends in '/', so these land as def and sounds inside the temporary folder.
    CopyFolder(QStringLiteral(HALVORA_BIN_DIR "/def"), Path() + QStringLiteral("def"));
    CopyFolder(QStringLiteral(HALVORA_BIN_DIR "/sounds"), Path() + QStringLiteral("sounds"));

    QFile ini(Path() + QStringLiteral("halvora.ini"));
    ini.open(QIODevice::WriteOnly);
    QTextStream out(&ini);
    // The sections follow in this order: SETTING, CORVANE, STOMP with its destination keys,
    // LAYOUT_1, an optional ESCALATION, and then one section per bed.
    out << "[SETTING]\nDEBUG=" << aOptions.Debug << "\nLANGUAGE=" << aOptions.Language << "\n";
    // The shipped passwords (encrypted), as a new station has them.
    QFile defaults(QStringLiteral(HALVORA_BIN_DIR "/def/halvora.ini"));
    defaults.open(QIODevice::ReadOnly);
    const QStringList defaultLines = QString::fromUtf8(defaults.readAll()).split(u'\n');
    // The lines are split on '\n' alone, so trimmed() strips any trailing '\r'. The PSW lines land
    // in [SETTING] because [CORVANE] has not been written yet.
    for (const QString &line : defaultLines)
        if (line.startsWith(QStringLiteral("PSW")))
            out << line.trimmed() << '\n';
    out << "[CORVANE]\nIP=" << aOptions.Host << "\nDEPARTMENT=" << aOptions.Department << "\nPIN=" << aOptions.Pin
        << "\n";
    out << "[STOMP]\nPORT=" << aOptions.BrokerPort << "\nLOGIN=guest\n";
    // Extra STOMP lines come after LOGIN and before the destination keys. The map writes those
    // keys in sorted order.
    for (const QString &line : aOptions.StompLines)
        out << line << '\n';
    for (const auto &[key, topic] : FDestinations)
        out << key << '=' << topic << '\n';
    out << "[LAYOUT_1]\nSOUND_ACTIVE=" << (aOptions.SoundActive ? 1 : 0)
        << "\nSOUND_DISCONNECTION=sounds/disconnection.wav\nMAX_ROW=20\nMAX_COL=8\n";
    // The ALARM_ROW_BUTTON_ lines are copied under either flag; BED_, other ALARM_ and
    // DEVICE_ALARM_HEIGHT lines only with ShippedTiles. All of them fall under [LAYOUT_1].
    if (aOptions.RowButtons || aOptions.ShippedTiles)
        for (const QString &line : defaultLines)
            if (line.startsWith(QStringLiteral("ALARM_ROW_BUTTON_")) ||
                (aOptions.ShippedTiles &&
                 (line.startsWith(QStringLiteral("BED_")) || line.startsWith(QStringLiteral("ALARM_")) ||
                  line.startsWith(QStringLiteral("DEVICE_ALARM_HEIGHT")))))
                out << line.trimmed() << '\n';
    if (!aOptions.EscalationLines.isEmpty())
        out << "[ESCALATION]\n" << aOptions.EscalationLines.join(u'\n') << '\n';
    // Beds fill the grid eight per row: bed 1 gives [1,1], bed 8 gives [1,8] and bed 9 gives
    // [2,1]. Names are padded to two digits (BED09), while bed 100 gives BED100.
    for (int i = 1; i <= aOptions.Beds; ++i)
        out << '[' << ((i - 1) / 8 + 1) << ',' << ((i - 1) % 8 + 1) << "]\nBED=BED"
            << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) << '\n';
    out.flush();
    ini.close();

    QFile supervisor(Path() + QString::fromLatin1(TConfiguration::SupervisorName));
    supervisor.open(QIODevice::WriteOnly);
    // The script appends its argument line to supervisor-starts.txt. It writes one argument per
    // line to a temporary file and then renames that file, so a reader of supervisor-argv.txt
    // never sees a half-written list.
    supervisor.write("#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/supervisor-starts.txt\"\n"
                     ": > \"$(dirname \"$0\")/supervisor-argv.tmp\"\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/supervisor-argv.tmp\"; done\n"
                     "mv \"$(dirname \"$0\")/supervisor-argv.tmp\" \"$(dirname \"$0\")/supervisor-argv.txt\"\n");
    supervisor.close();
    supervisor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList TStationFolder::WardsimDestinations() const
{
    QStringList arguments;
    // Two arguments per destination, "--destination" and "KEY=topic", in key order.
    for (const auto &[key, topic] : FDestinations)
        arguments << QStringLiteral("--destination") << key + u'=' + topic;
    return arguments;
}

QString TStationFolder::SupervisorArguments() const
{
    QFile file(Path() + QStringLiteral("supervisor-argv.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int TStationFolder::SupervisorStarts() const
{
    QFile file(Path() + QStringLiteral("supervisor-starts.txt"));
    // The echo ends each start with a newline, so the newline count is the number of starts, and 0
    // before any.
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

QString TStationFolder::IniText() const
{
    QFile file(Path() + QStringLiteral("halvora.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString TStationFolder::FatalLog() const
{
    QString text;
    const QDir log(Path() + QStringLiteral("log"));
    // All fatal-error logs are joined in the order entryList gives them; unreadable files are
    // skipped, and the result is empty when there are none.
    for (const QString &name : log.entryList({QStringLiteral("WEBERROR_HLV_*.LOG")}, QDir::Files)) {
        QFile file(log.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

TWardsim::TWardsim(QStringList aArguments, int aBrokerPort)
{
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    // Host and port come first, then the caller's arguments. A port of 0 or less falls back to the
    // test broker's port, and merged channels put stderr into Log too.
    FProcess.start(QStringLiteral(WARDSIM_BINARY),
                   QStringList{QStringLiteral("--host"),
                               halvora::test::brokerHost(),
                               QStringLiteral("--port"),
                               QString::number(aBrokerPort > 0 ? aBrokerPort : halvora::test::brokerPort())} +
                       aArguments);
}

TWardsim::~TWardsim()
{
    // Asks the process to end, waits up to 5 s, kills it if it is still running, then waits up to
    // 2 s more.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
        FProcess.waitForFinished(2000);
    }
}

QString TWardsim::Log()
{
    // readAll drains what has arrived, so FLog holds the whole output across calls; reading the
    // process elsewhere would leave gaps here.
    FLog += QString::fromUtf8(FProcess.readAll());
    return FLog;
}

bool TWardsim::WaitListening(int aMs)
{
    QElapsedTimer timer;
    timer.start();
    // Checks the accumulated log, so a line printed before this call still counts; waits at most
    // 50 ms for more output between checks.
    while (timer.elapsed() < aMs) {
        if (Log().contains(QStringLiteral("listening on")))
            return true;
        FProcess.waitForReadyRead(50);
    }
    return false;
}

void TWardsim::Signal(int aSignal)
{
    ::kill(pid_t(FProcess.processId()), aSignal);
}

TStation::TStation(const TStationFolder &aFolder, IStationPrompts &aPrompts, TMainFormServices aServices,
                   const std::function<void(TConfiguration &)> &aAdjust)
    : TStation(aFolder.Path(), aPrompts, std::move(aServices), aAdjust)
{
}

TStation::TStation(const QString &aFolderPath, IStationPrompts &aPrompts, TMainFormServices aServices,
                   const std::function<void(TConfiguration &)> &aAdjust)
{
    // Points the executable and the current folder at the data folder and clears the arguments, so
    // PrepareConfiguration sees neither the test binary's place nor its command line.
    const QString folder = aFolderPath.endsWith(u'/') ? aFolderPath : aFolderPath + u'/';
    TConfigurationEnvironment environment = TConfigurationEnvironment::FromApplication();
    environment.executableFile = folder + QStringLiteral("halvora");
    environment.currentFolder = folder;
    environment.arguments.clear();
    PrepareConfiguration(std::move(environment));
    TConfiguration &configuration = GetConfiguration();
    // aAdjust runs after the configuration is read and before services are built, so its changes
    // reach both the services and the form.
    if (aAdjust)
        aAdjust(configuration);
    FSystem = TSystemServices::Build(configuration);
    // The destructor undoes this after the form is gone.
    TFatalErrorPath::StopThrough(FSystem.Restart.get());
    aServices.Configuration = &configuration;
    aServices.Sound = FSystem.Sound.get();
    aServices.Restart = FSystem.Restart.get();
    aServices.Trace = FSystem.Trace.get();
    // The prompts are held by reference and must outlive the station.
    aServices.Prompts = &aPrompts;
    // A registration lost to a loaded machine is tried again sooner in tests.
    if (aServices.RegistrationRetryMs == TMainFormServices{}.RegistrationRetryMs)
        aServices.RegistrationRetryMs = 2000;
    // The lambda keeps its own share of the flag, so Terminated() reads what the form set.
    aServices.Terminate = [flag = FTerminated] { *flag = true; };
    FForm = std::make_unique<TMainForm>(std::move(aServices));
}

TStation::~TStation()
{
    // The form goes first, so it can still reach the fatal-error path and the services while it
    // closes.
    FForm.reset();
    TFatalErrorPath::StopThrough(nullptr);
}

qint64 LogLineTime(const QString &aLine)
{
    // Reads the first 23 characters in the given format as local time.
    return QDateTime::fromString(aLine.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toMSecsSinceEpoch();
}

QStringList LinesWith(const QString &aLog, const QString &aText)
{
    QStringList lines;
    // The match is case-sensitive, and lines keep their order.
    for (const QString &line : aLog.split(u'\n'))
        if (line.contains(aText))
            lines << line;
    return lines;
}

} // namespace station_harness
