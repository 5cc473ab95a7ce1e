/*
 * Supplies tile tests with fixed settings and ready-made alarm, help-call, take-charge and status
 * records, and with Describe, which turns a tile's action list into short strings for direct
 * comparison. Alarm and HelpCall build the same GUID, "G-" plus the id, from a given id, so a help
 * call can be matched to an alarm by id. Status uses station "101" and TakeCharge uses PIN "202",
 * matching the station in Settings and the default requester in HelpCall.
 */
#include "TileTestKit.h"

#include "markup/MarkupSamples.h"

namespace tile_test {

QDateTime Noon()
{
    // A fixed instant, so that every received time a test compares against is reproducible.
    return QDateTime(QDate(2026, 12, 13), QTime(10, 41, 7));
}

TTileSettings Settings()
{
    TTileSettings s;
    // The station identity is shared as a pointer to const, so every tile built from these
    // settings sees the same PIN and department.
    s.Station =
        std::make_shared<const TStationIdentity>(TStationIdentity{QStringLiteral("101"), QStringLiteral("ICU")});
    s.EchoQueue = QStringLiteral("/topic/echo");
    s.EchoMessage = QStringLiteral("echo");
    s.SoundAlarm = QStringLiteral("alarm.wav");
    s.SoundHelp = QStringLiteral("help.wav");
    s.SoundBlueCode = QStringLiteral("blue.wav");
    s.MaxAlarmsPerBed = 10;
    s.TimerClose = 60;
    s.AlarmHtml = markup_samples::kAlarmText;
    s.AlarmRowButtonTic = markup_samples::kButtonTic;
    s.AlarmRowButtonHelp = markup_samples::kButtonHelp;
    s.BedRefreshHtml = QStringLiteral("<BODY bgcolor=\"%BGSEVERITY%\"><IMG src=\"%SEVERITY%\"></BODY>");
    s.TextCameraHint = QStringLiteral("Show/Hide camera");
    s.TextDetailStatus = QStringLiteral("Detail and Status of the ");
    s.TextAssigned = QStringLiteral("Assigned: ");
    s.TextTakeChargeBy = QStringLiteral("Take charge by ");
    s.TextAt = QStringLiteral(" at ");
    return s;
}

std::unique_ptr<TAlarmRecord> Alarm(const QString &aId, TAlarmSeverity aSeverity, const QString &aBed,
                                    const QString &aPins)
{
    // The id is passed both as the GUID suffix and as the final argument, so lookups by either
    // form meet the same record.
    auto a = std::make_unique<TAlarmRecord>(QStringLiteral("G-") + aId, aPins, aBed, QStringLiteral("ASYSTOLE"), aId);
    a->SetDescription(QStringLiteral("ASYSTOLE"));
    a->SetSeverity(aSeverity);
    a->SetTimeStart(QStringLiteral("13/12 10.40.00"));
    a->SetTimeAlarmReceived(Noon());
    return a;
}

std::unique_ptr<TStompHelpMeAlarm> HelpCall(const QString &aId, const QString &aBeds, const QString &aRequesterPin)
{
    auto h = std::make_unique<TStompHelpMeAlarm>(
        aRequesterPin, aBeds, QStringLiteral("10:41"), QStringLiteral("Nurse ") + aRequesterPin);
    h->SetAlarmGUID(QStringLiteral("G-") + aId);
    h->SetAlarmId(aId);
    return h;
}

std::unique_ptr<TStompTakeInChargeAlarm> TakeCharge(const QString &aId, const QString &aUser)
{
    // Only the alarm id is set in the constructor; the user, PIN and time are filled in
    // afterwards.
    auto t = std::make_unique<TStompTakeInChargeAlarm>(QString(), QString(), aId);
    t->SetUserTakeInCharge(aUser);
    t->SetPINTakeInCharge(QStringLiteral("202"));
    t->SetTimeTakeInCharge(QStringLiteral("10:42"));
    return t;
}

std::unique_ptr<TStompStatusAlarmMessage> Status(const QString &aId, TAlarmStatus aStatus)
{
    return std::make_unique<TStompStatusAlarmMessage>(QString(), QStringLiteral("101"), aId, aStatus);
}

namespace {

// "ch1" (take in charge), "hl1" (help me), "hl2" (code blue).
QString Kind(const IStompHeaders &aHeaders)
{
    // "ch" is tested before "hl", so headers carrying both report a take-in-charge. Headers with
    // neither fall back to the key of the first header.
    for (const char *key : {"ch", "hl"})
        if (aHeaders.IndexOf(QString::fromLatin1(key)) >= 0)
            return QString::fromLatin1(key) + aHeaders.Value(QString::fromLatin1(key));
    return aHeaders.GetAt(0).Key;
}

} // namespace

QStringList Describe(const TTileActions &aActions)
{
    QStringList out;
    for (const TTileAction &a : aActions) {
        switch (a.Kind) {
        case TTileAction::TKind::PlaySound:
            out << QStringLiteral("play %1 %2").arg(SoundEventName(a.SoundEvent), a.Sound);
            break;
        case TTileAction::TKind::StopSound:
            out << QStringLiteral("stop");
            break;
        case TTileAction::TKind::Request: {
            const auto &h = *a.Request.Headers;
            // A request whose body is exactly "alarm" is shown as a receipt confirmation keyed by
            // its guid. Any other request shows its kind followed by its guid, or its bedid when
            // no guid header exists.
            if (a.Request.Body == u"alarm")
                out << QStringLiteral("confirm ") + h.Value(QStringLiteral("guid"));
            else
                out << QStringLiteral("request ") + Kind(h) + u' ' +
                           (h.IndexOf(QStringLiteral("guid")) >= 0 ? h.Value(QStringLiteral("guid"))
                                                                   : h.Value(QStringLiteral("bedid")));
            break;
        }
        case TTileAction::TKind::HelpMeReceived:
            out << QStringLiteral("helpme-received ") + a.HelpMe.GUID +
                       (a.HelpMe.BlueCode ? QStringLiteral(" blue") : QStringLiteral(" help"));
            break;
        case TTileAction::TKind::HelpMeConfirm:
            out << QStringLiteral("helpme-confirm ") + a.HelpMe.GUID +
                       (a.HelpMe.BlueCode ? QStringLiteral(" blue") : QStringLiteral(" help"));
            break;
        }
    }
    return out;
}

QString SoundEventName(TSoundEvent aEvent)
{
    switch (aEvent) {
    case TSoundEvent::Alarm:
        return QStringLiteral("alarm");
    case TSoundEvent::Help:
        return QStringLiteral("help");
    case TSoundEvent::BlueCode:
        return QStringLiteral("bluecode");
    case TSoundEvent::Disconnection:
        return QStringLiteral("disconnection");
    }
    // Reached only for a value outside the four named events, and yields an empty name.
    return {};
}

} // namespace tile_test
