/*
 * Answers station requests and produces the ward's own traffic: alarms, status changes,
 * take-in-charge notices and help calls, all built through WardMessages with the configured
 * destinations. The ward itself lives in the shared WardState, which WardServer reads and changes.
 * WardServer keeps only its live-mode schedules, a storm counter for scenario steps, and notes
 * that the caller collects with takeNotes after each request. handle dispatches on the request
 * kind, liveTick makes random activity for the live mode, applyStep runs one scenario step, and
 * stormAlarm adds one stamped alarm. A request naming an unknown alarm, bed or help call is noted
 * rather than answered.
 */
#include "WardServer.h"

#include <QDateTime>

namespace {

// Colours as the station's tiles read them (blue-green-red integers).
int colourFor(int severity)
{
    // Severities 1 to 4 have a colour; any other severity gives 0.
    switch (severity) {
    case 1:
        return 0x0000FF; // red
    case 2:
        return 0x096DFF; // orange
    case 3:
        return 0x00FFFF; // yellow
    case 4:
        return 0xFFFF00; // aqua
    default:
        return 0;
    }
}

QString userFor(const QString &pin)
{
    // The user name shown for a station's nurse: PIN 17 gives "Station 17".
    return QStringLiteral("Station ") + pin;
}

bool isSystemAlarm(const QString &bedName)
{
    // Names starting with "SYS" need no bed in the ward. raiseAlarm also uses such a name as the
    // alarm id, so raising it again reopens the same alarm.
    return bedName.startsWith(QLatin1String("SYS"));
}

} // namespace

QString stationVersion()
{
    // The version is fixed by a build-time macro, not read at run time.
    return QStringLiteral(WARDSIM_STATION_VERSION);
}

const QList<WardAlarmKind> &wardAlarmKinds()
{
    // Each entry holds key, description, severity, image, parameter name and parameter value. The
    // order matters, because liveTick draws from every entry but the last and stormAlarm cycles
    // through all of them by sequence.
    static const QList<WardAlarmKind> kinds{
        {QStringLiteral("spo2_low"), QStringLiteral("SpO2 Low"), 1, {}, QStringLiteral("SpO2"), QStringLiteral("84 %")},
        {QStringLiteral("hr_high"), QStringLiteral("HR High"), 2, {}, QStringLiteral("HR"), QStringLiteral("142 bpm")},
        {QStringLiteral("nibp_high"),
         QStringLiteral("NIBP High"),
         3,
         {},
         QStringLiteral("NIBP"),
         QStringLiteral("182/104 mmHg")},
        {QStringLiteral("occlusion"),
         QStringLiteral("Occlusion"),
         1,
         QStringLiteral("Occlusion_06"),
         QStringLiteral("Pressure"),
         QStringLiteral("900 mmHg")},
        {QStringLiteral("syringe_nearly_empty"),
         QStringLiteral("Nearly Empty Syringe"),
         3,
         QStringLiteral("Nearly_Empty_Syringe_06"),
         QStringLiteral("Time left"),
         QStringLiteral("00:04:30")},
        {QStringLiteral("low_battery"),
         QStringLiteral("Low Battery"),
         4,
         QStringLiteral("Low_Battery_06"),
         QStringLiteral("Battery"),
         QStringLiteral("8 %")},
        {QStringLiteral("comm_lost"),
         QStringLiteral("Communication lost"),
         6,
         QStringLiteral("LinkInterruption_06"),
         {},
         {}},
    };
    return kinds;
}

WardServer::WardServer(WardState &state, WardServerOptions options) : state_(state), options_(std::move(options)) {}

