#pragma once
#include <QList>
#include <QMap>
#include <QString>

#include <exception>
#include <optional>
#include <string>

// One timed step of a scenario file. A line reads
//   <seconds from start> <verb> [key=value ...]
// with values in double quotes when they hold blanks; "#" starts a comment.
// Verbs: alarm, status, close, helpme, codeblue, device, keepalive,
// malformed, end, and storm count=N [bed=NAME]: N stamped alarms at once, on
// that bed or spread over the ward.
struct ScenarioStep {
    qint64 atMs = 0;
    QString verb;
    QMap<QString, QString> args;
    QString argument; // the first word that is not key=value ("pause" of keepalive)
    int line = 0;
    QString value(const QString &key, const QString &fallback = {}) const { return args.value(key, fallback); }
};

class ScenarioError : public std::exception {
public:
    ScenarioError(int line, const QString &message);
    const char *what() const noexcept override { return text_.c_str(); }
    int line() const { return line_; }

private:
    int line_;
    std::string text_;
};

// Parses a whole scenario; steps come back ordered by time (stable). Throws
// ScenarioError naming the line of the first fault.
QList<ScenarioStep> parseScenario(const QString &text);
QList<ScenarioStep> loadScenario(const QString &path);

// Storm alarms carry their send time and sequence number in GUID and alarm id,
// so a receiver can measure latency and count losses.
struct StormStamp {
    quint64 sequence = 0;
    qint64 sentMs = 0; // milliseconds since the epoch
    bool operator==(const StormStamp &) const = default;
};
QString stormGuid(const StormStamp &stamp);
QString stormAlarmId(const StormStamp &stamp);
// Reads a stamp back from either form; nothing for any other text.
std::optional<StormStamp> parseStormStamp(const QString &guidOrAlarmId);
