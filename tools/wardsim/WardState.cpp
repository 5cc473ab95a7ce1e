/*
 * Builds and keeps the simulated ward: a seeded generator invents beds, patients, devices and
 * nurses once in the constructor, and later calls look up and change them in place. Stations are
 * keyed by PIN, with a second map from GUID to PIN that keeps each PIN stable. Alarms are kept
 * oldest first, and both alarms and help calls are capped at MaxAlarms, so the oldest or first
 * entry is dropped when the store is full. Pointers and references handed out into these lists may
 * be invalidated by a later insertion or removal.
 */
#include "WardState.h"

#include <QUuid>

#include <algorithm>

namespace {

// Pools the seeded random_ draws from; buildWard runs first in the constructor, so the same seed
// gives the same ward.
const char *const kFirstNames[] = {"Aurelia", "Bruno",   "Celestine", "Dario", "Elsa",  "Fausto",  "Greta",
                                   "Ilario",  "Jolanda", "Lorenzo",   "Mirta", "Nello", "Ottavia", "Pietro",
                                   "Rosalba", "Saverio", "Tecla",     "Ugo",   "Vanda", "Walter"};
const char *const kLastNames[] = {"Abbrescia",
                                  "Bellandi",
                                  "Corvini",
                                  "Dellamonica",
                                  "Esposti",
                                  "Fanciulli",
                                  "Gardelli",
                                  "Landolfi",
                                  "Marvasi",
                                  "Nerucci",
                                  "Orlandini",
                                  "Pazzaglia",
                                  "Quaretti",
                                  "Rondelli",
                                  "Salvucci",
                                  "Tarabella",
                                  "Vannozzi",
                                  "Zaccheo"};
// Two of the eight entries are empty, so roughly one patient in four gets no note.
const char *const kNotes[] = {
    "", "Allergic to penicillin", "Fall risk", "Nil by mouth", "Diabetic", "Post-op day 1", "Isolation: contact", ""};
const char *const kDrugs[] = {
    "Heparin", "Propofol", "Noradrenaline", "Insulin", "Morphine", "Furosemide", "Amiodarone", "Saline 0.9%"};
const char *const kNurses[] = {"Anna R.", "Marco T.", "Giulia P.", "Sergio L.", "Paola V."};

// Array length as int, so it can be passed straight to QRandomGenerator::bounded, which yields 0
// to N-1.
template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

} // namespace

// Returns Error at the first device in error. Every other case that is not all-Ok, including
// Waiting, Off or an empty device list, counts as Warning; Ok then Waiting gives Warning.
int WardBed::summaryStatus() const
{
    if (devices.isEmpty())
        return DeviceStatus::Warning;
    bool allOk = true;
    for (const auto &d : devices) {
        if (d.status == DeviceStatus::Error)
            return DeviceStatus::Error;
        allOk = allOk && d.status == DeviceStatus::Ok;
    }
    return allOk ? DeviceStatus::Ok : DeviceStatus::Warning;
}

// The pointer refers into this bed's device list and is valid only while that list is unchanged.
const WardDevice *WardBed::device(const QString &deviceId) const
{
    for (const auto &d : devices)
        if (d.id == deviceId)
            return &d;
    return nullptr;
}

// Gives the first monitor's id, or an empty string for a bed without one, such as a free bed from
// buildWard, which has only a gateway.
QString WardBed::monitorId() const
{
    for (const auto &d : devices)
        if (d.kind == WardDevice::Kind::Monitor)
            return d.id;
    return {};
}

// Out-of-range bed counts are clamped: 0 becomes 1 and 200 becomes 101 (MaxBeds). An empty
// department list falls back to the single department.
WardState::WardState(const WardOptions &options) : options_(options), random_(options.seed), nextPin_(options.firstPin)
{
    options_.beds = std::clamp(options_.beds, 1, MaxBeds);
    if (options_.departments.isEmpty())
        options_.departments << options_.department;
    buildWard();
}

WardPatient WardState::inventPatient(int index)
{
    WardPatient p;
    p.firstName = QString::fromUtf8(kFirstNames[random_.bounded(count(kFirstNames))]);
    p.lastName = QString::fromUtf8(kLastNames[random_.bounded(count(kLastNames))]);
    // The id grows with the index, so ids never repeat within a ward: index 1 gives 40037, which
    // is padded to six digits as "PT040037".
    p.id = QStringLiteral("PT%1").arg(40000 + index * 37, 6, 10, QLatin1Char('0'));
    p.notes = QString::fromUtf8(kNotes[random_.bounded(count(kNotes))]);
    return p;
}

