#pragma once
// While every broker stays out of reach the same move and the same error come
// round every second or so: each text passes once a minute, and the next
// time it passes it says how many times it was held back meanwhile.

#include <QString>

#include <map>
#include <optional>

class TRepeatLimit {
public:
    explicit TRepeatLimit(qint64 aIntervalMs = 60000) : FIntervalMs(aIntervalMs) {}

    // The text to write now, with the count held back since it last passed;
    // nothing while it is held back.
    std::optional<QString> Pass(const QString &aText, qint64 aNowMs);

private:
    struct TSeen {
        qint64 PassedMs = 0;
        int Held = 0;
    };
    void Forget(qint64 aNowMs);

    qint64 FIntervalMs;
    std::map<QString, TSeen> FSeen;
};