QList<WardMessage> WardServer::handle(const WardRequest &r)
{
    const auto &d = options_.destinations;
    const QString pin = r.pin();
    const QString dep = r.value(QStringLiteral("dep"));
    using K = WardRequestKind;
    switch (r.kind) {
    case K::RegistrationStep1:
        return {WardMessages::departmentList(
            d, state_.options().departments, options_.seMode ? QStringLiteral("SE") : QString())};
    case K::RegistrationStep2:
        return {WardMessages::pinAnswer(d, state_.registerStation(r.value(QStringLiteral("mac")), dep))};
    case K::StationVersion:
        // The version is recorded even without a PIN, but only a station with a PIN gets its
        // command answer.
        state_.recordVersion(pin, r.value(QStringLiteral("vers")), r.value(QStringLiteral("Device")));
        if (pin.isEmpty())
            return {};
        return {WardMessages::stationCommand(d, pin, options_.expectedVersion, options_.pumps)};
    case K::Echo:
        state_.recordEcho(pin);
        return {};
    case K::TechConfirmation:
        state_.recordConfirmation(pin, r.value(QStringLiteral("guid")));
        return {};
    case K::BedList:
        // The trimmed "bed" code (1, 5 or 6) is passed on, and without a "dep" header the ward's
        // own department is used.
        return {WardMessages::bedList(d,
                                      state_.beds(),
                                      r.value(QStringLiteral("bed")).trimmed(),
                                      dep.isEmpty() ? state_.options().department : dep)};
    case K::DeviceList:
        // DeviceList reads "bedId" while a code blue reads "bedid". Map keys are case-sensitive,
        // so each kind depends on its own spelling.
        if (const WardBed *bed = state_.bedById(r.value(QStringLiteral("bedId"))))
            return {WardMessages::deviceList(d, pin, *bed)};
        notes_ << QStringLiteral("no bed with id '%1'").arg(r.value(QStringLiteral("bedId")));
        return {};
    case K::DeviceRealTime:
        // The bed pointer is passed even when no bed matches, so deviceRealTime receives null for
        // an unknown id.
        return {WardMessages::deviceRealTime(d,
                                             pin,
                                             state_.bedById(r.value(QStringLiteral("bedId"))),
                                             r.value(QStringLiteral("devId")),
                                             state_.random())};
    case K::AlarmList: {
        QList<const WardAlarm *> mine;
        // An alarm with an empty PIN list goes to every station; otherwise the PIN must be one
        // whole comma-separated entry. For the list "12,34", PIN "34" matches and PIN "3" does
        // not, because ",12,34," holds ",34," but not ",3,".
        for (const WardAlarm *a : state_.openAlarms())
            if (a->pinList.isEmpty() ||
                (QLatin1Char(',') + a->pinList + QLatin1Char(',')).contains(QLatin1Char(',') + pin + QLatin1Char(',')))
                mine << a;
        // A broker refuses a frame with too many headers (ActiveMQ: 1000) and
        // drops the sender's session with it: a long list goes in several
        // frames, each a complete answer of its own.
        QList<WardMessage> answers;
        // The from == 0 test sends one empty list when no alarm matches; with N alarms per frame,
        // N+1 alarms give two frames.
        for (qsizetype from = 0; from == 0 || from < mine.size(); from += kAlarmsPerListFrame)
            answers << WardMessages::alarmList(d, pin, dep, mine.mid(from, kAlarmsPerListFrame));
        return answers;
    }
    case K::PagerList:
        return {WardMessages::pagerList(d, state_.nurses())};
    case K::PumpsList:
        return {WardMessages::pumpsList(d, pin, dep, state_.pumpsBelow(options_.pumpsBelowSeconds))};
    case K::TakeInCharge:
        return answerTakeInCharge(r);
    case K::PatientInfo:
        return answerPatient(r);
    case K::HelpMe:
        return answerHelp(r, false);
    case K::CodeBlue:
        return answerHelp(r, true);
    case K::TakeHelpMeInCharge:
        return answerHelpInCharge(r);
    case K::Unknown:
        notes_ << QStringLiteral("request not understood");
        break;
    }
    return {};
}

QList<WardMessage> WardServer::answerTakeInCharge(const WardRequest &r)
{
    WardAlarm *alarm = state_.alarmByGuid(r.value(QStringLiteral("guid")));
    if (!alarm) {
        notes_ << QStringLiteral("no alarm with GUID '%1'").arg(r.value(QStringLiteral("guid")));
        return {};
    }
    const QString pin = r.pin();
    // The stored alarm keeps who took it, so later lists see the taker until raiseAlarm reopens
    // the alarm.
    alarm->userCharge = userFor(pin);
    // Every station that lists the alarm marks it taken.
    WardAlarm notice = *alarm;
    // With the PIN list cleared, the notice addresses every station, not only those the alarm
    // named.
    notice.pinList.clear();
    return {WardMessages::takeInCharge(options_.destinations, notice, pin, userFor(pin), WardState::now())};
}