void WardState::buildWard()
{
    for (int i = 1; i <= options_.beds; ++i) {
        WardBed bed;
        // Bed 7 gets id "1007" and name "BED07"; bed 101 becomes "BED101", because the padding
        // only sets a minimum width.
        bed.id = QString::number(1000 + i);
        bed.name = options_.bedPrefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // Beds 6, 12, 18 and so on stay free.
        const bool occupied = i % 6 != 0; // a few free beds, as on a real ward
        if (occupied)
            bed.patient = inventPatient(i);
        // Device ids come from i*100. For bed 4: gateway 400, monitor 401, pumps 411 and 412.
        const int base = i * 100;
        bed.devices.append({WardDevice::Kind::Gateway,
                            QString::number(base),
                            QStringLiteral("Gateway"),
                            DeviceStatus::Ok,
                            {},
                            {},
                            0,
                            0});
        if (occupied) {
            bed.devices.append({WardDevice::Kind::Monitor,
                                QString::number(base + 1),
                                QStringLiteral("Monitor"),
                                DeviceStatus::Ok,
                                {},
                                {},
                                0,
                                0});
            // One to three pumps: bed 3 gets 1, bed 4 gets 2, bed 5 gets 3.
            const int pumps = 1 + i % 3;
            for (int p = 1; p <= pumps; ++p) {
                WardDevice pump{WardDevice::Kind::Pump,
                                QString::number(base + 10 + p),
                                QStringLiteral("Pump %1").arg(p),
                                DeviceStatus::Ok,
                                QString::number(p),
                                QString::fromUtf8(kDrugs[random_.bounded(count(kDrugs))]),
                                int(random_.bounded(5 * 60, 4 * 3600)),
                                1.0 + random_.bounded(200) / 10.0};
                bed.devices.append(pump);
            }
        }
        beds_.append(bed);
    }
    // Beds are dealt round-robin: with 12 beds, nurse 0 gets BED01, BED06 and BED11, and nurse 4
    // gets BED05 and BED10. With fewer beds than nurses, the last nurses get none.
    for (int n = 0; n < count(kNurses); ++n) {
        WardNurse nurse{QString::number(500 + n), QString::fromUtf8(kNurses[n]), {}};
        for (int b = n; b < beds_.size(); b += count(kNurses))
            nurse.beds << beds_[b].name;
        nurses_.append(nurse);
    }
}

WardBed *WardState::bedById(const QString &id)
{
    for (auto &b : beds_)
        if (b.id == id)
            return &b;
    return nullptr;
}

WardBed *WardState::bedByName(const QString &name)
{
    for (auto &b : beds_)
        if (b.name == name)
            return &b;
    return nullptr;
}

// The same GUID always gets back its first PIN. A new GUID takes nextPin_, so the PINs run 7001,
// 7002 and on. The department is overwritten on every registration.
QString WardState::registerStation(const QString &guid, const QString &department)
{
    QString pin = pinByGuid_.value(guid);
    if (pin.isEmpty()) {
        pin = QString::number(nextPin_++);
        pinByGuid_.insert(guid, pin);
        stations_.insert(pin, WardStation{guid, pin, department, {}, {}, 0, {}, {}});
    }
    stations_[pin].department = department;
    return pin;
}

WardStation *WardState::station(const QString &pin)
{
    auto it = stations_.find(pin);
    return it == stations_.end() ? nullptr : &it.value();
}

void WardState::recordEcho(const QString &pin)
{
    if (pin.isEmpty()) // not registered: nothing to record it under
        return;
    // operator[] creates an entry for a PIN that was never registered. That entry has an empty
    // GUID, so its pin is set here.
    auto &s = stations_[pin];
    s.pin = pin;
    ++s.echoes;
    s.lastEcho = QDateTime::currentDateTime();
}

void WardState::recordConfirmation(const QString &pin, const QString &alarmGuid)
{
    if (pin.isEmpty()) // not registered: nothing to record it under
        return;
    auto &s = stations_[pin];
    s.pin = pin;
    s.confirmations << alarmGuid;
    // Duplicates are kept, and only the newest MaxAlarms GUIDs survive.
    if (s.confirmations.size() > MaxAlarms)
        s.confirmations.removeFirst();
}

void WardState::recordVersion(const QString &pin, const QString &version, const QString &deviceName)
{
    if (pin.isEmpty()) // not registered: nothing to record it under
        return;
    auto &s = stations_[pin];
    s.pin = pin;
    s.version = version;
    s.deviceName = deviceName;
}

// QMap iterates in PIN string order, so the result looks like "7001,7003". It is empty when no
// station has sent a version.
QString WardState::listeningPins() const
{
    QStringList pins;
    for (const WardStation &s : stations_)
        if (!s.version.isEmpty())
            pins << s.pin;
    return pins.join(QLatin1Char(','));
}

bool WardState::savePatient(const QString &bedName, const WardPatient &patient, QString *error)
{
    WardBed *bed = bedByName(bedName);
    if (!bed) {
        if (error)
            *error = QStringLiteral("unknown bed ") + bedName;
        return false;
    }
    // Only a non-empty id is checked, so an empty patient always clears the bed. Saving the same
    // id again into its own bed passes.
    if (!patient.id.isEmpty()) {
        for (const auto &other : beds_) {
            if (other.name != bedName && other.patient.id == patient.id) {
                if (error)
                    *error = QStringLiteral("patient %1 already in %2").arg(patient.id, other.name);
                return false;
            }
        }
    }
    bed->patient = patient;
    return true;
}

