/*
 * Builds each frame the simulated server sends. Most carry one "f" header: a type code followed by
 * fields that each end in "|". List frames add one numbered header per item (bed0, dev0, al0,
 * pump0). Free text goes through field or subField, which turn separators, line breaks and NUL
 * into spaces so that a value cannot shift the positions the station's parser counts. Alarm
 * notifications and alarm-list items share the 42-slot layout from alarmFields. The device,
 * detail, alarm-list and pumps-list topics get the station pin appended.
 */
#include "WardMessages.h"

#include <algorithm>

namespace WardMessages {

namespace {

// Slots 0..41; alarmFields fills only some of them and leaves the rest empty.
constexpr int kAlarmFieldCount = 42;

// Type, then the fields, each ended by "|" so the last one is read too.
QString fieldList(const QString &type, const QStringList &fields)
{
    // Example: type "12" with fields {"a", ""} gives "12|a||".
    QString f = type + QLatin1Char('|');
    for (const auto &x : fields)
        f += field(x) + QLatin1Char('|');
    return f;
}

QString twoDigits(int n)
{
    // Zero-padded: 5 gives "05", 42 stays "42".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

WardMessage onAlarmTopic(const WardDestinations &d, const QString &f)
{
    WardMessage m;
    m.destination = d.alarm;
    m.add(QStringLiteral("f"), f);
    return m;
}

} // namespace

QString field(const QString &text)
{
    return subField(text, {});
}

QString subField(const QString &text, const QString &separators)
{
    // A character is unsafe if it would end a field, a header line or the frame, or if it is one
    // of the caller's extra separators.
    auto unsafe = [&](QChar c) {
        return c == QLatin1Char('|') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0) ||
               separators.contains(c);
    };
    if (std::none_of(text.cbegin(), text.cend(), unsafe))
        return text; // the usual case: shared, not copied
    QString out = text;
    // Each unsafe character becomes one space, so the length is kept: "a|b" becomes "a b".
    for (QChar &c : out)
        if (unsafe(c))
            c = QLatin1Char(' ');
    return out;
}

bool setDestination(WardDestinations &d, const QString &key, const QString &name)
{
    const std::pair<const char *, QString WardDestinations::*> keys[] = {
        {"INSTALLATION_QUEUE", &WardDestinations::installation},
        {"ECHO_QUEUE", &WardDestinations::echo},
        {"ALARM_QUEUE", &WardDestinations::alarm},
        {"BED_QUEUE", &WardDestinations::bed},
        {"DEVICE_QUEUE", &WardDestinations::device},
        {"DEVICEDETAIL_QUEUE", &WardDestinations::deviceDetail},
        {"ECHO_ALARMLIST", &WardDestinations::alarmList},
        {"PUMPSLIST_QUEUE", &WardDestinations::pumpsList},
    };
    // Checked before the key, so an empty or blank name fails even for a known key and leaves d
    // unchanged; the stored name is trimmed.
    if (name.trimmed().isEmpty())
        return false;
    for (const auto &[k, member] : keys) {
        // Keys match regardless of case, so "echo_queue" sets echo.
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) {
            d.*member = name.trimmed();
            return true;
        }
    }
    return false;
}

WardMessage keepAlive(const WardDestinations &d)
{
    return onAlarmTopic(d, QString::fromLatin1(KeepAliveF));
}

WardMessage malformedFrame(const WardDestinations &d)
{
    WardMessage m;
    m.destination = d.alarm;
    // Not passed through field, so the NUL stays in the value; the "f" after it is a bare type 0.
    m.add(QStringLiteral("note"), QStringLiteral("damaged") + QChar(0) + QStringLiteral("in transit"));
    m.add(QStringLiteral("f"), QStringLiteral("0|"));
    return m;
}

WardMessage departmentList(const WardDestinations &d, const QStringList &departments, const QString &mode)
{
    QStringList names;
    // Commas are taken out of each name because the names are joined by commas into one field; the
    // field before them stays empty.
    for (const auto &dep : departments)
        names << subField(dep, QStringLiteral(","));
    WardMessage m;
    m.destination = d.installation;
    m.add(QStringLiteral("f"), fieldList(QStringLiteral("10"), {QString(), names.join(QLatin1Char(',')), mode}));
    return m;
}

WardMessage pinAnswer(const WardDestinations &d, const QString &pin)
{
    WardMessage m;
    m.destination = d.installation;
    m.add(QStringLiteral("f"), fieldList(QStringLiteral("11"), {QString(), pin}));
    return m;
}

