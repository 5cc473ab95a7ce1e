/*
 * Keeps one bed tile's alarm rows and header state, and turns each STOMP message, timer tick and
 * nurse click into a list of actions for the caller to carry out: sounds to play or stop, requests
 * to send, calls to show. Rows are held newest first in FRows, and InsertRow and EraseRow keep
 * FRevisions, FKeys and the FListedIds counts in step with them. Most handlers change rows and
 * then call UpdateBedAlarmState, which recomputes the header through SetHeader. SetHeader,
 * StopSound and RequestSoundIfOpen together choose the one sound the station should hear. Requests
 * are built for the echo queue, and those tied to an alarm carry its GUID as order key.
 */
#include "bedview/tile/TileState.h"

#include "identity/uUtils.h"
#include "l10n/fmResourceLocalizer.h"
#include "protocol/uStompHeadersFactory.h"

#include <algorithm>

namespace {

// Picture name meaning no picture; SetHeader compares against it to choose between the plain and
// the alarm template.
const QString kEmpty = QStringLiteral("empty");

// The file may be empty; the event travels with it so the sound side still knows which kind of
// sound was asked for.
TTileAction Play(TSoundEvent aEvent, const QString &aSound)
{
    return {TTileAction::TKind::PlaySound, aSound, aEvent, {}, {}};
}

TTileAction Send(TOutgoingRequest aRequest)
{
    return {TTileAction::TKind::Request, {}, {}, std::move(aRequest), {}};
}

// A request the nurse waits for: it goes ahead of the automatic ones, and
// the tile tells her when it was not sent.
TTileAction SendForNurse(TOutgoingRequest aRequest, TNurseRequestInfo aInfo)
{
    aRequest.Kind = TRequestKind::Nurse;
    TTileAction action = Send(std::move(aRequest));
    action.Nurse = std::move(aInfo);
    return action;
}

// 24-hour time with seconds, for example 14:05:09; the header shows no date.
QString HeaderTime(const QDateTime &aNow)
{
    return aNow.toString(QStringLiteral("HH:mm:ss"));
}

struct TSeverityLook {
    QString Picture, TextColor, Background, TileColor;
};

// Text on its colours at 4.5:1 at least, read from across the room: a red
// dark enough for white text, and medium orange apart from low yellow also
// where the background alone shows (the bed list).
TSeverityLook SeverityLook(TAlarmSeverity aSeverity)
{
    // Each case gives picture, text colour, background and tile colour in that order; the
    // background may be a named colour while the tile colour is always hex, for example clYellow
    // and #FFFF00 for a low alarm.
    switch (aSeverity) {
    case asHigh:
        return {QStringLiteral("ALARM_HIGH_ON"),
                QStringLiteral("clWhite"),
                QStringLiteral("#CC0000"),
                QStringLiteral("#CC0000")};
    case asMedium:
        return {QStringLiteral("ALARM_MEDIUM_ON"),
                QStringLiteral("clBlack"),
                QStringLiteral("#FF6D09"),
                QStringLiteral("#FF6D09")};
    case asLow:
        return {QStringLiteral("ALARM_LOW_ON"),
                QStringLiteral("clBlack"),
                QStringLiteral("clYellow"),
                QStringLiteral("#FFFF00")};
    case asTechnical:
        return {QStringLiteral("ALARM_TECH_ON"),
                QStringLiteral("clBlack"),
                QStringLiteral("clAqua"),
                QStringLiteral("#00FFFF")};
    // A lost connection takes the high alarm's colours but the SYS picture.
    case asNoConnection:
        return {QStringLiteral("SYS"), QStringLiteral("clWhite"), QStringLiteral("#CC0000"), QStringLiteral("#CC0000")};
    case asNone:
        break;
    }
    // asNone, and any value the switch does not list, falls back to the empty picture, white on
    // black.
    return {kEmpty, QStringLiteral("clWhite"), QStringLiteral("clBlack"), QStringLiteral("#000000")};
}

// Calls are told apart only by picture, not by severity, since HelpCall files every call as
// asHigh.
bool IsHelpRow(const TAlarmRecord &aRecord)
{
    return IsHelpPicture(aRecord.ImageAlarm());
}

} // namespace

