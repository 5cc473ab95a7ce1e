/*
 * Maps each journal kind to its stored name and number through one table, where an entry's
 * position is the kind's number. It also builds the severity words and the empty events the
 * journal stores. Lookups scan the table in order. A kind missing from it yields an empty name or
 * -1, and an unknown name yields no kind.
 */
#include "journal/JournalEvent.h"

#include "protocol/model/uAlarmTypes.h"

#include <array>
#include <utility>

namespace {
// The index of an entry is the kind's stored code, so reordering or removing entries changes the
// numbers of files already written.
constexpr std::array<std::pair<TJournalKind, const char *>, 31> kKindNames{{
    {TJournalKind::AlarmReceived, "alarm_received"},
    {TJournalKind::AlarmPainted, "alarm_painted"},
    {TJournalKind::SoundStarted, "sound_started"},
    {TJournalKind::SoundStopped, "sound_stopped"},
    {TJournalKind::SoundFailed, "sound_failed"},
    {TJournalKind::TakenInCharge, "taken_in_charge"},
    {TJournalKind::AlarmClosed, "alarm_closed"},
    {TJournalKind::AlarmPushedOut, "alarm_pushed_out"},
    {TJournalKind::HelpRaised, "help_raised"},
    {TJournalKind::HelpShown, "help_shown"},
    {TJournalKind::HelpConfirmed, "help_confirmed"},
    {TJournalKind::HelpDismissed, "help_dismissed"},
    {TJournalKind::Silence, "silence"},
    {TJournalKind::SoundOffStarted, "sound_off_started"},
    {TJournalKind::SoundOffEnded, "sound_off_ended"},
    {TJournalKind::ConnectionLost, "connection_lost"},
    {TJournalKind::ConnectionRestored, "connection_restored"},
    {TJournalKind::Registered, "registered"},
    {TJournalKind::WrongVersion, "wrong_version"},
    {TJournalKind::StationStarted, "station_started"},
    {TJournalKind::ShutDown, "shutdown"},
    {TJournalKind::Restart, "restart"},
    {TJournalKind::CrashRestart, "crash_restart"},
    {TJournalKind::ConfigurationSaved, "configuration_saved"},
    {TJournalKind::JournalGap, "journal_gap"},
    {TJournalKind::BrokerMoved, "broker_moved"},
    {TJournalKind::RequestSent, "request_sent"},
    {TJournalKind::RequestNotSent, "request_not_sent"},
    {TJournalKind::AlarmListedAgain, "alarm_listed_again"},
    {TJournalKind::JournalPruned, "journal_pruned"},
    {TJournalKind::AlarmEscalated, "alarm_escalated"},
}};
} // namespace

QString JournalKindName(TJournalKind aKind)
{
    // A linear scan of the table; the first matching entry gives the name.
    for (const auto &[kind, name] : kKindNames)
        if (kind == aKind)
            return QString::fromLatin1(name);
    return {};
}

std::optional<TJournalKind> JournalKindFromName(const QString &aName)
{
    // Matched exactly and case-sensitively, so "Alarm_Received" gives no kind.
    for (const auto &[kind, name] : kKindNames)
        if (aName == QLatin1String(name))
            return kind;
    return std::nullopt;
}

int JournalKindCode(TJournalKind aKind)
{
    // The position in kKindNames, not the enum's own value, is the code; the two agree only while
    // the table follows the enum's order.
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i].first == aKind)
            return int(i);
    return -1;
}

std::vector<std::pair<int, QString>> JournalKindTable()
{
    std::vector<std::pair<int, QString>> table;
    // Lists every entry with its index, the same numbers JournalKindCode gives.
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        table.emplace_back(int(i), QString::fromLatin1(kKindNames[i].second));
    return table;
}

QString JournalSeverityName(int aSeverityCode)
{
    switch (aSeverityCode) {
    case asHigh:
        return QStringLiteral("high");
    case asMedium:
        return QStringLiteral("medium");
    case asLow:
        return QStringLiteral("low");
    case asTechnical:
        return QStringLiteral("technical");
    case asNoConnection:
        return QStringLiteral("no connection");
    default:
        // Any code not listed above is stored as "none".
        return QStringLiteral("none");
    }
}

TJournalEvent JournalEvent(TJournalKind aKind, const QDateTime &aTime)
{
    // Every text field keeps its default, empty.
    TJournalEvent event;
    event.Kind = aKind;
    event.StationTime = aTime;
    return event;
}
