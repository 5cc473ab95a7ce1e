/*
 * Turns a bed tile's state into what the escalation clocks and the tile need: the rows to watch,
 * the actions a fired level triggers, the raised sound for an escalated bed, a journal event, the
 * mark text and the flash colours. Every function is free, reads the state or settings it is given
 * and returns new values.
 */
#include "bedview/tile/TileEscalation.h"

#include "l10n/fmResourceLocalizer.h"

namespace {
// Resource text ids for the mark text.
constexpr int kCountdownText = 369;
constexpr int kLevelText = 370;
} // namespace

std::vector<TEscalationRow> EscalationRows(const TBedTileState &aState)
{
    std::vector<TEscalationRow> rows;
    rows.reserve(size_t(aState.RowCount()));
    for (int i = 0; i < aState.RowCount(); ++i) {
        const TAlarmRecord &row = aState.Row(i);
        // A system alarm is on every bed's tile at once and names no bed a
        // Help-Me could be for.
        if (IsHelpPicture(row.ImageAlarm()) || row.BedNumber().startsWith(QLatin1String("SYS")))
            continue;
        // Each row keeps its id, GUID, severity, reception time and whether it is still open, in
        // the tile's own row order.
        rows.push_back({row.AlarmId(), row.AlarmGUID(), row.Severity(), row.TimeAlarmReceived(), IsOpenAlarm(row)});
    }
    return rows;
}

TTileActions EscalationActions(const std::vector<TEscalationFired> &aFired, const TBedTileState &aState)
{
    TTileActions actions;
    const TTileSettings &s = aState.Settings();
    for (const TEscalationFired &fired : aFired) {
        // Level 1 only asks for the settings' Help sound; any other level sends a Help-Me built
        // from the alarm's GUID.
        if (fired.Level == 1) {
            actions.push_back({TTileAction::TKind::PlaySound, s.SoundHelp, TSoundEvent::Help, {}, {}});
            continue;
        }
        TOutgoingRequest request = aState.HelpMeRequest(fired.Guid);
        // The request built by the state is re-marked as a nurse request, and its log text gets
        // the level appended, as in " by escalation, level 2".
        request.Kind = TRequestKind::Nurse;
        request.LogText += QStringLiteral(" by escalation, level %1").arg(fired.Level);
        TTileAction send{TTileAction::TKind::Request, {}, {}, std::move(request), {}};
        // The nurse info lets a failed send be listed by TNotSentNotices, with the alarm's
        // description as its subject.
        send.Nurse = TNurseRequestInfo{TNurseRequest::HelpMe, aState.DescriptionOf(fired.Guid)};
        actions.push_back(std::move(send));
    }
    return actions;
}

TTileActions RaiseEscalatedSound(TTileActions aActions, bool aEscalated, const TTileSettings &aSettings)
{
    if (!aEscalated)
        return aActions;
    for (TTileAction &action : aActions) {
        // Only alarm sound starts are raised; other sound events and stop actions pass through
        // unchanged.
        if (action.Kind == TTileAction::TKind::PlaySound && action.SoundEvent == TSoundEvent::Alarm) {
            action.SoundEvent = TSoundEvent::Help;
            action.Sound = aSettings.SoundHelp;
        }
    }
    return aActions;
}

TJournalEvent EscalationEvent(const TEscalationFired &aFired, const QString &aBed, const QDateTime &aNow)
{
    TJournalEvent e = JournalEvent(TJournalKind::AlarmEscalated, aNow);
    e.Bed = aBed;
    e.Guid = aFired.Guid;
    e.Detail = QStringLiteral("level %1").arg(aFired.Level);
    // The level goes in Detail and the delay in seconds in Value.
    e.Value = QString::number(aFired.DelaySecs);
    return e;
}

QString EscalationText(const TEscalationMark &aMark)
{
    // The level wins over the countdown; level 0 with a negative SecondsLeft means no mark and
    // gives an empty string.
    if (aMark.Level > 0)
        return TDAResourceLocalizer::Text(kLevelText).arg(aMark.Level);
    if (aMark.SecondsLeft >= 0)
        return TDAResourceLocalizer::Text(kCountdownText).arg(aMark.SecondsLeft);
    return {};
}

void FlashHeader(THeaderAppearance &aLook)
{
    aLook.TileColor = QStringLiteral("#FFFFFF");
    aLook.Background = QStringLiteral("clWhite");
    aLook.TextColor = QStringLiteral("clBlack");
}