// A row taken in charge counts as answered even while its status is still active.
bool IsOpenAlarm(const TAlarmRecord &aRecord)
{
    return !aRecord.TakeCharge() && !IsAlarmClosed(aRecord.Status());
}

TBedTileState::TBedTileState(TTileSettings aSettings, QString aBedName)
    : FSettings(std::move(aSettings)), FBedName(std::move(aBedName)), FHint(FBedName)
{
    // With no severity and no call, SetHeader pushes no action, so nothing is lost; the call only
    // leaves FHeader in its no-alarm look. FHint already equals the bed name, so notifications are
    // filtered before any bed list arrives.
    TTileActions ignored;
    SetHeader({asNone, {}, {}, {}, hkNone}, ignored);
}

THeaderPatient TBedTileState::HeaderPatient() const
{
    return {FBedName, FPatientLastName, FPatientName, FPatientID, FNurseName};
}

// First match by a linear scan; -1 when no row shows that alarm id. The scan stays short since
// MakeRoom caps the rows.
int TBedTileState::FindAlarm(const QString &aAlarmId) const
{
    const auto found =
        std::find_if(FRows.begin(), FRows.end(), [&](const auto &aRow) { return aRow->AlarmId() == aAlarmId; });
    return found == FRows.end() ? -1 : int(found - FRows.begin());
}

// Empty when no row has that GUID any more, for example after MakeRoom pushed the row out before
// the click.
QString TBedTileState::DescriptionOf(const QString &aGuid) const
{
    const auto found =
        std::find_if(FRows.begin(), FRows.end(), [&](const auto &aRow) { return aRow->AlarmGUID() == aGuid; });
    return found == FRows.end() ? QString() : (*found)->Description();
}

// Index 0 is the newest row. The new row's revision also becomes its key: the key stays fixed for
// the row's life, while Touch raises the revision on every change.
void TBedTileState::InsertRow(std::unique_ptr<TAlarmRecord> aRecord)
{
    // Counted per alarm id, so an id on two rows stays listed until both are erased.
    ++FListedIds[aRecord->AlarmId()];
    FRows.insert(FRows.begin(), std::move(aRecord));
    FRevisions.insert(FRevisions.begin(), ++FLastRevision);
    FKeys.insert(FKeys.begin(), FLastRevision);
}

// The count drops with the row and its entry goes once it reaches zero; all four containers lose
// the same index.
void TBedTileState::EraseRow(size_t aIndex)
{
    const auto listed = FListedIds.find(FRows[aIndex]->AlarmId());
    if (listed != FListedIds.end() && --*listed <= 0)
        FListedIds.erase(listed);
    FRows.erase(FRows.begin() + qsizetype(aIndex));
    FRevisions.erase(FRevisions.begin() + qsizetype(aIndex));
    FKeys.erase(FKeys.begin() + qsizetype(aIndex));
}

// Marks the row changed without moving it; aRow must be a valid index.
void TBedTileState::Touch(int aRow)
{
    FRevisions[size_t(aRow)] = ++FLastRevision;
}

// With SeeAllBeds every record passes; otherwise the record must contain this station's PIN.
bool TBedTileState::Accepts(const TStompAlarmMessage &aRecord) const
{
    return FSettings.SeeAllBeds || aRecord.Contains(FSettings.PIN());
}

void TBedTileState::Debug(const QString &aText) const
{
    // Only with a debug callback set and debug level 3.
    if (FDebug && FSettings.Debug == 3)
        FDebug(aText);
}

