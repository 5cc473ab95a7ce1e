#pragma once
// One alarm's life as the huddle figures count it, read from the journal
// once so every figure of the sheet speaks about the same alarms.

#include <QString>

#include <optional>

struct TAlarmFacts {
    qint64 ReceivedMs = 0; // its first reception, station clock
    QString Bed;
    QString Parameter;
    QString Severity;
    bool Audible = false;                  // its bed's sound started while it waited for someone
    std::optional<qint64> InChargeAfterMs; // its first taking in charge
    // Closed by the server (the condition cleared) before anyone took it in charge.
    std::optional<qint64> EndedByItselfAfterMs;
    int Escalations = 0; // levels it reached unanswered

    bool operator==(const TAlarmFacts &) const = default;
};