WardMessage stationCommand(const WardDestinations &d, const QString &pin, const QString &expectedVersion,
                           const PumpsListSettings &pumps)
{
    // 49 slots, indices 0..48; slots 1..42 and 44 stay empty. With the default settings, slots
    // 45..48 are "1", "30", "6", "10".
    QStringList fields(49);
    fields[0] = pin;
    fields[43] = expectedVersion;
    fields[45] = pumps.show ? QStringLiteral("1") : QStringLiteral("0");
    fields[46] = QString::number(pumps.refreshSeconds);
    fields[47] = QString::number(pumps.perPage);
    fields[48] = QString::number(pumps.pageSeconds);
    return onAlarmTopic(d, fieldList(QStringLiteral("12"), fields));
}

WardMessage bedList(const WardDestinations &d, const QList<WardBed> &beds, const QString &requestCode,
                    const QString &department)
{
    WardMessage m;
    m.destination = d.bed;
    // "f" holds the request code, the department, two empty fields and the bed count; each bed
    // then gets its own header, bed0, bed1 and so on.
    m.add(QStringLiteral("f"),
          fieldList(requestCode, {department, QString(), QString(), QString::number(beds.size())}));
    for (int i = 0; i < beds.size(); ++i) {
        const WardBed &b = beds[i];
        int connected = 0, disconnected = 0, commError = 0, notEnabled = 0;
        for (const auto &dev : b.devices) {
            // A bed with one device in Error, one Off and one in any other status gives connected
            // 1, disconnected 0, communication error 1, not enabled 1.
            if (dev.status == DeviceStatus::Error)
                ++commError;
            else if (dev.status == DeviceStatus::Waiting)
                ++disconnected;
            else if (dev.status == DeviceStatus::Off)
                ++notEnabled;
            else
                ++connected;
        }
        const QStringList item{b.id,
                               b.name,
                               QString(),
                               QString(),
                               b.patient.firstName,
                               b.patient.lastName,
                               QString::number(connected),
                               QString::number(disconnected),
                               QString(),
                               QString::number(commError),
                               QString::number(notEnabled),
                               QString(),
                               b.patient.id,
                               b.patient.notes,
                               b.monitorId(),
                               QString::number(b.summaryStatus())};
        // Every item field ends in "|", as in fieldList but without a type code in front.
        QString value;
        for (const auto &x : item)
            value += field(x) + QLatin1Char('|');
        m.add(QStringLiteral("bed%1").arg(i), value);
    }
    return m;
}

WardMessage deviceList(const WardDestinations &d, const QString &pin, const WardBed &bed)
{
    WardMessage m;
    m.destination = d.device + pin;
    m.add(QStringLiteral("f"),
          fieldList(QStringLiteral("2"), {bed.id, bed.name, QString(), QString::number(bed.devices.size())}));
    for (int i = 0; i < bed.devices.size(); ++i) {
        const WardDevice &dev = bed.devices[i];
        // Bed id and name, device id and name, and the status number come first; then six empty
        // fields, Y or N for a gateway, and the pump number.
        QStringList item{bed.id, bed.name, dev.id, dev.name, QString::number(dev.status)};
        for (int k = 0; k < 6; ++k)
            item << QString();
        item << (dev.isGateway() ? QStringLiteral("Y") : QStringLiteral("N")) << dev.pumpNumber;
        QString value;
        for (const auto &x : item)
            value += field(x) + QLatin1Char('|');
        m.add(QStringLiteral("dev%1").arg(i), value);
    }
    return m;
}