TTileActions TBedTileState::OnStompNotificationAlarmMessage(std::unique_ptr<TAlarmRecord> aRecord,
                                                            const QDateTime &aNow)
{
    TTileActions actions;
    if (!aRecord || !Accepts(*aRecord))
        return actions;
    // A record for another bed is dropped, unless its bed number starts with SYS, which every tile
    // takes.
    if (aRecord->BedNumber() != FHint && !aRecord->BedNumber().startsWith(QLatin1String("SYS")))
        return actions;

    // An invalid receipt time becomes aNow; the confirmation and the row get the same time, and
    // the close timer counts from it.
    const QDateTime received = aRecord->TimeAlarmReceived().isValid() ? aRecord->TimeAlarmReceived() : aNow;
    // Every accepted notification is confirmed, repeats included, and the confirmation is always
    // the first action.
    actions.push_back(Send(TechConfirmationRequest(aRecord->AlarmGUID(), received)));
    // Severity, picture, description, taker and id are read now because the record may be moved
    // into FRows below.
    const TAlarmSeverity severity = aRecord->Severity();
    const QString picture = aRecord->ImageAlarm();
    const QString description = aRecord->Description();
    // Listed again by the server with the nurse who took it (the alarm list
    // asked after a reconnection): shown taken, never armed or heard again.
    const QString takenBy = aRecord->UserCharge();
    const QString alarmId = aRecord->AlarmId();

    // A repeat keeps its row and first record, armed again with what the
    // new record says; only a new alarm may push an old one out.
    const int row = FindAlarm(aRecord->AlarmId());
    if (row >= 0) {
        TAlarmRecord &kept = *FRows[size_t(row)];
        kept.SetSeverity(aRecord->Severity());
        // A no-connection repeat gets asNormal status whatever status it carries; every repeat
        // loses its take-in-charge fields, so it counts as open again.
        kept.SetStatus(aRecord->Severity() == asNoConnection ? asNormal : aRecord->Status());
        kept.SetTimeAlarmReceived(received);
        kept.SetTakeCharge(false);
        kept.SetTakeInChargeUser(QString());
        kept.SetTakeInChargePin(QString());
        kept.SetTakeInChargeTime(QString());
        Touch(row);
    } else {
        // Room is made before the insert, so the new row can never be the one removed.
        MakeRoom();
        aRecord->SetTimeAlarmReceived(received);
        InsertRow(std::move(aRecord));
    }
    Debug(QStringLiteral("StopNotificationAlarm "));
    if (!takenBy.isEmpty()) {
        // Found again by id because the record may have moved; the row exists, having been kept or
        // just inserted.
        const int taken = FindAlarm(alarmId);
        FRows[size_t(taken)]->SetTakeCharge(true);
        FRows[size_t(taken)]->SetTakeInChargeUser(takenBy);
        // The header is recomputed from the rows instead of being set from this record's severity
        // and picture.
        UpdateBedAlarmState(actions);
        return actions;
    }
    // FHelpMe passes through, so an active call keeps its look and sound while this alarm sets the
    // severity.
    SetHeader({severity, picture, HeaderTime(aNow), description, FHelpMe}, actions);
    return actions;
}

void TBedTileState::MakeRoom()
{
    // A limit of 0 or less is taken as 1. Example: limit 3 with 3 rows removes one row, so the
    // insert leaves 3.
    const size_t limit = size_t(std::max(1, FSettings.MaxAlarmsPerBed));
    while (FRows.size() >= limit) {
        // The oldest answered row goes first, then the oldest open alarm; an
        // open help call or code blue only when nothing else is left.
        auto victim = std::find_if(FRows.rbegin(), FRows.rend(), [](const auto &aRow) { return !IsOpenAlarm(*aRow); });
        if (victim == FRows.rend())
            victim = std::find_if(FRows.rbegin(), FRows.rend(), [](const auto &aRow) { return !IsHelpRow(*aRow); });
        if (victim == FRows.rend())
            victim = FRows.rbegin();
        // next(victim).base() turns the reverse iterator into the forward index of the same row.
        const auto index = std::next(victim).base() - FRows.begin();
        // The dismissal goes with the row, so FDismissedCalls holds only GUIDs still listed.
        FDismissedCalls.erase((*victim)->AlarmGUID());
        EraseRow(size_t(index));
    }
}