QList<WardMessage> WardServer::answerHelp(const WardRequest &r, bool codeBlue)
{
    const WardBed *bed = nullptr;
    if (codeBlue) {
        // A code blue names its bed directly, while a help-me names an alarm and takes the bed
        // from that alarm's bed name.
        bed = state_.bedById(r.value(QStringLiteral("bedid")));
    } else if (const WardAlarm *alarm = state_.alarmByGuid(r.value(QStringLiteral("guid")))) {
        bed = state_.bedByName(alarm->bedName);
    }
    if (!bed) {
        notes_ << (codeBlue ? QStringLiteral("no bed with id '%1'").arg(r.value(QStringLiteral("bedid")))
                            : QStringLiteral("no alarm with GUID '%1'").arg(r.value(QStringLiteral("guid"))));
        return {};
    }
    return helpFromOtherStation(bed->name, codeBlue, r.pin(), userFor(r.pin()));
}

QList<WardMessage> WardServer::helpFromOtherStation(const QString &bedName, bool codeBlue, const QString &pin,
                                                    const QString &user)
{
    WardHelpCall call;
    call.guid = state_.newGuid();
    // Every call gets a fresh GUID and an id with a "CB" or "HM" prefix.
    call.alarmId = state_.newAlarmId(codeBlue ? QStringLiteral("CB") : QStringLiteral("HM"));
    call.bedName = bedName;
    call.requesterPin = pin;
    call.requesterUser = user;
    call.time = WardState::now();
    call.codeBlue = codeBlue;
    // The copy stored in the state is what gets sent, so the message matches what a later
    // help-me-in-charge looks up by GUID.
    const WardHelpCall &stored = state_.addHelpCall(call);
    return {WardMessages::helpMeRequest(options_.destinations, stored, QString())};
}

QList<WardMessage> WardServer::answerHelpInCharge(const WardRequest &r)
{
    const WardHelpCall *call = state_.helpCall(r.value(QStringLiteral("guid")));
    if (!call) {
        notes_ << QStringLiteral("no help call with GUID '%1'").arg(r.value(QStringLiteral("guid")));
        return {};
    }
    return {WardMessages::helpMeInCharge(options_.destinations, *call, r.pin(), userFor(r.pin()), WardState::now())};
}

QList<WardMessage> WardServer::answerPatient(const WardRequest &r)
{
    WardPatient p{r.value(QStringLiteral("patientname")),
                  r.value(QStringLiteral("patientsurname")),
                  r.value(QStringLiteral("patientid")),
                  r.value(QStringLiteral("patientnotes"))};
    // The station sends the bed name; the ward changes and the next bed list shows it.
    QString error;
    // A failed save is only noted; the station gets no answer either way.
    if (!state_.savePatient(r.value(QStringLiteral("bedname")), p, &error))
        notes_ << QStringLiteral("patient not saved: ") + error;
    return {};
}

