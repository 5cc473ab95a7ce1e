#pragma once
// What the history and statistics windows and the command-line program ask
// of the journal: plain functions over an open connection returning value
// rows, so the views never see SQL.

#include "journal/JournalEvent.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <array>
#include <functional>
#include <optional>
#include <vector>

struct THistoryFilter {
    QDateTime From; // invalid: from the first row
    QDateTime To;   // invalid: to the last row
    QString Bed;    // empty: every bed
    QString Severity;
    QString Text;     // in the description, parameter, value, device or bed, case folded in any script
    int Limit = 2000; // the newest this many
};

// One alarm's life (one per GUID: its first reception): when it came, who
// took it in charge first and how it ended.
struct TAlarmHistoryRow {
    QString Guid;
    QDateTime Received;
    QString ServerTime;
    QString Bed;
    QString Device;
    QString Parameter;
    QString Value;
    QString Severity;
    QString Description;
    QString Destination;
    QString InChargeBy;
    QDateTime InChargeAt; // invalid: never taken in charge
    QDateTime ClosedAt;   // invalid: still open when the journal last heard of it
    QString ClosedHow;

    std::optional<qint64> SecondsToInCharge() const;
    bool operator==(const TAlarmHistoryRow &) const = default;
};

// Newest first.
std::vector<TAlarmHistoryRow> QueryAlarmHistory(QSqlDatabase &aDb, const THistoryFilter &aFilter, QString &aError);

// Every row of one alarm or call, oldest first.
std::vector<TJournalRow> QueryAlarmTimeline(QSqlDatabase &aDb, const QString &aGuid, QString &aError);

struct TBedDayCount {
    QDate Day;
    QString Bed;
    QString Severity;
    int Count = 0;

    bool operator==(const TBedDayCount &) const = default;
};

struct TBedResponse {
    QString Bed;
    int Alarms = 0;
    std::optional<double> MedianSecondsToInCharge;
    std::optional<double> P90SecondsToInCharge;
    int Escalations = 0; // levels its unanswered alarms reached

    bool operator==(const TBedResponse &) const = default;
};

struct TJournalStatistics {
    std::vector<TBedDayCount> Counts;   // alarms by day, bed and severity
    std::vector<TBedResponse> Beds;     // most alarms first
    std::array<int, 24> AlarmsByHour{}; // the station's local hour
    std::optional<double> MedianSecondsToInCharge;
    std::optional<double> P90SecondsToInCharge;
    int HelpMeCalls = 0;
    int CodeBlueCalls = 0;
    std::array<int, 3> EscalationsByLevel{}; // levels 1 to 3
    double MinutesWithoutConnection = 0;
};

TJournalStatistics QueryJournalStatistics(QSqlDatabase &aDb, const THistoryFilter &aFilter, QString &aError);

// Opens a read-only connection of its own to the file for aWork (on any thread).
bool WithJournalReader(const QString &aPath, const std::function<void(QSqlDatabase &)> &aWork, QString &aError);