TTileActions TBedTileState::OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord)
{
    TTileActions actions;
    if (!aRecord || !Accepts(*aRecord))
        return actions;
    // An unknown alarm id changes nothing and leaves no action.
    const int row = FindAlarm(aRecord->AlarmId());
    if (row >= 0) {
        FRows[size_t(row)]->SetStatus(aRecord->Status());
        Touch(row);
        UpdateBedAlarmState(actions);
    }
    Debug(QStringLiteral("StopStatusAlarm ") + (row >= 0 ? QStringLiteral("-1") : QStringLiteral("0")));
    return actions;
}

TTileActions TBedTileState::OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord)
{
    TTileActions actions;
    if (!aRecord)
        return actions;
    // No Accepts check here: any tile listing this alarm id marks it taken.
    const int row = FindAlarm(aRecord->AlarmId());
    if (row >= 0) {
        TAlarmRecord &kept = *FRows[size_t(row)];
        kept.SetTakeCharge(true);
        kept.SetTakeInChargeUser(aRecord->UserTakeInCharge());
        kept.SetTakeInChargePin(aRecord->PINTakeInCharge());
        kept.SetTakeInChargeTime(aRecord->TimeTakeInCharge());
        Touch(row);
        UpdateBedAlarmState(actions);
        // UpdateBedAlarmState already stops the sound when nothing is open; otherwise a stop is
        // added here, and StopSound follows it with whatever this tile still needs heard.
        const bool stopped = std::any_of(actions.begin(), actions.end(), [](const TTileAction &aAction) {
            return aAction.Kind == TTileAction::TKind::StopSound;
        });
        if (!stopped)
            StopSound(actions);
    }
    Debug(QStringLiteral("StompTakeCharge ") + (row >= 0 ? QStringLiteral("-1") : QStringLiteral("0")));
    return actions;
}

TTileActions TBedTileState::OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord, const QDateTime &aNow)
{
    return HelpCall(std::move(aRecord), aNow, false);
}

TTileActions TBedTileState::OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord, const QDateTime &aNow)
{
    return HelpCall(std::move(aRecord), aNow, true);
}

TTileActions TBedTileState::HelpCall(std::unique_ptr<TStompHelpMeAlarm> aRecord, const QDateTime &aNow, bool aBlueCode)
{
    TTileActions actions;
    if (!aRecord)
        return actions;
    // The requester's PIN is the second space-separated word, so "nurse 4711" gives 4711 and a
    // single word gives an empty PIN.
    const QStringList userWords = aRecord->UserHelpMe().split(u' ', Qt::SkipEmptyParts);
    const QString requesterPin = userWords.size() > 1 ? userWords[1] : QString();
    // Both sides are wrapped in bars so only whole names match: "|bed 1|" is found in "|bed 12|bed
    // 1|" but not as a prefix of "bed 12". A tile named "-" takes no calls.
    if (FBedName == u"-" || !(u'|' + aRecord->BedHelpMe() + u'|').contains(u'|' + FBedName + u'|'))
        return actions;

    // A repeated call adds no second row but still sets the header and asks for the call sound
    // again.
    if (FindAlarm(aRecord->AlarmId()) < 0) {
        auto call = std::make_unique<TAlarmRecord>(
            aRecord->AlarmGUID(), aRecord->RequestByPager(), FBedName, QString(), aRecord->AlarmId());
        // The description is a translated prefix followed by the requester's PIN.
        call->SetDescription(TDAResourceLocalizer::Text(aBlueCode ? 245 : 244) + requesterPin);
        call->SetSeverity(asHigh);
        call->SetImageAlarm(aBlueCode ? QStringLiteral("BLUE_CODE") : QStringLiteral("HELP"));
        // Start time in the "dd/MM HH.mm.ss" form that the row's time display shortens.
        call->SetTimeStart(aNow.toString(QStringLiteral("dd/MM HH.mm.ss")));
        call->SetTimeAlarmReceived(aNow);
        MakeRoom();
        InsertRow(std::move(call));
    }

    SetHeader({asHigh,
               {},
               HeaderTime(aNow),
               TDAResourceLocalizer::Text(aBlueCode ? 243 : 242) + aRecord->UserHelpMe(),
               aBlueCode ? hkCodeBlue : hkHelpMe},
              actions);
    // The calling station is not shown its own call. With no PIN in the call and none registered
    // yet, both strings are empty, they match, and nothing is shown.
    if (requesterPin != FSettings.PIN())
        actions.push_back({TTileAction::TKind::HelpMeReceived,
                           {},
                           {},
                           {},
                           {aRecord->AlarmGUID(),
                            aBlueCode,
                            FBedName,
                            FSettings.Department(),
                            aRecord->UserHelpMe(),
                            aRecord->TimeHelpMe()}});
    Debug((aBlueCode ? QStringLiteral("OnStompCodeBlueAlarm bed:") : QStringLiteral("OnStompHelpMeAlarm bed:")) +
          FBedName);
    return actions;
}