QList<WardMessage> WardServer::raiseAlarm(const QString &kindKey, const QString &bedName,
                                          const QMap<QString, QString> &o)
{
    const WardAlarmKind *kind = nullptr;
    for (const auto &k : wardAlarmKinds())
        if (k.key == kindKey)
            kind = &k;
    // Returns nothing for an unknown kind, or for a bed that is neither in the ward nor a system
    // name. applyStep checks beds first, so it reads this empty result as an unknown kind.
    if (!kind || !(state_.bedByName(bedName) || isSystemAlarm(bedName)))
        return {};
    const QString id = isSystemAlarm(bedName) ? bedName : o.value(QStringLiteral("id"));
    // An id already in use reopens that alarm: the status goes back to 1, the taker is cleared,
    // and the same alarm is sent again with its old GUID.
    if (WardAlarm *repeated = state_.alarmById(id)) {
        repeated->status = 1;
        repeated->userCharge.clear();
        return {WardMessages::alarmNotification(options_.destinations, *repeated)};
    }
    WardAlarm a;
    a.guid = o.value(QStringLiteral("guid"), state_.newGuid());
    // Every new alarm takes a number, named or not, so later numbers stay put.
    const QString fresh = state_.newAlarmId();
    a.id = id.isEmpty() ? fresh : id;
    a.bedName = bedName;
    a.description = o.value(QStringLiteral("description"), kind->description);
    // Options can override the severity, which then also picks the parameter's colour.
    a.severity = o.value(QStringLiteral("severity"), QString::number(kind->severity)).toInt();
    a.status = o.value(QStringLiteral("status"), QStringLiteral("1")).toInt();
    a.image = o.value(QStringLiteral("image"), kind->image);
    a.pinList = o.value(QStringLiteral("pins"));
    // "listening" expands to the PINs the state reports as listening at this moment.
    if (a.pinList == QLatin1String("listening"))
        a.pinList = state_.listeningPins();
    a.startTime = WardState::now();
    a.ward = state_.options().department;
    a.raisedAtMs = QDateTime::currentMSecsSinceEpoch();
    if (!kind->parameter.isEmpty())
        a.parameters.append({kind->parameter, kind->value, colourFor(a.severity)});
    return {WardMessages::alarmNotification(options_.destinations, state_.addAlarm(a))};
}

QList<WardMessage> WardServer::changeStatus(const QString &alarmId, int status)
{
    WardAlarm *a = state_.alarmById(alarmId);
    if (!a)
        return {};
    a->status = status;
    return {WardMessages::alarmStatus(options_.destinations, *a)};
}

const WardBed *WardServer::randomOccupiedBed()
{
    // A bed counts as occupied when its patient is not empty; the result is null when no bed is
    // occupied.
    QList<const WardBed *> occupied;
    for (const auto &b : state_.beds())
        if (!b.patient.isEmpty())
            occupied << &b;
    if (occupied.isEmpty())
        return nullptr;
    return occupied[state_.random().bounded(int(occupied.size()))];
}

QList<WardMessage> WardServer::liveTick(qint64 nowMs)
{
    QRandomGenerator &rnd = state_.random();
    QList<WardMessage> out;
    // The first tick seeds both schedules: a help call 120 to 299 s ahead and a device flip 10 to
    // 29 s ahead, since bounded excludes its upper end.
    if (nextHelpMs_ == 0) {
        nextHelpMs_ = nowMs + rnd.bounded(120, 300) * 1000;
        nextDeviceFlipMs_ = nowMs + rnd.bounded(10, 30) * 1000;
    }
    // Open alarms first get silenced, later close.
    for (auto it = liveNextStep_.begin(); it != liveNextStep_.end();) {
        // Each entry maps an alarm GUID to the time of its next change, and the alarm is looked up
        // only once that time has come.
        WardAlarm *a = it.value() <= nowMs ? state_.alarmByGuid(it.key()) : nullptr;
        // A due entry whose alarm is gone or already closed is dropped.
        if (it.value() <= nowMs && (!a || a->status == 5)) {
            it = liveNextStep_.erase(it);
            continue;
        }
        if (a) {
            // Status 1 becomes 2 and any other status becomes 5. An alarm thus goes 1, 2, 5 over
            // two steps 20 to 59 s apart, and its entry is dropped at the next due time.
            a->status = a->status == 1 ? 2 : 5;
            out << WardMessages::alarmStatus(options_.destinations, *a);
            it.value() = nowMs + rnd.bounded(20, 60) * 1000;
        }
        ++it;
    }
    // With one call per second, the rate per minute over 60 is the chance per call: 3 per minute
    // gives 0.05.
    if (rnd.generateDouble() < options_.liveAlarmsPerMinute / 60.0) {
        if (const WardBed *bed = randomOccupiedBed()) {
            const auto &kinds = wardAlarmKinds();
            const QString key = kinds[rnd.bounded(int(kinds.size()) - 1)].key; // comm_lost comes from devices
            // Every other alarm names the listening stations, as a ward's
            // server addresses its stations; the rest are for everyone.
            const bool addressed = liveAlarms_++ % 2 == 0;
            const auto raised = raiseAlarm(
                key, bed->name, {{QStringLiteral("pins"), addressed ? QStringLiteral("listening") : QString()}});
            if (!raised.isEmpty()) {
                // The third '|'-separated field of the new alarm's f header becomes its key in the
                // silence-and-close schedule.
                liveNextStep_.insert(raised.first().header(QStringLiteral("f")).section(QLatin1Char('|'), 2, 2),
                                     nowMs + rnd.bounded(15, 45) * 1000);
                out << raised;
            }
        }
    }
    if (nowMs >= nextDeviceFlipMs_) {
        nextDeviceFlipMs_ = nowMs + rnd.bounded(10, 30) * 1000;
        const WardBed *bed = state_.flipRandomDeviceStatus();
        // comm_lost is raised only when the flip leaves an occupied bed's summary in error.
        if (bed && !bed->patient.isEmpty() && bed->summaryStatus() == DeviceStatus::Error)
            out << raiseAlarm(QStringLiteral("comm_lost"), bed->name);
    }
    if (nowMs >= nextHelpMs_) {
        nextHelpMs_ = nowMs + rnd.bounded(120, 300) * 1000;
        if (const WardBed *bed = randomOccupiedBed())
            out << helpFromOtherStation(
                bed->name, rnd.bounded(4) == 0, options_.otherStationPin, userFor(options_.otherStationPin));
    }
    return out;
}