WardMessage deviceRealTime(const WardDestinations &d, const QString &pin, const WardBed *bed, const QString &deviceId,
                           QRandomGenerator &random)
{
    const WardDevice *dev = bed ? bed->device(deviceId) : nullptr;
    // Eight leading fields; a missing bed or device leaves its fields empty and the status -1, and
    // no value fields follow.
    QStringList fields{bed ? bed->id : QString(),
                       bed ? bed->name : QString(),
                       deviceId,
                       dev ? dev->name : QString(),
                       QString::number(dev ? dev->status : -1),
                       QString(),
                       QString(),
                       WardState::now()};
    // A device in Error sends only the eight leading fields.
    if (dev && dev->status != DeviceStatus::Error) {
        // Each group is five fields: label, value, source, unit and an empty one.
        auto group = [&](const QString &name, const QString &value, const QString &device, const QString &unit) {
            fields << name << value << device << unit << QString();
        };
        switch (dev->kind) {
        case WardDevice::Kind::Monitor:
            // bounded(n) gives 0..n-1, so HR falls in 62..91, SpO2 in 93..99, systolic in
            // 105..139, diastolic in 60..84 and RR in 12..21.
            group(QStringLiteral("HR"),
                  QString::number(62 + random.bounded(30)),
                  QStringLiteral("ECG"),
                  QStringLiteral("bpm"));
            group(QStringLiteral("SpO2"),
                  QString::number(93 + random.bounded(7)),
                  QStringLiteral("SpO2"),
                  QStringLiteral("%"));
            group(QStringLiteral("PR"),
                  QString::number(62 + random.bounded(30)),
                  QStringLiteral("SpO2"),
                  QStringLiteral("bpm"));
            group(QStringLiteral("NIBP Sys"),
                  QString::number(105 + random.bounded(35)),
                  QStringLiteral("NIBP"),
                  QStringLiteral("mmHg"));
            group(QStringLiteral("NIBP Dia"),
                  QString::number(60 + random.bounded(25)),
                  QStringLiteral("NIBP"),
                  QStringLiteral("mmHg"));
            group(QStringLiteral("RR"),
                  QString::number(12 + random.bounded(10)),
                  QStringLiteral("Resp"),
                  QStringLiteral("rpm"));
            group(QStringLiteral("Temp"),
                  QString::number(36.2 + random.bounded(15) / 10.0, 'f', 1),
                  QStringLiteral("Temp"),
                  QStringLiteral("\u00b0C"));
            break;
        case WardDevice::Kind::Pump: {
            // A negative remaining time shows as zero. With 3725 seconds the text reads 1:02:05.
            const int s = std::max(0, dev->remainingSeconds);
            // One value only: the station then shows a single row.
            fields << dev->drug
                   << QStringLiteral("%1 ml/h, %2:%3:%4 left")
                          .arg(dev->rateMlPerHour, 0, 'f', 1)
                          .arg(s / 3600)
                          .arg(twoDigits(s / 60 % 60), twoDigits(s % 60));
            break;
        }
        case WardDevice::Kind::Gateway:
            fields << QStringLiteral("Link") << QStringLiteral("Online");
            break;
        }
    }
    WardMessage m;
    m.destination = d.deviceDetail + pin;
    m.add(QStringLiteral("f"), fieldList(QStringLiteral("1"), fields));
    return m;
}

QStringList alarmFields(const WardAlarm &a)
{
    // Slots 4, 8, 13, 18, 23, 28, 30, 31, 33..35 and 38..41 always stay empty.
    QStringList f(kAlarmFieldCount);
    f[0] = a.pinList;
    f[1] = a.guid;
    f[2] = a.bedName;
    f[3] = a.startTime;
    // An image is sent with a leading "@"; without one the slot stays empty.
    f[5] = a.image.isEmpty() ? QString() : QLatin1Char('@') + a.image;
    // At most four parameters, five slots each starting at slot 6; the second parameter uses slots
    // 11, 12, 14 and 15. Any parameters beyond the fourth are dropped.
    for (int b = 0; b < 4 && b < a.parameters.size(); ++b) {
        f[6 + b * 5] = a.parameters[b].name;
        f[7 + b * 5] = a.parameters[b].value;
        f[9 + b * 5] = QString::number(a.parameters[b].color);
        f[10 + b * 5] = QStringLiteral("1");
    }
    f[26] = a.ward;
    f[27] = QString::number(a.severity);
    f[29] = QString::number(a.status);
    f[32] = a.userCharge;
    f[36] = a.action;
    f[37] = a.id;
    return f;
}

WardMessage alarmNotification(const WardDestinations &d, const WardAlarm &alarm)
{
    WardMessage m = onAlarmTopic(d, fieldList(QStringLiteral("0"), alarmFields(alarm)));
    // The description goes in its own "alert" header, after "f".
    m.add(QStringLiteral("alert"), field(alarm.description));
    return m;
}

WardMessage alarmStatus(const WardDestinations &d, const WardAlarm &alarm)
{
    WardMessage m =
        onAlarmTopic(d, fieldList(QStringLiteral("7"), {alarm.pinList, alarm.id, QString::number(alarm.status)}));
    // A system alarm's change names it in "alert", where stations look for it.
    const bool system = alarm.bedName.startsWith(QLatin1String("SYS"));
    m.add(QStringLiteral("alert"), field(system ? alarm.bedName : alarm.description));
    return m;
}

WardMessage takeInCharge(const WardDestinations &d, const WardAlarm &alarm, const QString &pin, const QString &user,
                         const QString &time)
{
    const QString sep = QStringLiteral("^");
    // "^"-separated record of alarm id, an empty slot, pin, user and time. Id "A7", pin "12", user
    // "N1" and time "10:00" give "A7^^12^N1^10:00".
    const QString charge = subField(alarm.id, sep) + sep + sep + subField(pin, sep) + sep + subField(user, sep) + sep +
                           subField(time, sep);
    return onAlarmTopic(d, fieldList(QStringLiteral("1"), {alarm.pinList, QString(), charge}));
}