TTileActions TBedTileState::OnStompBedList(std::unique_ptr<TStompBedList> aRecord)
{
    TTileActions actions;
    // Only the record for this bed name is taken; FHint goes back to the bed name.
    if (!aRecord || aRecord->BedName() != FBedName)
        return actions;
    FBedID = aRecord->BedID();
    FPatientName = aRecord->PatientFirstName();
    FPatientLastName = aRecord->PatientLastName();
    FPatientID = aRecord->PatientID();
    FPatientNotes = aRecord->PatientNotes();
    FDeviceID = aRecord->DeviceID();
    FSummaryStatus = aRecord->SummaryStatus();
    FImageStatus = TUtils::GetImageStatus(FSummaryStatus);
    FHint = FBedName;
    Debug(QStringLiteral("StompBedList ") + FBedName);
    // Redrawn with the stored alarm state so the new patient and status picture show; with a
    // stored severity and no call, SetHeader asks for the alarm sound again.
    SetHeaderFromStored(actions);
    return actions;
}

TTileActions TBedTileState::OnStompPagerList(const QString &aNurseName)
{
    TTileActions actions;
    FNurseName = aNurseName;
    Debug(QStringLiteral("StompPagerList ") + FBedName + QStringLiteral("-Nurse:") + aNurseName);
    SetHeaderFromStored(actions);
    return actions;
}

TTileActions TBedTileState::AnchorClick(const QString &aAnchor) const
{
    TTileActions actions;
    const auto field = [](const QString &aRest, int aIndex) { return aRest.section(u'|', aIndex, aIndex); };
    // Anchors read "takecharge:GUID|type" or "helpme:GUID"; mid(11) and mid(7) skip those
    // prefixes. Example: "takecharge:abc|alarm" gives GUID abc and type alarm, a take-in-charge
    // request with that row's description. Any other type or prefix gives no action.
    if (aAnchor.startsWith(QLatin1String("takecharge:"))) {
        const QString rest = aAnchor.mid(11);
        const QString guid = field(rest, 0);
        const QString type = field(rest, 1);
        if (type == u"alarm")
            actions.push_back(
                SendForNurse(TakeInChargeRequest(guid), {TNurseRequest::TakeInCharge, DescriptionOf(guid)}));
        else if (type == u"BLUE_CODE" || type == u"HELP")
            actions.push_back(
                {TTileAction::TKind::HelpMeConfirm, {}, {}, {}, {guid, type == u"BLUE_CODE", {}, {}, {}, {}}});
    } else if (aAnchor.startsWith(QLatin1String("helpme:"))) {
        const QString guid = field(aAnchor.mid(7), 0);
        actions.push_back(SendForNurse(HelpMeRequest(guid), {TNurseRequest::HelpMe, DescriptionOf(guid)}));
    }
    return actions;
}

