#pragma once
// A whole station for tests and benchmarks: a data folder of its own with a
// halvora.ini, a stand-in supervisor that records its arguments, the ward
// simulator as a real process on the real broker, and the main window.

#include "config/SystemServices.h"
#include "station/MainForm.h"
#include "station/StationPrompts.h"

#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace station_harness {

// Answers the station's questions as a test says, and records them.
class RecordingPrompts final : public IStationPrompts {
public:
    std::optional<QString> ChooseDepartment(const QString &aDepartmentList) override;
    std::optional<QString> AskServerAddress() override { return ServerAddress; }
    std::optional<QString> AskPassword() override { return Password; }
    bool Confirm(const QString &aQuestion) override;
    void ShowMessage(const QString &aText) override { Messages << aText; }

    std::optional<QString> Department;    // the answer to the department prompt
    std::optional<QString> ServerAddress; // the answer to the address prompt
    std::optional<QString> Password;
    bool ConfirmAnswer = true;
    QStringList OfferedDepartments;
    QStringList Questions;
    QStringList Messages;
};

struct TStationOptions {
    QString Host = QStringLiteral("127.0.0.1");
    int BrokerPort = 61613;
    QString Department = QStringLiteral("ICU");
    QString Pin;
    int Beds = 4;
    bool SoundActive = true;
    int Debug = 0;
    // [SETTING] LANGUAGE; English so that the texts tests expect do not
    // follow the language of the machine running them.
    QString Language = QStringLiteral("English");
    // The shipped take-charge and help buttons on each alarm row.
    bool RowButtons = false;
    // Topics by configuration key; empty: topics of this folder's own. Two
    // folders with the same topics are two stations of one ward.
    std::map<QString, QString> Destinations;
    // More [STOMP] lines ("KEY=value"), e.g. the TLS settings.
    QStringList StompLines;
    // [ESCALATION] lines ("KEY=value"); none: the shipped escalation.
    QStringList EscalationLines;
    // The shipped tile templates and sizes (BED_*, ALARM_*), as a new
    // station has them, for pictures of what a nurse sees.
    bool ShippedTiles = false;
};

// The data folder: halvora.ini (unique destinations per folder, so stations
// share a broker), the shipped defaults and sounds, a stand-in supervisor.
class TStationFolder {
public:
    explicit TStationFolder(const TStationOptions &aOptions);
    QString Path() const { return FDir.path() + u'/'; }
    QString Executable() const { return Path() + QStringLiteral("halvora"); }
    // The ward simulator's --destination arguments for this folder's topics.
    QStringList WardsimDestinations() const;
    const std::map<QString, QString> &Destinations() const { return FDestinations; }
    // The arguments the stand-in supervisor was started with, one per line;
    // empty until it ran.
    QString SupervisorArguments() const;
    // How often the stand-in supervisor was started.
    int SupervisorStarts() const;
    QString IniText() const;
    // Every line of the fatal-error logs.
    QString FatalLog() const;

private:
    QTemporaryDir FDir;
    std::map<QString, QString> FDestinations; // configuration key -> topic
};

// The ward simulator as a process; its log has one stamped line per event.
class TWardsim {
public:
    explicit TWardsim(QStringList aArguments, int aBrokerPort = 0);
    ~TWardsim();
    bool WaitListening(int aMs = 15000);
    QString Log();
    void Signal(int aSignal);
    qint64 Pid() const { return FProcess.processId(); }

private:
    QProcess FProcess;
    QString FLog;
};

// A configuration for the folder, then the main window (not yet shown).
class TStation {
public:
    // aAdjust changes the configuration before the window is made, as a
    // configuration dialog would have in an earlier run.
    // aPrompts: a test's answers, or the station's own prompts (QtStationPrompts).
    TStation(const TStationFolder &aFolder, IStationPrompts &aPrompts, TMainFormServices aServices = {},
             const std::function<void(TConfiguration &)> &aAdjust = {});
    // A data folder made elsewhere (another process's TStationFolder).
    TStation(const QString &aFolderPath, IStationPrompts &aPrompts, TMainFormServices aServices = {},
             const std::function<void(TConfiguration &)> &aAdjust = {});
    ~TStation();
    TMainForm &Form() { return *FForm; }
    // The station's one sound, as its tiles and window play it.
    const ISoundService &Sound() const { return *FSystem.Sound; }
    IRestartService &Restart() const { return *FSystem.Restart; }
    bool Terminated() const { return *FTerminated; }
    void Destroy() { FForm.reset(); }

private:
    std::shared_ptr<bool> FTerminated = std::make_shared<bool>(false);
    TSystemServices FSystem; // outlives the window, as in the program
    std::unique_ptr<TMainForm> FForm;
};

// The time stamp at the start of a wardsim log line, in ms since the epoch.
qint64 LogLineTime(const QString &aLine);
// The lines of aLog containing aText.
QStringList LinesWith(const QString &aLog, const QString &aText);

} // namespace station_harness
