#pragma once
// The flashing of escalated beds. One clock for the whole station: every
// flashing tile shows the same phase, and they all change together, so the
// station repaints them in one go twice a second instead of each tile on a
// timer of its own, at moments that would keep interrupting the alarms.

#include <QObject>
#include <QTimer>

#include <functional>
#include <unordered_map>

class TFlashClock final : public QObject {
    Q_OBJECT

public:
    explicit TFlashClock(int aHalfPeriodMs = 500);
    // The station's clock, on the main thread.
    static TFlashClock &Shared();

    // The phase every flashing tile shows now: lit or dark.
    bool Lit() const { return FLit; }
    // aMember flashes from now on: aChanged runs at each change of phase.
    // The clock runs while anybody flashes; joining again changes nothing.
    void Join(QObject *aMember, std::function<void()> aChanged);
    void Leave(QObject *aMember);
    bool Running() const { return FTimer.isActive(); }

Q_SIGNALS:
    void Changed();

private:
    void Toggle();

    QTimer FTimer;
    bool FLit = false;
    std::unordered_map<QObject *, QMetaObject::Connection> FMembers;
};
