/*
 * Gives the process one logger shared by all threads, reached through Global and the free
 * LogError, LogDebug and LogDebugWanted functions. Before the first Initialize, lines are held in
 * memory up to HeldLimit and replayed once the file logger exists. After Finalize, lines are
 * dropped. A mutex guards the state, but writes run on a copied shared instance outside it, so the
 * lock is never held during a write.
 */
#include "logging/LogFormat.h"
#include "logging/uLogger.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<TGlobalLogger *> gGlobalLogger{nullptr};

// The process-wide logger lives from first use until static destruction,
// which drains and stops its writer. Calls after that are dropped.
struct TGlobalLoggerHolder {
    TGlobalLogger Logger;
    TGlobalLoggerHolder() { gGlobalLogger = &Logger; }
    // The pointer is cleared in the destructor body, before Logger itself is destroyed, so late
    // callers find nullptr rather than a logger being torn down.
    ~TGlobalLoggerHolder() { gGlobalLogger = nullptr; }
};

QString executablePath()
{
    // On Linux this link names the running executable; when it cannot be read, a fixed name is
    // used.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    return target.isEmpty() ? QStringLiteral("halvora") : target;
}

QString logFileName()
{
    QString name = QFileInfo(executablePath()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that starts with a dot whole. "/opt/x/station.bin" gives "<current
    // folder>/log/station.log".
    if (dot > 0)
        name.truncate(dot);
    QString dir = QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("log/") + name + QStringLiteral(".log");
}

} // namespace

ELoggerNotInitialized::ELoggerNotInitialized()
    : std::runtime_error("TGlobalLogger not initialized. Call Initialize() first.")
{
}

TGlobalLogger::~TGlobalLogger()
{
    Finalize();
}

TGlobalLogger *TGlobalLogger::Global()
{
    static TGlobalLoggerHolder holder;
    return gGlobalLogger.load();
}

void TGlobalLogger::Initialize(const QString &aAppName, const QString &aLogLevel)
{
    std::lock_guard lock(FMutex);
    // Only the first Initialize, or the first after a Finalize, builds a logger; repeated calls
    // keep the running one and its level.
    if (FInitialized)
        return;
    FInstance = TLoggerFactory::NewLogger(logFileName(),
                                          nullptr,
                                          aAppName,
                                          {TLoggerType::ltTMSText},
                                          aLogLevel,
                                          QStringLiteral("YYYYMMDDHH"),
                                          CurrentOsThreadId());
    FInitialized = true;
    FEverInitialized = true;
    FLevel = aLogLevel;
    // Problems met while the station was being set up, before any log ran.
    for (const THeldLine &line : FHeld)
        Write(*FInstance, line.level, line.text);
    if (FHeldDropped > 0)
        FInstance->Error(QStringLiteral("%1 more lines logged before the log started were dropped").arg(FHeldDropped));
    // Held lines are released once replayed. Later lines never go back to the buffer, because
    // FEverInitialized stays true.
    FHeld.clear();
    FHeld.shrink_to_fit();
    FHeldDropped = 0;
}

bool TGlobalLogger::Wants(char aLevel) const
{
    std::lock_guard lock(FMutex);
    // Before any Initialize every level is wanted, because lines are held and the level is not yet
    // known.
    if (!FEverInitialized)
        return true;
    return FInitialized && LevelEnabled(FLevel, aLevel);
}

void TGlobalLogger::Write(ILogger &aLogger, char aLevel, const QString &aText)
{
    // Only error keeps its level; every other letter is written as debug.
    if (aLevel == 'E')
        aLogger.Error(aText, 0);
    else
        aLogger.Debug(aText, 0);
}

void TGlobalLogger::Log(char aLevel, const QString &aText)
{
    std::shared_ptr<ILogger> instance;
    {
        std::lock_guard lock(FMutex);
        if (FInitialized) {
            instance = FInstance;
        } else if (!FEverInitialized) {
            // Past HeldLimit, lines are only counted, and Initialize reports the count.
            if (int(FHeld.size()) < HeldLimit)
                FHeld.push_back({aLevel, aText});
            else
                ++FHeldDropped;
            return;
        }
    }
    // The instance is null only when the logger was finalized after its first start; the line is
    // then dropped.
    if (instance)
        Write(*instance, aLevel, aText);
}

std::shared_ptr<ILogger> TGlobalLogger::Instance() const
{
    std::lock_guard lock(FMutex);
    if (!FInitialized)
        throw ELoggerNotInitialized();
    return FInstance;
}

std::shared_ptr<ILogger> TGlobalLogger::InstanceOrNull() const noexcept
{
    std::lock_guard lock(FMutex);
    return FInitialized ? FInstance : nullptr;
}

bool TGlobalLogger::Initialized() const
{
    std::lock_guard lock(FMutex);
    return FInitialized;
}

void TGlobalLogger::Finalize() noexcept
{
    std::shared_ptr<ILogger> instance;
    {
        std::lock_guard lock(FMutex);
        if (!FInitialized)
            return;
        // Taken out under the lock, so a concurrent Finalize finds FInitialized false and returns.
        instance = std::move(FInstance);
        FInstance.reset();
        FInitialized = false;
    }
    // Outside the lock: callers still holding the instance see their lines
    // dropped instead of waiting for the drain.
    try {
        instance->TerminateThread();
    } catch (...) {
    }
}

void LogError(const QString &aText) noexcept
{
    // Every failure is swallowed, which keeps the noexcept promise even when the logger throws.
    try {
        if (TGlobalLogger *global = TGlobalLogger::Global())
            global->Log('E', aText);
    } catch (...) {
    }
}

bool LogDebugWanted() noexcept
{
    try {
        const TGlobalLogger *global = TGlobalLogger::Global();
        return global && global->Wants('D');
    } catch (...) {
        return false;
    }
}

void LogDebug(const QString &aText) noexcept
{
    try {
        if (TGlobalLogger *global = TGlobalLogger::Global())
            global->Log('D', aText);
    } catch (...) {
    }
}