// Uses FBedID from the last bed list, empty before one arrives.
TTileActions TBedTileState::CodeBlue() const
{
    return {SendForNurse(CodeBlueRequest(), {TNurseRequest::CodeBlue, {}})};
}

TTileActions TBedTileState::ClearAlarms()
{
    TTileActions actions;
    // All row containers are cleared together; UpdateBedAlarmState then finds nothing open, so a
    // stop and the plain header follow.
    FRows.clear();
    FRevisions.clear();
    FDismissedCalls.clear();
    FKeys.clear();
    FListedIds.clear();
    UpdateBedAlarmState(actions);
    return actions;
}

TTileActions TBedTileState::CloseOldAlarms(const QDateTime &aNow)
{
    TTileActions actions;
    // Example: TimerClose 60, received 10:00:00; at 10:01:01 the 61 seconds exceed 60 and the row
    // closes, while at exactly 60 seconds it stays.
    if (FSettings.TimerClose <= 0)
        return actions;
    bool changed = false;
    for (int i = 0; i < RowCount(); ++i) {
        TAlarmRecord &row = *FRows[size_t(i)];
        // Closed rows and calls never age out, and rows without a valid receipt time are skipped.
        if (IsAlarmClosed(row.Status()) || IsHelpRow(row) || !row.TimeAlarmReceived().isValid())
            continue;
        if (row.TimeAlarmReceived().secsTo(aNow) > FSettings.TimerClose) {
            row.SetStatus(asAlarmOff);
            Touch(i);
            changed = true;
        }
    }
    if (changed)
        UpdateBedAlarmState(actions);
    Debug(QStringLiteral("TimerClose ") + (changed ? QStringLiteral("-1") : QStringLiteral("0")));
    return actions;
}

bool TBedTileState::HoldsOpenCall() const
{
    // True when any sound would be asked for: an open regular row, or an open call not dismissed.
    return !RequestSoundIfOpen().empty();
}

void TBedTileState::DismissCall(const QString &aGuid)
{
    // Only GUIDs of listed call rows are remembered; any other GUID is ignored.
    for (const auto &row : FRows)
        if (row->AlarmGUID() == aGuid && IsHelpRow(*row))
            FDismissedCalls.insert(aGuid);
}

bool TBedTileState::IsSoundingCall(const TAlarmRecord &aRecord, const QString &aPicture) const
{
    return IsOpenAlarm(aRecord) && aRecord.ImageAlarm() == aPicture && !FDismissedCalls.contains(aRecord.AlarmGUID());
}

TTileActions TBedTileState::RequestSoundIfOpen() const
{
    // A null picture selects regular open rows; a named picture selects calls of that kind that
    // are still sounding.
    const auto open = [this](const QString &aPicture) {
        return std::any_of(FRows.begin(), FRows.end(), [&](const auto &aRow) {
            return aPicture.isNull() ? IsOpenAlarm(*aRow) && !IsHelpRow(*aRow) : IsSoundingCall(*aRow, aPicture);
        });
    };
    // Priority: code blue, then help, then regular alarms; at most one action is returned.
    if (open(QStringLiteral("BLUE_CODE")))
        return {Play(TSoundEvent::BlueCode, FSettings.SoundBlueCode)};
    if (open(QStringLiteral("HELP")))
        return {Play(TSoundEvent::Help, FSettings.SoundHelp)};
    if (open(QString()))
        return {Play(TSoundEvent::Alarm, FSettings.SoundAlarm)};
    return {};
}

bool TBedTileState::HasOpenRegularRow() const
{
    return std::any_of(
        FRows.begin(), FRows.end(), [](const auto &aRow) { return IsOpenAlarm(*aRow) && !IsHelpRow(*aRow); });
}

void TBedTileState::StopSound(TTileActions &aActions) const
{
    // The stop comes first, so the replay that follows is not cut by it.
    aActions.push_back({TTileAction::TKind::StopSound, {}, {}, {}, {}});
    // The station has one sound: what this tile still holds must be heard.
    for (TTileAction &again : RequestSoundIfOpen())
        aActions.push_back(std::move(again));
}

