// The restarts the fatal-error log saw, into a real journal file: each
// failure once, whoever wrote its line, however close to the last row.
#include "station/StationJournal.h"

#include "JournalTestKit.h"
#include "journal/JournalWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

void Append(const QString &aFile, const QByteArray &aLines)
{
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(aLines);
}

QString LogName(const QDateTime &aTime)
{
    return QStringLiteral("WEBERROR_HLV_") + aTime.toString(QStringLiteral("yyyyMMddHH")) + QStringLiteral(".LOG");
}

QByteArray Line(const QDateTime &aTime, const char *aText)
{
    return aTime.toString(QStringLiteral("HH.mm.ss")).toLatin1() + ": AV:" + aText + "\r\n";
}

// The failure hook of the station's user service, run as the service
// manager runs it; a stand-in systemctl answers what the manager would.
void RunFailureHook(const QString &aDataDir, const QString &aResult)
{
    QTemporaryDir bin;
    const QString systemctl = bin.filePath(QStringLiteral("systemctl"));
    Append(systemctl, "#!/bin/sh\necho " + aResult.toLatin1() + "\n");
    QFile::setPermissions(systemctl, QFile::permissions(systemctl) | QFile::ExeOwner);
    QProcess hook;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HALVORA_DATA_DIR"), aDataDir);
    environment.insert(QStringLiteral("PATH"), bin.path() + u':' + environment.value(QStringLiteral("PATH")));
    hook.setProcessEnvironment(environment);
    hook.start(QStringLiteral(HALVORA_SOURCE_DIR "/packaging/halvora-service-failed"),
               {QStringLiteral("halvora.service")});
    ASSERT_TRUE(hook.waitForFinished(10000));
    ASSERT_EQ(hook.exitCode(), 0) << hook.readAllStandardError().toStdString();
}

// A station start as main() does it: the journal, then the log's restarts.
std::vector<TJournalRow> StartStation(const QString &aJournal, const QString &aLogFolder)
{
    {
        TJournal journal(TJournalOptions{aJournal, 0});
        journal.RecordMissed(CrashRestartsInFolder(aLogFolder));
        journal.Record(JournalEvent(TJournalKind::StationStarted));
    }
    TJournalFile file(aJournal);
    return file.Rows();
}

std::vector<TJournalRow> CrashRows(const std::vector<TJournalRow> &aRows)
{
    std::vector<TJournalRow> crashes;
    std::copy_if(aRows.begin(), aRows.end(), std::back_inserter(crashes), [](const TJournalRow &r) {
        return r.Event.Kind == TJournalKind::CrashRestart;
    });
    return crashes;
}

} // namespace

