#pragma once
// What the incoming-message parser reaches outside itself besides the bus,
// kept narrow: the few settings it reads or writes, the shared picture names
// and the log. The station implements them with its configuration; tests use
// recording fakes.

#include <QString>
#include <QStringList>

// The configuration as the parser uses it.
class IParserSettings {
public:
    virtual ~IParserSettings() = default;

    virtual QString PIN() const = 0;
    virtual bool SeeAllBeds() const = 0;
    virtual bool AutoBedList() const = 0;
    virtual QString IpAddress() const = 0;
    // The server address whose real-time bed names have "TIN " replaced by
    // "LETTO"; empty: no replacement.
    virtual QString TinToLettoServer() const = 0;

    virtual QString AlarmQueue() const = 0;
    virtual QString BedQueue() const = 0;
    virtual QString DeviceQueue() const = 0;
    virtual QString DeviceDetailQueue() const = 0;
    virtual QString AlarmListQueue() const = 0;
    virtual QString PumpsListQueue() const = 0;

    // The bed of every configured grid position, in position order.
    virtual QStringList PositionBeds() const = 0;

    // The server lists its wards in its SE mode: no bed status on the tiles.
    virtual void HideBedStatus() = 0;
};

// Names of the shared picture collection, matched without regard to case.
class IParserPictures {
public:
    virtual ~IParserPictures() = default;
    virtual bool ContainsPicture(const QString &aName) const = 0;
};

// The two log entries of the parser.
class IParserLog {
public:
    virtual ~IParserLog() = default;
    virtual void Error(const QString &aText) = 0;
    virtual void Debug(const QString &aText) = 0;
    // False when debug lines are not kept: they are then not even built.
    virtual bool DebugWanted() const { return true; }
};

// The process-wide logger (LogError / LogDebug).
class TGlobalParserLog final : public IParserLog {
public:
    void Error(const QString &aText) override;
    void Debug(const QString &aText) override;
    bool DebugWanted() const override;
};