void TBedTileState::UpdateBedAlarmState(TTileActions &aActions)
{
    bool regular = false;
    bool help = false;
    bool codeBlue = false;
    for (const auto &row : FRows) {
        if (!IsOpenAlarm(*row))
            continue;
        if (IsHelpRow(*row)) {
            help = true;
            codeBlue = codeBlue || row->ImageAlarm() == u"BLUE_CODE";
        } else {
            regular = true;
        }
        // Logged once per open row, with the flags as found so far.
        Debug(QStringLiteral("BedAlarmActive R:") + (regular ? QStringLiteral("-1") : QStringLiteral("0")) +
              QStringLiteral(" H:") + (help ? QStringLiteral("-1") : QStringLiteral("0")));
    }
    // Nothing open: stop and the plain header. Only calls open: high with the call's look. A call
    // flag left with no open call but regular rows open: the flag is cleared. Otherwise the header
    // stays as it is.
    if (!regular && !help) {
        StopSound(aActions);
        SetHeader({asNone, {}, {}, {}, hkNone}, aActions);
    } else if (!regular) {
        SetHeader({asHigh, FAlarmImage, FAlarmTime, FAlarmDesc, codeBlue ? hkCodeBlue : hkHelpMe}, aActions);
    } else if (!help && FHelpMe != hkNone) {
        // The call was answered while ordinary alarms stay open.
        SetHeader({FSeverity, FAlarmImage, FAlarmTime, FAlarmDesc, hkNone}, aActions);
    }
}

// Once every open call of that kind was dismissed, whatever else is still
// open is heard instead.
void TBedTileState::RequestCallSound(bool aBlueCode, TTileActions &aActions) const
{
    const QString picture = aBlueCode ? QStringLiteral("BLUE_CODE") : QStringLiteral("HELP");
    const auto listed = [&](const auto &aRow) { return IsOpenAlarm(*aRow) && aRow->ImageAlarm() == picture; };
    const auto sounding = [&](const auto &aRow) { return IsSoundingCall(*aRow, picture); };
    // The call sound plays when no open call of that kind is listed, as when the header was set
    // for a call whose row is gone or taken, or when at least one is not dismissed.
    if (std::none_of(FRows.begin(), FRows.end(), listed) || std::any_of(FRows.begin(), FRows.end(), sounding)) {
        aActions.push_back(aBlueCode ? Play(TSoundEvent::BlueCode, FSettings.SoundBlueCode)
                                     : Play(TSoundEvent::Help, FSettings.SoundHelp));
        return;
    }
    for (TTileAction &other : RequestSoundIfOpen())
        aActions.push_back(std::move(other));
}

void TBedTileState::SetHeaderFromStored(TTileActions &aActions)
{
    SetHeader({FSeverity, FAlarmImage, FAlarmTime, FAlarmDesc, FHelpMe}, aActions);
}