TEST(StationRestarts, TheFatalErrorLogsLinesBecomeOneRowPerFailure)
{
    const QDateTime t(QDate(2026, 12, 13), QTime(1, 59, 58));
    struct Case {
        const char *name;
        QByteArray lines;
        QStringList expected; // "time cause: detail"
    };
    const Case cases[] = {
        {"station's own lines",
         Line(t, "Fatal signal 11 (SIGSEGV)") + Line(t.addSecs(60), "Unexpected exit while running (display lost?)"),
         {"01:59:58.999 crash: Fatal signal 11 (SIGSEGV)",
          "02:00:58.999 display lost: Unexpected exit while running (display lost?)"}},
        {"service manager's lines alone",
         Line(t, "halvora.service ended (signal); restarted by the service manager") +
             Line(t.addSecs(30), "halvora.service ended (oom-kill); restarted by the service manager"),
         {"01:59:58.999 killed: halvora.service ended (signal); restarted by the service manager",
          "02:00:28.999 out of memory: halvora.service ended (oom-kill); restarted by the service manager"}},
        {"one failure told by both, across the hour",
         Line(t, "Fatal signal 6 (SIGABRT)") +
             Line(t.addSecs(2), "halvora.service ended (core-dump); restarted by the service manager"),
         {"01:59:58.999 crash: Fatal signal 6 (SIGABRT); restarted by the service manager"}},
        {"a lost display told by both",
         Line(t, "Unexpected exit while running (display lost?)") +
             Line(t, "halvora.service ended (exit-code); restarted by the service manager"),
         {"01:59:58.999 display lost: Unexpected exit while running (display lost?); restarted by the service "
          "manager"}},
        {"a kill long after a crash is a failure of its own",
         Line(t, "Fatal signal 11 (SIGSEGV)") +
             Line(t.addSecs(4), "halvora.service ended (signal); restarted by the service manager"),
         {"01:59:58.999 crash: Fatal signal 11 (SIGSEGV)",
          "02:00:02.999 killed: halvora.service ended (signal); restarted by the service manager"}},
        {"an unexpected error has its own row; other lines are no restart",
         Line(t, "boom in a slot") + "garbage\r\n" + Line(t, "Restart requested: Close query"),
         {}},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        // Each line into the log of its own hour, as the writers name them.
        for (const QByteArray &line : c.lines.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QTime time = QTime::fromString(QString::fromLatin1(line.left(8)), QStringLiteral("HH.mm.ss"));
            const QDateTime at(t.date(), time.isValid() ? time : t.time());
            Append(folder.filePath(LogName(at)), line + '\n');
        }
        // Not fatal-error logs: no restart of theirs counts.
        for (const char *other : {"halvora_2026121301.log", "WEBERROR_HLV_2026131301.LOG"})
            Append(folder.filePath(QString::fromLatin1(other)), Line(t, "Fatal signal 11 (SIGSEGV)"));
        QStringList got;
        for (const TJournalEvent &e : CrashRestartsInFolder(folder.path())) {
            EXPECT_EQ(e.Kind, TJournalKind::CrashRestart);
            got << e.StationTime.toString(QStringLiteral("HH:mm:ss.zzz ")) + e.Value + QStringLiteral(": ") + e.Detail;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The log's line tells only its second; the run it ended may have written
// rows in that very second. A SIGKILL leaves its line through the service's
// failure hook. Each is recorded at the next start, and never again.
TEST(StationRestarts, ACrashInTheSecondOfTheLastRowAndAKillAreEachRecordedOnce)
{
    QTemporaryDir data;
    const QString logFolder = data.filePath(QStringLiteral("log"));
    ASSERT_TRUE(QDir().mkpath(logFolder));
    const QString journalPath = data.filePath(QStringLiteral("journal/j.sqlite"));

    // Late in its second, and long enough ago that the kill below is a
    // failure of its own, not the service manager's word on this crash.
    QDateTime lastRow = QDateTime::currentDateTime().addSecs(-10);
    lastRow = lastRow.addMSecs(700 - lastRow.time().msec());
    {
        TJournal journal(TJournalOptions{journalPath, 0});
        journal.Record(JournalEvent(TJournalKind::StationStarted, lastRow));
    }
    Append(QDir(logFolder).filePath(LogName(lastRow)), Line(lastRow, "Fatal signal 11 (SIGSEGV)"));
    std::vector<TJournalRow> crashes = CrashRows(StartStation(journalPath, logFolder));
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0].Event.Detail, "Fatal signal 11 (SIGSEGV)");
    EXPECT_EQ(crashes[0].Event.StationTime.toSecsSinceEpoch(), lastRow.toSecsSinceEpoch());

    RunFailureHook(data.path(), QStringLiteral("signal"));
    QThread::msleep(1100); // the service manager waits before it starts the station again
    crashes = CrashRows(StartStation(journalPath, logFolder));
    ASSERT_EQ(crashes.size(), 2u);
    EXPECT_EQ(crashes[1].Event.Value, "killed");
    EXPECT_EQ(crashes[1].Event.Detail, "halvora.service ended (signal); restarted by the service manager");

    EXPECT_EQ(CrashRows(StartStation(journalPath, logFolder)).size(), 2u) << "a later start adds none again";
}
