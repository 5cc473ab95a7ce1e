#pragma once
#include "WardMessages.h"
#include "WardRequest.h"
#include "WardScenario.h"
#include "WardState.h"

#include <utility>

// The station's own version in the three parts it compares ("2.4.1").
QString stationVersion();

struct WardServerOptions {
    WardDestinations destinations;
    QString expectedVersion = stationVersion(); // a different one shows the wrong-version stop
    bool seMode = false;                        // department list with mode "SE"
    WardMessages::PumpsListSettings pumps;
    int pumpsBelowSeconds = 3600;                     // a pump is "nearly empty" below this
    double liveAlarmsPerMinute = 6;                   // live ward: new alarms per minute
    QString otherStationPin = QStringLiteral("9001"); // raises the occasional help-me
};

// A kind of alarm the simulated devices raise.
struct WardAlarmKind {
    QString key;
    QString description;
    int severity;
    QString image;
    QString parameter;
    QString value;
};
const QList<WardAlarmKind> &wardAlarmKinds();

// What a scenario step asks of the one running the simulator.
struct ScenarioControl {
    bool pauseKeepAlive = false;
    bool resumeKeepAlive = false;
    bool end = false;
};

// The central server's behaviour: answers to requests and the events of the
// ward, as messages to put on the broker. No I/O and no timers, so tests can
// drive it directly.
class WardServer {
public:
    static constexpr int kAlarmsPerListFrame = 500;

    WardServer(WardState &state, WardServerOptions options);

    const WardServerOptions &options() const { return options_; }
    WardState &state() { return state_; }

    QList<WardMessage> handle(const WardRequest &request);
    // Why the last requests went unanswered (unknown alarm, refused patient ...).
    QStringList takeNotes() { return std::exchange(notes_, {}); }

    WardMessage keepAlive() const { return WardMessages::keepAlive(options_.destinations); }
    // New alarm of the given kind (key of wardAlarmKinds) on a bed, or a system
    // alarm (a "bed" named SYS..., which is also its alarm id); overrides may
    // set id, guid, severity, status, description, image, pins ("listening":
    // the PINs of the stations that listen).
    QList<WardMessage> raiseAlarm(const QString &kindKey, const QString &bedName,
                                  const QMap<QString, QString> &overrides = {});
    QList<WardMessage> changeStatus(const QString &alarmId, int status);
    QList<WardMessage> helpFromOtherStation(const QString &bedName, bool codeBlue, const QString &pin,
                                            const QString &user);
    // One second of the default live ward at wall time nowMs.
    QList<WardMessage> liveTick(qint64 nowMs);
    // One alarm of a storm, stamped with its sequence number and send time;
    // on aBedName, or on a bed chosen by the sequence when empty.
    WardMessage stormAlarm(const StormStamp &stamp, const QString &aBedName = {});
    QList<WardMessage> applyStep(const ScenarioStep &step, ScenarioControl *control);

private:
    QList<WardMessage> answerTakeInCharge(const WardRequest &r);
    QList<WardMessage> answerHelp(const WardRequest &r, bool codeBlue);
    QList<WardMessage> answerHelpInCharge(const WardRequest &r);
    QList<WardMessage> answerPatient(const WardRequest &r);
    const WardBed *randomOccupiedBed();

    WardState &state_;
    WardServerOptions options_;
    QMap<QString, qint64> liveNextStep_; // alarm GUID -> when its next change is due
    QStringList notes_;
    qint64 nextHelpMs_ = 0;
    qint64 nextDeviceFlipMs_ = 0;
    quint64 liveAlarms_ = 0;
    quint64 scenarioStormSent_ = 0;
};

// "TX"/"RX" log helpers: one line per message.
QString describeMessage(const WardMessage &message);
QString describeRequest(const WardRequest &request);