void TBedTileState::SetHeader(const THeaderInput &aInput, TTileActions &aActions)
{
    TAlarmSeverity severity = aInput.Severity;
    // High stays high until the bed has nothing open any more.
    if (severity != asNone && FSeverity == asHigh)
        severity = asHigh;

    THeaderAppearance look;
    look.Severity = severity;
    // No status picture for the "-" bed or while bed status is switched off.
    look.StatusPicture = (FBedName == u"-" || !FSettings.ShowBedStatus) ? kEmpty : FImageStatus;
    const TSeverityLook base = SeverityLook(severity);
    // The caller's picture wins; an empty one falls back to the severity's picture.
    look.Picture = aInput.Picture.isEmpty() ? base.Picture : aInput.Picture;
    look.TextColor = base.TextColor;
    look.Background = base.Background;
    look.TileColor = base.TileColor;
    // The alarm template is used whenever there is a picture or a call.
    look.AlarmTemplate = look.Picture != kEmpty || aInput.HelpKind != hkNone;

    if (aInput.HelpKind == hkNone) {
        if (severity != asNone)
            aActions.push_back(Play(TSoundEvent::Alarm, FSettings.SoundAlarm));
    } else {
        const bool blue = aInput.HelpKind == hkCodeBlue;
        look.HelpText = blue ? QStringLiteral("BLUE_CODE") : QStringLiteral("HELP");
        // A call with no open regular row is shown white on dark blue without a picture; otherwise
        // the alarm colours stay and only the help text is added.
        if (!HasOpenRegularRow()) {
            look.TextColor = QStringLiteral("clWhite");
            look.Background = QStringLiteral("clBlack");
            look.Picture = kEmpty;
            look.TileColor = QStringLiteral("#020067");
        }
        // A call is heard even while the bed's ordinary alarms are shown.
        RequestCallSound(blue, aActions);
    }

    FSeverity = severity;
    FAlarmDesc = aInput.Description;
    FAlarmTime = aInput.Time;
    // The caller's picture is kept, possibly empty, not the resolved one, so SetHeaderFromStored
    // resolves it again from the severity.
    FAlarmImage = aInput.Picture;
    FHelpMe = aInput.HelpKind;
    FHeader = look;
}

namespace {

// Every request goes to the echo queue with the echo body and a 3-second timeout; callers then set
// their own body and order key.
TOutgoingRequest EchoRequest(const TTileSettings &s, StompHeadersPtr aHeaders, QString aLogSource, QString aLogText)
{
    TOutgoingRequest request;
    request.Topic = s.EchoQueue;
    request.Body = s.EchoMessage;
    request.Headers = std::move(aHeaders);
    request.TimeoutMs = 3000;
    request.LogSource = std::move(aLogSource);
    request.LogText = std::move(aLogText);
    return request;
}

} // namespace

// An alarm's requests carry its GUID as their order key: none overtakes the
// receipt confirmation of that alarm on the way to the server.
TOutgoingRequest TBedTileState::TakeInChargeRequest(const QString &aGuid) const
{
    TOutgoingRequest request = EchoRequest(FSettings,
                                           TStompHeadersFactory::TakeInChargeAlarmRequest(aGuid, FSettings.PIN()),
                                           QStringLiteral("BedFrame"),
                                           QStringLiteral("DoAlarmTakeCharge ") + aGuid);
    request.OrderKey = aGuid;
    return request;
}

TOutgoingRequest TBedTileState::HelpMeRequest(const QString &aGuid) const
{
    TOutgoingRequest request = EchoRequest(FSettings,
                                           TStompHeadersFactory::HelpMeRequest(aGuid, FSettings.PIN()),
                                           QStringLiteral("BedFrame"),
                                           QStringLiteral("DoAlarmHelpMe ") + aGuid);
    request.OrderKey = aGuid;
    return request;
}

// No order key, since this request belongs to no alarm.
TOutgoingRequest TBedTileState::CodeBlueRequest() const
{
    return EchoRequest(FSettings,
                       TStompHeadersFactory::CodeBlueRequest(FBedID, FSettings.PIN()),
                       QStringLiteral("Bed"),
                       QStringLiteral("CodeBlue"));
}

TOutgoingRequest TBedTileState::TechConfirmationRequest(const QString &aGuid, const QDateTime &aReceived) const
{
    // The log fields are filled only at debug level 3; the body is replaced by "alarm" instead of
    // the echo message.
    TOutgoingRequest request =
        EchoRequest(FSettings,
                    TStompHeadersFactory::NewEchoHeaders(FSettings.PIN(), aGuid, aReceived),
                    FSettings.Debug == 3 ? QStringLiteral("Bed") : QString(),
                    FSettings.Debug == 3 ? QStringLiteral("SendTechConfirmation AlarmGuid:") + aGuid +
                                               QStringLiteral(" Pager:") + FSettings.PIN()
                                         : QString());
    request.Body = QStringLiteral("alarm");
    request.OrderKey = aGuid;
    return request;
}
