/*
 * Finds restarts in the fatal-error logs that the journal could not record, and turns them into
 * crash restart rows. Each log file's name gives the day, and each matching line gives the time.
 * RestartOfLine picks out the station's own restart lines and the service manager's hook line.
 * CrashRestartsInFolder gathers these lines across files and orders them, and
 * CrashRestartsFromLines joins a hook line to the station line it follows. The file also builds
 * the row for a sound that failed.
 */
#include "station/StationJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// The failure hook starts as the station's process ends: its line comes
// within moments of the station's own, before a next failure could (the
// service manager waits two seconds before it starts the station again).
constexpr qint64 kSameFailureSeconds = 2;

// The service manager's word for how the unit ended, as people read it.
QString CauseOfServiceResult(const QString &aResult)
{
    if (aResult == u"signal")
        return QStringLiteral("killed"); // SIGKILL, or any signal the station does not catch
    if (aResult == u"oom-kill")
        return QStringLiteral("out of memory");
    if (aResult == u"core-dump")
        return QStringLiteral("crash");
    if (aResult == u"watchdog" || aResult == u"timeout")
        return QStringLiteral("hung");
    // Any other result word, including an empty capture, falls to this generic cause.
    return QStringLiteral("ended with an error");
}

std::optional<TFatalLogRestart> RestartOfLine(const QString &aText)
{
    static const QRegularExpression service(
        QStringLiteral("^\\S+ ended \\(([^)]*)\\); restarted by the service manager"));
    // Only the service manager's line is flagged, so only the station's own lines can later be
    // joined by one.
    if (aText.startsWith(u"Fatal signal "))
        return TFatalLogRestart{{}, QStringLiteral("crash"), aText, false};
    if (aText.startsWith(u"Unexpected exit while running"))
        return TFatalLogRestart{{}, QStringLiteral("display lost"), aText, false};
    const auto m = service.match(aText);
    if (m.hasMatch())
        return TFatalLogRestart{{}, CauseOfServiceResult(m.captured(1)), aText, true};
    return std::nullopt;
}

TJournalEvent CrashRestartRow(const TFatalLogRestart &aLine)
{
    // The line's time has whole seconds only; adding 999 ms places the row at the end of that
    // second.
    TJournalEvent e = JournalEvent(TJournalKind::CrashRestart, aLine.Second.addMSecs(999));
    e.Value = aLine.Cause;
    e.Detail = aLine.Text;
    return e;
}

} // namespace

std::vector<TFatalLogRestart> RestartLinesOfFatalLog(const QString &aFileName, const QByteArray &aContents)
{
    static const QRegularExpression name(QStringLiteral("^WEBERROR_HLV_(\\d{10})\\.LOG$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression line(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d): AV:(.*)$"));
    std::vector<TFatalLogRestart> lines;
    const auto file = name.match(QFileInfo(aFileName).fileName());
    if (!file.hasMatch())
        return lines;
    // Only the first eight digits of the name are the day. The last two are not used, because each
    // line's hh.mm.ss gives the time.
    const QDate day = QDate::fromString(file.captured(1).left(8), QStringLiteral("yyyyMMdd"));
    if (!day.isValid())
        return lines;
    for (const QByteArray &raw : aContents.split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw).trimmed());
        if (!m.hasMatch())
            continue;
        std::optional<TFatalLogRestart> restart = RestartOfLine(m.captured(4));
        if (!restart)
            continue;
        restart->Second = QDateTime(day, QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
        lines.push_back(std::move(*restart));
    }
    return lines;
}

std::vector<TJournalEvent> CrashRestartsFromLines(const std::vector<TFatalLogRestart> &aLines)
{
    std::vector<TJournalEvent> events;
    const TFatalLogRestart *own = nullptr; // the station's last line, not yet joined by the hook's
    for (const TFatalLogRestart &line : aLines) {
        // Example: a station line at 08.15.30 followed by the hook's line at 08.15.32 is 2 seconds
        // later and joins it. A hook line at 08.15.33 would be a row of its own.
        const bool sameFailure = own && line.FromServiceManager && own->Second.secsTo(line.Second) >= 0 &&
                                 own->Second.secsTo(line.Second) <= kSameFailureSeconds;
        if (sameFailure) {
            events.back().Detail += QStringLiteral("; restarted by the service manager");
            // Cleared after a join, so a second hook line gets its own row. events.back() exists
            // because own is set only right after a push.
            own = nullptr;
            continue;
        }
        events.push_back(CrashRestartRow(line));
        // A hook line never waits to be joined.
        own = line.FromServiceManager ? nullptr : &line;
    }
    return events;
}

std::vector<TJournalEvent> CrashRestartsInFolder(const QString &aLogFolder)
{
    std::vector<TFatalLogRestart> lines;
    const QDir folder(aLogFolder);
    for (const QString &fileName : folder.entryList({QStringLiteral("WEBERROR_HLV_*")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto found = RestartLinesOfFatalLog(fileName, file.readAll());
        lines.insert(lines.end(), found.begin(), found.end());
    }
    // The sort is stable, so lines of the same second keep their file and line order. This keeps a
    // station line ahead of the hook line it may join.
    std::stable_sort(lines.begin(), lines.end(), [](const TFatalLogRestart &a, const TFatalLogRestart &b) {
        return a.Second < b.Second;
    });
    return CrashRestartsFromLines(lines);
}

TJournalEvent SoundFailedEvent(const QString &aFile, const QString &aInstead)
{
    TJournalEvent e = JournalEvent(TJournalKind::SoundFailed);
    e.Value = aFile;
    e.Detail = aInstead.isEmpty() ? QStringLiteral("nothing sounded") : QStringLiteral("played ") + aInstead;
    return e;
}