WardMessage WardServer::stormAlarm(const StormStamp &stamp, const QString &aBedName)
{
    const auto &beds = state_.beds();
    const auto &kinds = wardAlarmKinds();
    // Kind and bed follow the sequence: with 7 kinds, sequence 9 picks index 2, NIBP High. Without
    // a bed name the bed is chosen the same way, so the ward needs at least one bed.
    const WardAlarmKind &kind = kinds[stamp.sequence % kinds.size()];
    WardAlarm a;
    a.guid = stormGuid(stamp);
    a.id = stormAlarmId(stamp);
    a.bedName = aBedName.isEmpty() ? beds[stamp.sequence % beds.size()].name : aBedName;
    a.description = kind.description;
    a.severity = kind.severity;
    a.image = kind.image;
    a.startTime = WardState::now();
    a.ward = state_.options().department;
    // raisedAtMs is the stamp's send time, so latency measured from it starts before the message
    // is built.
    a.raisedAtMs = stamp.sentMs;
    if (!kind.parameter.isEmpty())
        a.parameters.append({kind.parameter, kind.value, colourFor(a.severity)});
    // Unlike raiseAlarm, no existing alarm is looked up by id here; the alarm is added as built.
    return WardMessages::alarmNotification(options_.destinations, state_.addAlarm(a));
}

