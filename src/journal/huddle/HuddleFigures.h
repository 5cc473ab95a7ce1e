#pragma once
// The figures of the huddle sheet, made from the alarms' facts alone: which
// beds and parameters alarm most and how they were answered, each shift's
// load, and for the alarms that may wait, how many a delay before sounding
// would have kept quiet. The station itself delays nothing.

#include "journal/huddle/HuddleFacts.h"
#include "journal/huddle/ShiftClock.h"

#include <array>
#include <optional>
#include <vector>

inline constexpr int kHuddleTop = 10;
inline constexpr qint64 kSelfEndedWithinMs = 15000;
// The delays the sheet weighs, in seconds.
inline constexpr std::array<int, 4> kHuddleDelays{5, 10, 15, 20};

struct TLoadRow {
    QString Name; // the bed or the parameter
    int Alarms = 0;
    int Audible = 0;
    std::optional<double> MedianSecondsToInCharge;
    std::optional<double> P90SecondsToInCharge;
    int Escalations = 0;
    double SelfEndedShare = 0; // ended by itself within 15 s, of all its alarms

    bool operator==(const TLoadRow &) const = default;
};

enum class TLoadKey { Bed, Parameter };

// The aTop names with the most alarms, most first, equal counts by name.
std::vector<TLoadRow> TopLoad(const std::vector<TAlarmFacts> &aFacts, TLoadKey aKey, int aTop = kHuddleTop);

struct TShiftRow {
    TShiftSpan Span;
    int Alarms = 0;
    std::optional<double> MedianSecondsToInCharge;
    std::optional<double> P90SecondsToInCharge;
    int Escalations = 0;

    bool operator==(const TShiftRow &) const = default;
};

// Each shift overlapping [aFromMs, aToMs] with the alarms received in it
// (and in the period).
std::vector<TShiftRow> ShiftLoad(const std::vector<TAlarmFacts> &aFacts, qint64 aFromMs, qint64 aToMs,
                                 const std::vector<QTime> &aStarts, const QTimeZone &aZone);

struct TDelayRow {
    QString Parameter;
    int Alarms = 0; // its medium, low and technical alarms
    // The share of them that closed by itself within each of kHuddleDelays.
    std::array<double, kHuddleDelays.size()> SelfEndedShare{};

    bool operator==(const TDelayRow &) const = default;
};

// Per parameter, most alarms first; high alarms never count: they sound at once.
std::vector<TDelayRow> DelaySavings(const std::vector<TAlarmFacts> &aFacts);

struct THuddleFigures {
    QDateTime From;
    QDateTime To;
    int Alarms = 0;
    std::vector<TLoadRow> Beds;
    std::vector<TLoadRow> Parameters;
    std::vector<TShiftRow> Shifts;
    std::vector<TDelayRow> Delays;
};

THuddleFigures HuddleFigures(const std::vector<TAlarmFacts> &aFacts, const QDateTime &aFrom, const QDateTime &aTo,
                             const std::vector<QTime> &aStarts, const QTimeZone &aZone);
