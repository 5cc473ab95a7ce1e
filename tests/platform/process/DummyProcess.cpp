/*
 * Copies the dummy helper binary into a private temporary folder under a random name, starts
 * copies detached, and observes them through the ".starts" file each copy appends to and through
 * the process table. Start waits until the number of recorded starts has grown by one. The
 * destructor ends every running process with this object's name and waits up to five seconds for
 * them to go. Both waits poll through waitFor.
 */
#include "DummyProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <stdexcept>

namespace halvora::test {

// bounded(0x100000, 0xFFFFFF) always has six hex digits, so the name is the stem plus six
// characters; with "skvx" that makes 10.
QString UniqueName(const QString &stem)
{
    // Short enough for the 15-character kernel command name.
    return stem + QString::number(QRandomGenerator::global()->bounded(0x100000, 0xFFFFFF), 16);
}

TDummyProgram::TDummyProgram(const QString &stem) : fName(UniqueName(stem))
{
    // SKVX_DUMMY_HELPER is a compile-time path to the built helper. A temporary folder that failed
    // or a failed copy throws, so no test runs against a missing program.
    if (!fDir.isValid() || !QFile::copy(QStringLiteral(SKVX_DUMMY_HELPER), Path()))
        throw std::runtime_error("cannot copy the dummy helper");
    // Owner read, write and execute only, which is enough for startDetached to run the copy.
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TDummyProgram::~TDummyProgram()
{
    // Matching is by process name, so only copies with this object's unique name are ended.
    for (quint32 pid : RunningPids())
        EndProcessById(pid);
    WaitUntilNoneRuns(5000);
}

QString TDummyProgram::Folder() const
{
    return fDir.path() + QLatin1Char('/');
}

QString TDummyProgram::Path() const
{
    return Folder() + fName;
}

quint32 TDummyProgram::Start(const QStringList &arguments)
{
    // Starts are counted before launching, so the new start is detected even when the file already
    // has lines from earlier starts.
    const size_t before = Starts().size();
    qint64 pid = 0;
    // A start that succeeds but records no line within WaitForStarts' default 10 s also throws.
    if (!QProcess::startDetached(Path(), arguments, QString(), &pid) || !WaitForStarts(before + 1))
        throw std::runtime_error("the dummy helper did not start");
    return static_cast<quint32>(pid);
}

std::vector<TDummyStart> TDummyProgram::Starts() const
{
    std::vector<TDummyStart> starts;
    QFile file(Path() + QStringLiteral(".starts"));
    // No file yet means no recorded start, so the result is an empty vector.
    if (!file.open(QIODevice::ReadOnly))
        return starts;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        // Each line holds the pid followed by the arguments, all separated by tabs; takeFirst
        // removes the pid and the rest become the arguments.
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        TDummyStart start;
        start.pid = fields.takeFirst().toUInt();
        start.arguments = fields;
        starts.push_back(start);
    }
    return starts;
}

std::vector<quint32> TDummyProgram::RunningPids() const
{
    std::vector<quint32> pids;
    for (const TProcess &process : ReadProcessTable()) {
        if (process.Process == fName)
            pids.push_back(process.PID);
    }
    return pids;
}

namespace {

// Checks the condition, processing Qt events and sleeping 10 ms between checks. Returns true as
// soon as the condition holds, or false once the deadline has passed with it still false.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

} // namespace

bool TDummyProgram::WaitForStarts(size_t n, int timeoutMs) const
{
    return waitFor([&] { return Starts().size() >= n; }, timeoutMs);
}

bool TDummyProgram::WaitUntilNoneRuns(int timeoutMs) const
{
    return waitFor([&] { return RunningPids().empty(); }, timeoutMs);
}

} // namespace halvora::test