void WardState::advanceSeconds(int seconds)
{
    for (auto &bed : beds_) {
        for (auto &d : bed.devices) {
            if (!d.isPump())
                continue;
            // Time left may go negative. Once it reaches -120 (for example 60 left minus 180), a
            // new syringe gets between 30 minutes and just under 6 hours.
            d.remainingSeconds -= seconds;
            if (d.remainingSeconds <= -120) // a nurse changed the syringe
                d.remainingSeconds = int(random_.bounded(30 * 60, 6 * 3600));
        }
    }
}

QList<WardState::PumpRef> WardState::pumpsBelow(int seconds) const
{
    QList<PumpRef> out;
    for (const auto &bed : beds_)
        for (const auto &d : bed.devices)
            if (d.isPump() && d.remainingSeconds < seconds)
                out.append({&bed, &d});
    // A stable sort, so pumps with equal time keep bed order. The pointers stay valid only until
    // the ward changes.
    std::stable_sort(out.begin(), out.end(), [](const PumpRef &a, const PumpRef &b) {
        return a.pump->remainingSeconds < b.pump->remainingSeconds;
    });
    return out;
}

const WardBed *WardState::flipRandomDeviceStatus()
{
    // Any device that is not Ok, including Off, goes back to Ok; an Ok device gets one of the
    // three trouble statuses. Returns nullptr only for a bed with no devices.
    WardBed &bed = beds_[random_.bounded(int(beds_.size()))];
    if (bed.devices.isEmpty())
        return nullptr;
    WardDevice &d = bed.devices[random_.bounded(int(bed.devices.size()))];
    if (d.status != DeviceStatus::Ok) {
        d.status = DeviceStatus::Ok;
    } else {
        static const int kTroubles[] = {DeviceStatus::Warning, DeviceStatus::Waiting, DeviceStatus::Error};
        d.status = kTroubles[random_.bounded(3)];
    }
    return &bed;
}

WardAlarm &WardState::addAlarm(WardAlarm alarm)
{
    // Dropping the oldest first keeps the size at or below MaxAlarms. The returned reference is
    // valid only until the next change to alarms_.
    if (alarms_.size() >= MaxAlarms)
        alarms_.removeFirst();
    alarms_.append(std::move(alarm));
    return alarms_.last();
}

WardAlarm *WardState::alarmByGuid(const QString &guid)
{
    for (auto &a : alarms_)
        if (a.guid == guid)
            return &a;
    return nullptr;
}

WardAlarm *WardState::alarmById(const QString &id)
{
    // Ids can be set from outside, so the first match in oldest-first order wins.
    for (auto &a : alarms_)
        if (a.id == id)
            return &a;
    return nullptr;
}

QList<const WardAlarm *> WardState::openAlarms() const
{
    QList<const WardAlarm *> out;
    for (const auto &a : alarms_)
        if (a.status != 5)
            out.append(&a);
    return out;
}

void WardState::removeAlarm(const QString &guid)
{
    alarms_.removeIf([&](const WardAlarm &a) { return a.guid == guid; });
}

WardHelpCall &WardState::addHelpCall(WardHelpCall call)
{
    // QMap's begin is the smallest GUID, not the oldest call. The size is checked before the
    // insert, so a repeated GUID at capacity still evicts one entry, and insert then replaces the
    // entry with that key.
    if (helpCalls_.size() >= MaxAlarms)
        helpCalls_.erase(helpCalls_.begin());
    // Copied first so the key does not refer into call once call is moved into the map.
    const QString key = call.guid;
    return helpCalls_.insert(key, std::move(call)).value();
}

WardHelpCall *WardState::helpCall(const QString &guid)
{
    auto it = helpCalls_.find(guid);
    return it == helpCalls_.end() ? nullptr : &it.value();
}

QString WardState::newGuid()
{
    // Uppercase 8-4-4-4-12 hex form without braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString WardState::newAlarmId(const QString &prefix)
{
    // One counter serves every prefix, starting at 1 ("A1"), so no id repeats within a run.
    return prefix + QString::number(nextAlarm_++);
}

QString WardState::now()
{
    // Local-time formatting is costly and the text changes once a second;
    // a storm asks for it thousands of times a second.
    thread_local qint64 second = -1;
    // thread_local gives each thread its own cache, so no locking is needed.
    thread_local QString text;
    const qint64 nowSecond = QDateTime::currentSecsSinceEpoch();
    if (nowSecond != second) {
        second = nowSecond;
        text = QDateTime::fromSecsSinceEpoch(nowSecond).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    return text;
}