WardMessage helpMeRequest(const WardDestinations &d, const WardHelpCall &call, const QString &pinList)
{
    const QString sep = QStringLiteral("^");
    // Built as "pin,user", with commas removed from both parts.
    const QString requester = subField(call.requesterPin, QStringLiteral(",")) + QLatin1Char(',') +
                              subField(call.requesterUser, QStringLiteral(","));
    // guid, empty, bed, time, empty, alarm id; the type is 14 for code blue and 3 otherwise.
    const QString record = subField(call.guid, sep) + sep + sep + subField(call.bedName, sep) + sep +
                           subField(call.time, sep) + sep + sep + call.alarmId;
    return onAlarmTopic(
        d, fieldList(call.codeBlue ? QStringLiteral("14") : QStringLiteral("3"), {pinList, requester, record}));
}

WardMessage helpMeInCharge(const WardDestinations &d, const WardHelpCall &call, const QString &takerPin,
                           const QString &takerUser, const QString &time)
{
    const QString sep = QStringLiteral("^");
    // The pin may hold neither "^" nor ","; the record is guid, "pin,user", time, an empty slot,
    // bed and alarm id.
    const QString user = subField(takerPin, sep + QLatin1Char(',')) + QLatin1Char(',') + subField(takerUser, sep);
    const QString record = subField(call.guid, sep) + sep + user + sep + subField(time, sep) + sep + sep +
                           subField(call.bedName, sep) + sep + subField(call.alarmId, sep);
    const QString kind = call.codeBlue ? QStringLiteral("code_blue") : QStringLiteral("help_me");
    // The kind goes in the second field after an empty pin list, and the record in the sixth.
    return onAlarmTopic(d, fieldList(QStringLiteral("1"), {QString(), kind, QString(), QString(), QString(), record}));
}

WardMessage alarmList(const WardDestinations &d, const QString &pin, const QString &department,
                      const QList<const WardAlarm *> &alarms)
{
    WardMessage m;
    m.destination = d.alarmList + pin;
    m.add(QStringLiteral("f"),
          fieldList(QStringLiteral("3"), {department, pin, QString(), QString::number(alarms.size())}));
    for (int i = 0; i < alarms.size(); ++i) {
        // Each item starts with the alarm's description, then the 42 alarmFields slots, each
        // ending in "|".
        QString value = field(alarms[i]->description) + QLatin1Char('|');
        for (const auto &x : alarmFields(*alarms[i]))
            value += field(x) + QLatin1Char('|');
        m.add(QStringLiteral("al%1").arg(i), value);
    }
    return m;
}

WardMessage pumpsList(const WardDestinations &d, const QString &pin, const QString &department,
                      const QList<WardState::PumpRef> &pumps)
{
    WardMessage m;
    m.destination = d.pumpsList + pin;
    m.add(QStringLiteral("f"),
          fieldList(QStringLiteral("103"), {department, QString(), QString(), QString::number(pumps.size())}));
    for (int i = 0; i < pumps.size(); ++i) {
        const WardDevice &p = *pumps[i].pump;
        // A negative remaining time shows as zero; 90 seconds give "0", "01", "30".
        const int s = std::max(0, p.remainingSeconds);
        const QStringList item{pumps[i].bed->id,
                               pumps[i].bed->name,
                               p.pumpNumber,
                               p.drug,
                               QString::number(s / 3600),
                               twoDigits(s / 60 % 60),
                               twoDigits(s % 60)};
        QStringList safe;
        for (const auto &x : item)
            safe << field(x);
        // Unlike the other lists, pump item fields are joined by "|" with no trailing "|".
        m.add(QStringLiteral("pump%1").arg(i), safe.join(QLatin1Char('|')));
    }
    return m;
}

WardMessage pagerList(const WardDestinations &d, const QList<WardNurse> &nurses)
{
    QStringList entries;
    for (const auto &n : nurses) {
        QStringList beds;
        for (const auto &b : n.beds)
            beds << subField(b, QStringLiteral("$,#"));
        // Each entry is pager^name^#beds, with beds joined by "$". Pager "201", name "N" and beds
        // {"1","2"} give "201^N^#1$2".
        entries << subField(n.pager, QStringLiteral("^,")) + QLatin1Char('^') +
                       subField(n.name, QStringLiteral("^,#")) + QStringLiteral("^#") + beds.join(QLatin1Char('$'));
    }
    // Type 8, an empty field, then every nurse entry joined by commas.
    return onAlarmTopic(d, QStringLiteral("8||") + entries.join(QLatin1Char(',')));
}

} // namespace WardMessages
