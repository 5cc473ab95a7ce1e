#include "station/FatalErrorPath.h"

#include "config/RestartService.h"
#include "journal/JournalSink.h"
#include "station/StatusWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// --- prepared at start-up for the signal handler: no allocation there ------------

constexpr size_t kPathMax = 4096;
constexpr size_t kArgStorage = 16384;
constexpr size_t kMaxArgs = 64;

char gProgram[kPathMax];
char gLogFolder[kPathMax];
char gArgStorage[kArgStorage];
char *gArgv[kMaxArgs + 1];
std::atomic<long> gUtcOffsetSeconds{0};
std::atomic<bool> gPrepared{false};
// Set by the first fatal signal of the process: one crash, one restart,
// however many threads fault at once. Lock-free, so a handler may use it.
std::atomic<bool> gCrashHandled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
char gAltStack[64 * 1024];

QString gLogFolderText;
TSupervisorCall gRestart;
IRestartService *gStopThrough = nullptr;

bool CopyText(char *aTarget, size_t aSize, const QByteArray &aText)
{
    if (size_t(aText.size()) + 1 > aSize)
        return false;
    std::memcpy(aTarget, aText.constData(), size_t(aText.size()));
    aTarget[aText.size()] = '\0';
    return true;
}

// Appends aText at aPos in aBuffer (always terminated); returns the new end.
size_t Append(char *aBuffer, size_t aSize, size_t aPos, const char *aText)
{
    while (*aText && aPos + 1 < aSize)
        aBuffer[aPos++] = *aText++;
    aBuffer[aPos] = '\0';
    return aPos;
}

size_t AppendNumber(char *aBuffer, size_t aSize, size_t aPos, long long aValue, int aDigits)
{
    char digits[24];
    int n = 0;
    bool negative = aValue < 0;
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(aValue) : static_cast<unsigned long long>(aValue);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 20);
    while (n < aDigits && n < 20)
        digits[n++] = '0';
    if (negative)
        digits[n++] = '-';
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    return Append(aBuffer, aSize, aPos, text);
}

struct TCivilTime {
    long long Year;
    int Month, Day, Hour, Minute, Second;
};

// Days since 1970-01-01 to a calendar date (proleptic Gregorian); plain
// arithmetic, so safe inside a signal handler.
TCivilTime CivilTime(long long aSeconds)
{
    long long days = aSeconds / 86400;
    long long rest = aSeconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, int(rest / 3600), int(rest % 3600 / 60), int(rest % 60)};
}

const char *SignalName(int aSignal)
{
    switch (aSignal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "signal";
    }
}

// fork() runs the atfork handlers and takes the allocator's locks first; a
// crash inside the allocator holds them already, so fork() would wait for
// ever and no restart would come. The bare system call takes no lock, and the
// child only execs.
pid_t BareFork()
{
#if defined(__linux__) && defined(SYS_clone)
    // Every argument as a long, as the kernel reads them: no new stack, no tids, no TLS.
    return static_cast<pid_t>(::syscall(SYS_clone, long{SIGCHLD}, 0L, 0L, 0L, 0L));
#else
    return ::fork();
#endif
}

// Ends the process as aSignal would without this handler.
void EndAsTheSignalWould(int aSignal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(aSignal, &fallback, nullptr);
    ::raise(aSignal);
}

void OnFatalSignal(int aSignal)
{
    const int savedErrno = errno;
    // Another thread's fault is being handled: this one waits for the end
    // that handler brings, neither starting a second supervisor nor ending
    // the process (the default action) before the first one is started.
    if (gCrashHandled.exchange(true)) {
        for (;;)
            ::pause();
    }
    if (gPrepared.load()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const TCivilTime t = CivilTime(static_cast<long long>(now.tv_sec) + gUtcOffsetSeconds.load());

        char path[kPathMax + 64];
        size_t p = Append(path, sizeof path, 0, gLogFolder);
        ::mkdir(gLogFolder, 0755);
        p = Append(path, sizeof path, p, "WEBERROR_HLV_");
        p = AppendNumber(path, sizeof path, p, t.Year, 4);
        p = AppendNumber(path, sizeof path, p, t.Month, 2);
        p = AppendNumber(path, sizeof path, p, t.Day, 2);
        p = AppendNumber(path, sizeof path, p, t.Hour, 2);
        Append(path, sizeof path, p, ".LOG");

        char line[128];
        size_t l = AppendNumber(line, sizeof line, 0, t.Hour, 2);
        l = Append(line, sizeof line, l, ".");
        l = AppendNumber(line, sizeof line, l, t.Minute, 2);
        l = Append(line, sizeof line, l, ".");
        l = AppendNumber(line, sizeof line, l, t.Second, 2);
        l = Append(line, sizeof line, l, ": AV:Fatal signal ");
        l = AppendNumber(line, sizeof line, l, aSignal, 1);
        l = Append(line, sizeof line, l, " (");
        l = Append(line, sizeof line, l, SignalName(aSignal));
        l = Append(line, sizeof line, l, ")\r\n");

        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, line, l);
            ::close(fd);
        }

        const pid_t child = BareFork();
        if (child == 0) {
            sigset_t all;
            sigemptyset(&all);
            sigprocmask(SIG_SETMASK, &all, nullptr); // the handled signal is blocked here
            ::setsid();
            ::execv(gProgram, gArgv);
            ::_exit(127);
        }
    }
    errno = savedErrno;
    EndAsTheSignalWould(aSignal);
}

