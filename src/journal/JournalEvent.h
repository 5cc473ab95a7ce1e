#pragma once
// One thing that happened at the station, as the journal records it: plain
// values only, so the tile and the main window can hand it over and go on.

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

enum class TJournalKind {
    AlarmReceived,
    AlarmPainted,
    SoundStarted,
    SoundStopped,
    SoundFailed,
    TakenInCharge,
    AlarmClosed,
    AlarmPushedOut,
    HelpRaised,
    HelpShown,
    HelpConfirmed,
    HelpDismissed,
    Silence,
    SoundOffStarted,
    SoundOffEnded,
    ConnectionLost,
    ConnectionRestored,
    Registered,
    WrongVersion,
    StationStarted,
    ShutDown,
    Restart,
    CrashRestart,
    ConfigurationSaved,
    JournalGap,       // rows the journal could not keep (its memory was full while the file was unusable)
    BrokerMoved,      // the station's connections went to another broker of the list
    RequestSent,      // a nurse's request reached the broker
    RequestNotSent,   // a nurse's request did not (or is not known to have); the nurse was shown it
    AlarmListedAgain, // an alarm the journal already holds, received again (another tile, a reconnection)
    JournalPruned,    // retention removed old days; the detail names the rows and the last hash
    AlarmEscalated,   // an unanswered alarm reached a level (Detail "level N", Value the seconds since reception)
};

// The stored name of a kind ("alarm_received"); stable across versions.
QString JournalKindName(TJournalKind aKind);
std::optional<TJournalKind> JournalKindFromName(const QString &aName);

// The stored number of a kind; stable across versions (new kinds go at the end).
int JournalKindCode(TJournalKind aKind);
// Every kind with its number and name, for the file's own table of kinds.
std::vector<std::pair<int, QString>> JournalKindTable();

// How a closed alarm ended (the Detail of an AlarmClosed row).
namespace JournalClosedBy {
inline constexpr const char *Server = "server";
inline constexpr const char *CloseTimer = "close timer";
inline constexpr const char *ClearAll = "clear all alarms";
} // namespace JournalClosedBy

// The Detail of Help* rows.
namespace JournalHelpKind {
inline constexpr const char *HelpMe = "Help-Me";
inline constexpr const char *CodeBlue = "Code Blue";
} // namespace JournalHelpKind

struct TJournalEvent {
    TJournalKind Kind = TJournalKind::StationStarted;
    QDateTime StationTime; // the station's clock
    QString ServerTime;    // as the server gave it, empty when it gave none
    QString Bed;
    QString Device;
    QString Parameter;
    QString Value;
    QString Severity; // "high", "medium", "low", "technical", "no connection"
    QString Description;
    QString Guid;        // the alarm's or the call's identifier
    QString Destination; // where it came on
    QString Actor;       // who: station PIN and user, the raising station
    QString Detail;      // how it closed, which sound, password level, error text

    bool operator==(const TJournalEvent &) const = default;
};

// An event of aKind at aTime, every text empty.
TJournalEvent JournalEvent(TJournalKind aKind, const QDateTime &aTime = QDateTime::currentDateTime());

// A stored row: the event with its place in the chain.
struct TJournalRow {
    qint64 Id = 0;
    qint64 Day = 0; // the local Julian day retention counts the row under
    TJournalEvent Event;
    QByteArray Hash; // SHA-256 over the previous row's hash and this row (stored possibly shortened)

    bool operator==(const TJournalRow &) const = default;
};

// The severity word stored for the service's severity code.
QString JournalSeverityName(int aSeverityCode);