QList<WardMessage> WardServer::applyStep(const ScenarioStep &s, ScenarioControl *control)
{
    const QString bed = s.value(QStringLiteral("bed"));
    const bool systemAlarm = s.verb == QLatin1String("alarm") && isSystemAlarm(bed);
    // Verbs that carry a bed are checked before anything runs. A storm is checked only when it
    // names a bed, and alarms on system names are exempt.
    if ((s.verb == QLatin1String("alarm") || s.verb == QLatin1String("helpme") || s.verb == QLatin1String("codeblue") ||
         s.verb == QLatin1String("device") || (s.verb == QLatin1String("storm") && !bed.isEmpty())) &&
        !state_.bedByName(bed) && !systemAlarm)
        throw ScenarioError(s.line, QStringLiteral("unknown bed '%1'").arg(bed));
    if (s.verb == QLatin1String("alarm")) {
        const auto out = raiseAlarm(s.value(QStringLiteral("kind"), QStringLiteral("spo2_low")), bed, s.args);
        if (out.isEmpty())
            throw ScenarioError(s.line, QStringLiteral("unknown alarm kind '%1'").arg(s.value(QStringLiteral("kind"))));
        return out;
    }
    if (s.verb == QLatin1String("malformed"))
        return {WardMessages::malformedFrame(options_.destinations)};
    if (s.verb == QLatin1String("storm")) {
        QList<WardMessage> out;
        const int count = s.value(QStringLiteral("count")).toInt();
        // Scenario storms number their stamps from a counter of their own that carries across
        // storm steps: two steps of count 3 give sequences 1 to 3 and then 4 to 6.
        for (int i = 0; i < count; ++i)
            out << stormAlarm({++scenarioStormSent_, QDateTime::currentMSecsSinceEpoch()}, bed);
        return out;
    }
    if (s.verb == QLatin1String("status"))
        return changeStatus(s.value(QStringLiteral("id")), s.value(QStringLiteral("code")).toInt());
    if (s.verb == QLatin1String("close"))
        return changeStatus(s.value(QStringLiteral("id")), 5);
    if (s.verb == QLatin1String("incharge")) {
        // A nurse at another station takes the alarm in charge.
        WardAlarm *alarm = state_.alarmById(s.value(QStringLiteral("id")));
        if (!alarm)
            return {};
        // pin and user default to the configured other station and the user name derived from it.
        const QString pin = s.value(QStringLiteral("pin"), options_.otherStationPin);
        const QString user = s.value(QStringLiteral("user"), userFor(pin));
        alarm->userCharge = user;
        WardAlarm notice = *alarm;
        notice.pinList.clear();
        return {WardMessages::takeInCharge(options_.destinations, notice, pin, user, WardState::now())};
    }
    if (s.verb == QLatin1String("helpme") || s.verb == QLatin1String("codeblue")) {
        const QString pin = s.value(QStringLiteral("pin"), options_.otherStationPin);
        return helpFromOtherStation(
            bed, s.verb == QLatin1String("codeblue"), pin, s.value(QStringLiteral("user"), userFor(pin)));
    }
    if (s.verb == QLatin1String("device")) {
        // b cannot be null here, because the bed check at the top threw for unknown beds. Only
        // devices whose id matches change; an unmatched id changes nothing, and nothing is sent
        // either way.
        WardBed *b = state_.bedByName(bed);
        for (auto &dev : b->devices)
            if (dev.id == s.value(QStringLiteral("id")))
                dev.status = s.value(QStringLiteral("status")).toInt();
        return {};
    }
    // Of the verbs parseLine accepts, only keepalive and end reach this point, and all three flags
    // are written together.
    if (control) {
        control->pauseKeepAlive = s.verb == QLatin1String("keepalive") && s.argument == QLatin1String("pause");
        control->resumeKeepAlive = s.verb == QLatin1String("keepalive") && s.argument == QLatin1String("resume");
        control->end = s.verb == QLatin1String("end");
    }
    return {};
}

QString describeMessage(const WardMessage &m)
{
    QString f = m.header(QStringLiteral("f"));
    // The f header is cut to 100 characters plus "..." so one log line stays readable.
    if (f.size() > 100)
        f = f.left(100) + QStringLiteral("...");
    QString line = QStringLiteral("TX %1 f=%2").arg(m.destination, f);
    const QString alert = m.header(QStringLiteral("alert"));
    if (!alert.isEmpty())
        line += QStringLiteral(" alert=") + alert;
    // Counts every header beyond the first; the f header is not told apart from the rest.
    if (m.headers.size() > 1)
        line += QStringLiteral(" (+%1 headers)").arg(m.headers.size() - 1);
    return line;
}

QString describeRequest(const WardRequest &r)
{
    QStringList pairs;
    for (auto it = r.values.begin(); it != r.values.end(); ++it) {
        // Broker bookkeeping headers are left out, and the rest appear in the map's alphabetical
        // key order.
        if (it.key() == QLatin1String("destination") || it.key() == QLatin1String("message-id") ||
            it.key() == QLatin1String("timestamp") || it.key() == QLatin1String("expires") ||
            it.key() == QLatin1String("priority") || it.key() == QLatin1String("subscription"))
            continue;
        pairs << it.key() + QLatin1Char('=') + it.value();
    }
    return QStringLiteral("RX %1 [%2] body=%3").arg(wardRequestName(r.kind), pairs.join(QLatin1Char(' ')), r.body);
}