// Objects of thread storage are destroyed first when exit() runs on their
// thread, before those of static storage and the atexit functions.
class TExitGuard {
public:
    TExitGuard() = default;
    TExitGuard(const TExitGuard &) = delete;
    TExitGuard &operator=(const TExitGuard &) = delete;
    ~TExitGuard()
    {
        if (!Armed)
            return;
        if (!gLogFolderText.isEmpty())
            TFatalErrorPath::WriteFatalLine(QStringLiteral("Unexpected exit while running (display lost?)"));
        ::_exit(1);
    }
    bool Armed = false;
};

void StartDetached(const TSupervisorCall &aCall)
{
    QProcess::startDetached(aCall.Program, aCall.Arguments);
}

} // namespace

void TFatalErrorPath::StopThrough(IRestartService *aRestart)
{
    gStopThrough = aRestart;
}

void TFatalErrorPath::Prepare(const TSupervisorCall &aRestart, const QString &aLogFolder)
{
    gPrepared = false;
    gRestart = aRestart;
    gLogFolderText = aLogFolder;
    gUtcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();

    bool ok = CopyText(gProgram, sizeof gProgram, QFile::encodeName(aRestart.Program)) &&
              CopyText(gLogFolder, sizeof gLogFolder, QFile::encodeName(aLogFolder));
    size_t used = 0;
    size_t count = 0;
    QList<QByteArray> pieces{QFile::encodeName(aRestart.Program)};
    for (const QString &argument : aRestart.Arguments)
        pieces << argument.toLocal8Bit();
    for (const QByteArray &piece : pieces) {
        if (!ok || count >= kMaxArgs || used + size_t(piece.size()) + 1 > sizeof gArgStorage) {
            ok = false;
            break;
        }
        char *slot = gArgStorage + used;
        CopyText(slot, sizeof gArgStorage - used, piece);
        gArgv[count++] = slot;
        used += size_t(piece.size()) + 1;
    }
    gArgv[count] = nullptr;
    gPrepared = ok;
}

void TFatalErrorPath::RefreshUtcOffset()
{
    gUtcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
}

void TFatalErrorPath::WriteFatalLine(const QString &aMessage)
{
    QDir().mkpath(gLogFolderText);
    const QDateTime now = QDateTime::currentDateTime();
    QFile log(gLogFolderText + QStringLiteral("WEBERROR_HLV_") + now.toString(QStringLiteral("yyyyMMddHH")) +
              QStringLiteral(".LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((now.toString(QStringLiteral("HH.mm.ss")) + QStringLiteral(": AV:") + aMessage).toUtf8() + "\r\n");
}

void TFatalErrorPath::CVException(const QString &aMessage)
{
    WriteFatalLine(aMessage);
    if (UnexpectedErrorNoted())
        UnexpectedErrorNoted()(aMessage);
    // A new window for every error, each with its own countdown.
    auto *status = new TFormStatus;
    status->setAttribute(Qt::WA_DeleteOnClose);
    status->SetTitleAndMessage(QStringLiteral("Restart ") + aMessage);
    status->DoRestart = true;
    const TSupervisorCall restart = gRestart;
    status->OnRestart = [restart] { StartSupervisor()(restart); };
    status->OnStopRestart = [] {
        if (gStopThrough)
            return gStopThrough->RestartHalvora(QStringLiteral("StopStatus"), true);
        // The stop form: no "restart" verb, so the supervisor only ends us.
        TSupervisorCall stop = gRestart;
        stop.Arguments.removeAll(QStringLiteral("restart"));
        StartSupervisor()(stop);
    };
    status->OnForceTerminate = [] { ::_exit(1); };
    status->MakeSplash(true);
}

void TFatalErrorPath::InstallSignalHandlers()
{
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    ::sigaltstack(&stack, nullptr); // a stack overflow still reaches the handler
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESETHAND: a second thread's fault must reach the handler too,
    // not end the process by the default action before the restart starts.
    action.sa_flags = SA_ONSTACK;
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
        ::sigaction(signal, &action, nullptr);
}

std::function<void(const QString &)> &TFatalErrorPath::UnexpectedErrorNoted()
{
    static std::function<void(const QString &)> noted;
    return noted;
}

std::function<void(const TSupervisorCall &)> &TFatalErrorPath::StartSupervisor()
{
    static std::function<void(const TSupervisorCall &)> start = StartDetached;
    return start;
}

void TFatalErrorPath::GuardUnexpectedExit(bool aArmed)
{
    thread_local TExitGuard guard;
    guard.Armed = aArmed;
}

void JournalUnexpectedErrors(IJournalSink *aJournal)
{
    if (!aJournal) {
        TFatalErrorPath::UnexpectedErrorNoted() = nullptr;
        return;
    }
    TFatalErrorPath::UnexpectedErrorNoted() = [aJournal](const QString &aMessage) {
        TJournalEvent e = JournalEvent(TJournalKind::Restart);
        e.Detail = QStringLiteral("unexpected error: ") + aMessage;
        aJournal->Record(std::move(e));
    };
}
