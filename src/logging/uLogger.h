#pragma once
// Leveled logging: callers stamp and queue, one writer thread appends the
// queued lines to an hourly file. LogError/LogDebug are the entry points the
// whole station uses; TGlobalLogger holds the one logger of the process.
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

enum class TLoggerType : std::uint8_t {
    ltTMSBrowser,
    ltTMSEvent,
    ltTMSHtmlFile,
    ltTMSTcpIpClient,
    ltTMSText,
    ltTMSCsv,
};

// A set of logger types. Carried through to the writer and stored; output
// always goes to the text file.
class TLoggerTypes {
public:
    constexpr TLoggerTypes() = default;
    constexpr TLoggerTypes(std::initializer_list<TLoggerType> types)
    {
        for (TLoggerType t : types)
            FBits |= bit(t);
    }
    constexpr bool Contains(TLoggerType t) const { return (FBits & bit(t)) != 0; }
    constexpr bool operator==(const TLoggerTypes &) const = default;

private:
    static constexpr std::uint8_t bit(TLoggerType t) { return std::uint8_t(1u << unsigned(t)); }
    std::uint8_t FBits = 0;
};

// Operating-system thread identifiers (the kernel thread id on Linux).
using TThreadId = std::int64_t;

class ILogger {
public:
    virtual ~ILogger() = default;
    // Each level operation stamps the text and queues it; it never touches
    // the file and waits only while the queue is full.
    virtual void Info(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) = 0;
    virtual void Error(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) = 0;
    virtual void Trace(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) = 0;
    virtual void Debug(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) = 0;
    virtual void Warning(const QString &aMessage, TThreadId aCurrentEventThreadId = 0) = 0;
    // Stops the writer thread after it has written what is still queued
    // (bounded in time); later calls are dropped.
    virtual void TerminateThread() = 0;
};

// Optional source of the thread identifier written as BTID.
class ILoggerInformation {
public:
    virtual ~ILoggerInformation() = default;
    virtual TThreadId GetThreadId() const = 0;
};

class TLoggerFactory {
public:
    // Creates a running TLoggerWriter.
    static std::shared_ptr<ILogger> NewLogger(const QString &aFileName, std::shared_ptr<ILoggerInformation> aObject,
                                              const QString &aAppName, TLoggerTypes aLoggerTypes, const QString &aLevel,
                                              const QString &aLogFormat, TThreadId aThreadId);
};

class ELoggerNotInitialized : public std::runtime_error {
public:
    ELoggerNotInitialized();
};

// Holds the logger of the process. Global() answers the process-wide object
// (nullptr once it has been destroyed at exit); other objects can be made
// for tests.
class TGlobalLogger {
public:
    TGlobalLogger() = default;
    ~TGlobalLogger();
    TGlobalLogger(const TGlobalLogger &) = delete;
    TGlobalLogger &operator=(const TGlobalLogger &) = delete;

    static TGlobalLogger *Global();

    // Log file: <current dir>/log/<executable name>.log with the hour
    // pattern "YYYYMMDDHH". A second call keeps the first logger. Lines sent
    // through LogError/LogDebug before the first call are written now.
    void Initialize(const QString &aAppName, const QString &aLogLevel);
    // Throws ELoggerNotInitialized when not initialised.
    std::shared_ptr<ILogger> Instance() const;
    bool Initialized() const;
    // Drains and stops the writer; errors are swallowed.
    void Finalize() noexcept;

    // The instance, or nullptr when not initialised; never throws.
    std::shared_ptr<ILogger> InstanceOrNull() const noexcept;

    // Error ('E') or debug ('D') entry: written when initialised, held until
    // the first initialisation before it (at most HeldLimit lines), dropped
    // after Finalize.
    void Log(char aLevel, const QString &aText);
    static constexpr int HeldLimit = 200;
    // Whether a line of that level would be written (before the first
    // initialisation: held, so yes). Callers skip building lines nobody keeps.
    bool Wants(char aLevel) const;

private:
    struct THeldLine {
        char level;
        QString text;
    };
    static void Write(ILogger &aLogger, char aLevel, const QString &aText);

    mutable std::mutex FMutex;
    std::shared_ptr<ILogger> FInstance;
    bool FInitialized = false;
    bool FEverInitialized = false;
    QString FLevel;
    std::vector<THeldLine> FHeld;
    int FHeldDropped = 0;
};

// Error/Debug entry on the process-wide logger; held until its first
// initialisation, dropped silently after it was finalised. Never throw.
void LogError(const QString &aText) noexcept;
void LogDebug(const QString &aText) noexcept;
// Whether LogDebug lines are written at the log's level.
bool LogDebugWanted() noexcept;
