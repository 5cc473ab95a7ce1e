/*
 * Drives every member's flash phase from one QTimer: each timeout flips FLit and emits Changed,
 * which runs the callback each member gave to Join. The timer starts on the first Join, and when
 * the last member leaves it stops and resets to dark.
 */
#include "bedview/tile/TileFlash.h"

TFlashClock::TFlashClock(int aHalfPeriodMs)
{
    FTimer.setInterval(aHalfPeriodMs);
    connect(&FTimer, &QTimer::timeout, this, &TFlashClock::Toggle);
}

TFlashClock &TFlashClock::Shared()
{
    // A function-local static, created on the first call.
    static TFlashClock clock;
    return clock;
}

void TFlashClock::Join(QObject *aMember, std::function<void()> aChanged)
{
    if (FMembers.contains(aMember))
        return;
    FMembers.emplace(aMember, connect(this, &TFlashClock::Changed, aMember, std::move(aChanged)));
    if (!FTimer.isActive())
        FTimer.start();
}

void TFlashClock::Leave(QObject *aMember)
{
    const auto member = FMembers.find(aMember);
    if (member == FMembers.end())
        return;
    disconnect(member->second);
    FMembers.erase(member);
    // Nobody flashes: the next bed to flash starts dark, as the first did.
    if (FMembers.empty()) {
        FTimer.stop();
        FLit = false;
    }
}

void TFlashClock::Toggle()
{
    FLit = !FLit;
    Q_EMIT Changed();
}
