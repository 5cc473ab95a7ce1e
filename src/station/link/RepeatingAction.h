#pragma once
// Runs an action every interval while it is switched on. Switching it on
// again while on keeps the count going, so a condition reported over and
// over still gets its action once per interval.

#include <QTimer>

#include <functional>

class TRepeatingAction {
public:
    TRepeatingAction(int aIntervalMs, std::function<void()> aAction)
    {
        FTimer.setInterval(aIntervalMs);
        FTimer.callOnTimeout(std::move(aAction));
    }

    void SetOn(bool aOn)
    {
        if (!aOn)
            FTimer.stop();
        else if (!FTimer.isActive())
            FTimer.start();
    }
    bool IsOn() const { return FTimer.isActive(); }

private:
    QTimer FTimer;
};
