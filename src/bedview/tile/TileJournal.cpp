/*
 * Turns changes in a tile's alarm rows into journal events. Callers take TileRowMarks before a
 * rule runs; TileRowEvents then compares those marks with the state after it and yields received,
 * repeat, taken-in-charge, closed and pushed-out events, which TTileJournal forwards to its sink.
 * Painted keeps the set of alarm ids already drawn, so each alarm gets one painted event while it
 * stays on the tile. Sound records starts and stops. Without a sink, every TTileJournal method
 * returns at once.
 */
#include "bedview/tile/TileJournal.h"

#include <algorithm>

namespace {
bool IsCall(const TAlarmRecord &aRow)
{
    // A call is a row whose picture is HELP or BLUE_CODE.
    return aRow.ImageAlarm() == u"HELP" || aRow.ImageAlarm() == u"BLUE_CODE";
}

TJournalEvent RowEvent(TJournalKind aKind, const TAlarmRecord &aRow, const QDateTime &aNow)
{
    TJournalEvent e = JournalEvent(aKind, aNow);
    e.Bed = aRow.BedNumber();
    e.Guid = aRow.AlarmGUID();
    return e;
}

// The frame names no device: the one the bed list attaches to the bed stands for it.
TJournalEvent Received(const TAlarmRecord &aRow, const QString &aBedDevice, const QDateTime &aNow, bool aRepeat)
{
    // A call is recorded as a raised help; its actor is the description from the third
    // space-separated word on ("HELP by nurse 7" gives "nurse 7"). It gets no device and no repeat
    // mark.
    if (IsCall(aRow)) {
        TJournalEvent e = RowEvent(TJournalKind::HelpRaised, aRow, aNow);
        e.Description = aRow.Description();
        e.Destination = aRow.Destination();
        e.Actor = aRow.Description().section(u' ', 2);
        e.Detail = QLatin1String(aRow.ImageAlarm() == u"HELP" ? JournalHelpKind::HelpMe : JournalHelpKind::CodeBlue);
        return e;
    }
    TJournalEvent e = RowEvent(TJournalKind::AlarmReceived, aRow, aNow);
    e.ServerTime = aRow.TimeStart();
    e.Parameter = aRow.ParameterName();
    e.Value = aRow.ParameterValue();
    e.Severity = JournalSeverityName(aRow.Severity());
    e.Description = aRow.Description();
    e.Destination = aRow.Destination();
    e.Device = aBedDevice;
    if (aRepeat)
        e.Detail = QStringLiteral("repeat");
    return e;
}

QString ClosedBy(TTileChangeCause aCause)
{
    switch (aCause) {
    case TTileChangeCause::CloseTimer:
        // The switch picks the local causes; Server, and any value not listed, falls through to
        // the server name.
        return QLatin1String(JournalClosedBy::CloseTimer);
    case TTileChangeCause::ClearAll:
        return QLatin1String(JournalClosedBy::ClearAll);
    case TTileChangeCause::Server:
        break;
    }
    return QLatin1String(JournalClosedBy::Server);
}
} // namespace

TTileRowMarks TileRowMarks(const TBedTileState &aState)
{
    TTileRowMarks marks;
    marks.reserve(size_t(aState.RowCount()));
    // The marks copy only what the comparison needs, so the state may change afterwards.
    for (int i = 0; i < aState.RowCount(); ++i) {
        const TAlarmRecord &row = aState.Row(i);
        marks.push_back(
            {row.AlarmId(), row.AlarmGUID(), row.BedNumber(), row.TimeAlarmReceived(), row.Status(), row.TakeCharge()});
    }
    return marks;
}

