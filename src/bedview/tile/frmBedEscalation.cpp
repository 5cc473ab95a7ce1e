// The bed tile's escalation: its clocks follow the rows after every rule,
// one timer wakes at each due moment and each second of a countdown, and the
// station's flash clock flashes the header and rows of an escalated bed.
#include "bedview/tile/TileFlash.h"
#include "bedview/tile/frmBed.h"

void TBedFrame::StartEscalation()
{
    FEscalationTimer.setSingleShot(true);
    FEscalationTimer.setTimerType(Qt::PreciseTimer);
    connect(&FEscalationTimer, &QTimer::timeout, this, &TBedFrame::EscalationTick);
    FSilenceSubscription = FServices.Bus.SubscribeToMessage<TStationSilenced>([this](TStationSilenced &aSilence) {
        const QDateTime from = aSilence.At().toUTC();
        FSilence = {from, from.addSecs(std::max(0, FServices.Settings.SilencePeriod))};
        ScheduleEscalation();
    });
}

void TBedFrame::SyncEscalation()
{
    const TEscalationSettings &s = FServices.Settings.Escalation;
    if (FirstDelay(s, asHigh) + FirstDelay(s, asMedium) + FirstDelay(s, asLow) + FirstDelay(s, asTechnical) == 0 &&
        FEscalation.Empty())
        return;
    FEscalation.Sync(EscalationRows(FState));
    ScheduleEscalation();
}

TEscalationMark TBedFrame::EscalationMark(const QString &aAlarmId, const QDateTime &aNow) const
{
    if (FEscalation.Empty())
        return {};
    return FEscalation.Mark(aAlarmId, FServices.Settings.Escalation, FSilence, aNow);
}

void TBedFrame::EscalationTick()
{
    const QDateTime now = FServices.Clock();
    const TEscalationSettings &s = FServices.Settings.Escalation;
    const std::vector<TEscalationFired> fired = FEscalation.Advance(s, FSilence, now);
    if (FServices.Journal)
        for (const TEscalationFired &f : fired)
            FServices.Journal->Record(EscalationEvent(f, FState.BedName(), now));
    for (const TEscalationFired &f : fired)
        Q_EMIT Escalated(f);
    if (!fired.empty())
        Apply(EscalationActions(fired, FState));
    ScheduleEscalation();
    ShowClockView();
}

// Wakes at the next due moment, and on the way at each moment a countdown
// shown in whole seconds changes: each row counts on its own second, so a
// row's countdown is never a second behind, and an alarm coming in between
// finds the other rows as they are shown.
void TBedFrame::ScheduleEscalation()
{
    const TEscalationSettings &s = FServices.Settings.Escalation;
    const bool flashing = FEscalation.LocallyEscalated(s);
    TFlashClock &flash = TFlashClock::Shared();
    if (flashing && !FFlashing) {
        flash.Join(this, [this] { Flash(); });
        FFlashLit = flash.Lit(); // in step with the beds flashing already
    } else if (!flashing && FFlashing) {
        flash.Leave(this);
        FFlashLit = false;
    }
    FFlashing = flashing;
    const QDateTime now = FEscalation.Empty() ? QDateTime() : FServices.Clock().toUTC();
    const QDateTime change = FEscalation.Empty() ? QDateTime() : FEscalation.NextChange(s, FSilence, now);
    if (!change.isValid()) {
        FEscalationTimer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, now.msecsTo(change));
    // Each alarm asks again; a timer already set for that moment stays.
    const qint64 wake = now.toMSecsSinceEpoch() + wait;
    if (FEscalationTimer.isActive() && wake == FEscalationWake)
        return;
    FEscalationWake = wake;
    FEscalationTimer.start(int(wait));
}

void TBedFrame::Flash()
{
    FFlashLit = TFlashClock::Shared().Lit();
    ShowClockView();
}