std::vector<TJournalEvent> TileRowEvents(const TTileRowMarks &aBefore, const TBedTileState &aAfter,
                                         TTileChangeCause aCause, const QDateTime &aNow)
{
    std::vector<TJournalEvent> events;
    // A linear lookup by alarm id; with duplicate ids, the first mark matches.
    const auto before = [&](const QString &aId) {
        return std::find_if(aBefore.begin(), aBefore.end(), [&](const TTileRowMark &m) { return m.AlarmId == aId; });
    };
    // Oldest first, so a new alarm is recorded before what it pushed out.
    for (int i = aAfter.RowCount() - 1; i >= 0; --i) {
        const TAlarmRecord &row = aAfter.Row(i);
        const auto was = before(row.AlarmId());
        if (was == aBefore.end()) {
            events.push_back(Received(row, aAfter.DeviceID(), aNow, false));
            continue;
        }
        // A known alarm with a new reception time is a repeat; calls are not recorded again this
        // way.
        if (was->Received != row.TimeAlarmReceived() && !IsCall(row))
            events.push_back(Received(row, aAfter.DeviceID(), aNow, true));
        // Only the change from not taken to taken is recorded. The actor is pin and user joined by
        // a space, trimmed so that a missing part leaves no stray space.
        if (row.TakeCharge() && !was->TakenInCharge) {
            TJournalEvent e = RowEvent(TJournalKind::TakenInCharge, row, aNow);
            e.Actor = QStringList{row.TakeInChargePin(), row.TakeInChargeUser()}.join(u' ').trimmed();
            e.ServerTime = row.TakeInChargeTime();
            events.push_back(e);
        }
        // Only the change to closed is recorded, with the cause naming who closed it.
        if (IsAlarmClosed(row.Status()) && !IsAlarmClosed(was->Status)) {
            TJournalEvent e = RowEvent(TJournalKind::AlarmClosed, row, aNow);
            e.Detail = ClosedBy(aCause);
            events.push_back(e);
        }
    }
    // Marks whose alarm is gone from the tile: those already closed are skipped; the rest were
    // closed by clearing all, or otherwise pushed out by newer rows.
    for (const TTileRowMark &mark : aBefore) {
        if (aAfter.FindAlarm(mark.AlarmId) >= 0 || IsAlarmClosed(mark.Status))
            continue;
        TJournalEvent e = JournalEvent(
            aCause == TTileChangeCause::ClearAll ? TJournalKind::AlarmClosed : TJournalKind::AlarmPushedOut, aNow);
        e.Bed = mark.Bed;
        e.Guid = mark.Guid;
        if (aCause == TTileChangeCause::ClearAll)
            e.Detail = ClosedBy(aCause);
        events.push_back(e);
    }
    return events;
}

TJournalEvent TileSoundEvent(const TTileAction &aAction, const QString &aBed, const QDateTime &aNow,
                             const QString &aFile)
{
    const bool start = aAction.Kind == TTileAction::TKind::PlaySound;
    TJournalEvent e = JournalEvent(start ? TJournalKind::SoundStarted : TJournalKind::SoundStopped, aNow);
    e.Bed = aBed;
    if (start) {
        // Indexed by the sound event's integer value, so the array order must follow TSoundEvent.
        static const char *const kEvents[] = {"alarm", "help", "code blue", "disconnection"};
        e.Detail = QLatin1String(kEvents[int(aAction.SoundEvent)]);
        e.Value = aFile;
    }
    return e;
}

void TTileJournal::RowsChanged(const TTileRowMarks &aBefore, const TBedTileState &aAfter, TTileChangeCause aCause,
                               const QDateTime &aNow)
{
    if (!FSink)
        return;
    for (TJournalEvent &e : TileRowEvents(aBefore, aAfter, aCause, aNow))
        FSink->Record(std::move(e));
}

void TTileJournal::Painted(const TBedTileState &aState, const QDateTime &aNow)
{
    if (!FSink)
        return;
    // The ids of the current rows replace FPainted after the loop, so an alarm that leaves and
    // comes back is recorded as painted again.
    QSet<QString> shown;
    for (int i = 0; i < aState.RowCount(); ++i) {
        const TAlarmRecord &row = aState.Row(i);
        shown.insert(row.AlarmId());
        if (!FPainted.contains(row.AlarmId()))
            FSink->Record(RowEvent(TJournalKind::AlarmPainted, row, aNow));
    }
    FPainted = std::move(shown);
}

void TTileJournal::Sound(const TTileAction &aAction, const QDateTime &aNow, const QString &aFile)
{
    // The event carries the bed given at construction.
    if (FSink)
        FSink->Record(TileSoundEvent(aAction, FBed, aNow, aFile));
}
