// halvora-journal: its arguments by table, and the program itself on a
// journal written by the journal thread.

#include "JournalTestKit.h"
#include "journal/JournalCsv.h"
#include "journal/JournalWriter.h"
#include "journal/cli/JournalCommand.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// Each case either parses, and its check then runs on the command, or fails with exactly the given
// error text; the default journal handed to the parser is "default.sqlite".
TEST(JournalCommand, Arguments)
{
    struct Case {
        QStringList args;
        QString error; // empty: parses
        std::function<void(const TJournalCommand &)> check;
    };
    // A date without a time reads as that day's midnight, so "2026-03-01" as --from must equal
    // this value.
    const QDateTime midnight(QDate(2026, 3, 1), QTime(0, 0));
    const Case cases[] = {
        {{"verify"},
         "",
         [](const auto &c) {
             EXPECT_EQ(c.What, TJournalCommand::Verify);
             // Without --journal the command keeps the default passed to ParseJournalCommand as
             // its second argument.
             EXPECT_EQ(c.Journal, "default.sqlite");
         }},
        {{"export", "--from", "2026-03-01", "--to", "2026-03-02", "--bed", "BED 7", "--out", "x.csv"},
         "",
         [&](const auto &c) {
             EXPECT_EQ(c.What, TJournalCommand::Export);
             EXPECT_EQ(c.Filter.From, midnight);
             // A date alone as --to stretches to the day's last millisecond, so every row of 2
             // March falls inside the filter.
             EXPECT_EQ(c.Filter.To, QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 999)));
             EXPECT_EQ(c.Filter.Bed, "BED 7");
             EXPECT_EQ(c.Out, "x.csv");
         }},
        {{"stats", "--from", "2026-03-01T22:30", "--journal", "/j.sqlite"},
         "",
         [&](const auto &c) {
             // "2026-03-01T22:30" reads as midnight plus 22 × 3600 + 1800 = 81000 seconds.
             EXPECT_EQ(c.Filter.From, midnight.addSecs(22 * 3600 + 1800));
             EXPECT_EQ(c.Journal, "/j.sqlite");
         }},
        {{}, "no command given", {}},
        {{"delete"}, "unknown command \"delete\"", {}},
        {{"export", "--bed"}, "--bed needs a value", {}},
        {{"export", "--from", "yesterday"}, "--from: \"yesterday\" is not a date", {}},
        {{"export", "--from", "2026-03-02", "--to", "2026-03-01"}, "--from is after --to", {}},
        {{"verify", "--out", "x.csv"}, "unknown option --out", {}},
        {{"report", "--pdf", "sheet.pdf"},
         "",
         [](const auto &c) {
             EXPECT_EQ(c.What, TJournalCommand::Report);
             EXPECT_EQ(c.Pdf, "sheet.pdf");
             // Without --settings the report reads "halvora.ini".
             EXPECT_EQ(c.Settings, "halvora.ini");
             // With neither --from nor --to, the report spans exactly 86400 seconds.
             EXPECT_EQ(c.Filter.From.secsTo(c.Filter.To), 86400); // the last 24 hours
         }},
        {{"report", "--from", "2026-03-01T22:30", "--pdf", "s.pdf", "--settings", "/etc/h.ini"},
         "",
         [&](const auto &c) {
             // With --from alone, the report ends one day later: 22:30 on 2 March.
             EXPECT_EQ(c.Filter.To, midnight.addSecs(22 * 3600 + 1800).addDays(1));
             EXPECT_EQ(c.Settings, "/etc/h.ini");
         }},
        {{"report"}, "report needs --pdf FILE", {}},
        {{"report", "--pdf", "s.pdf", "--to", "2026-13-01"}, "--to: \"2026-13-01\" is not a date", {}},
        {{"export", "--pdf", "s.pdf"}, "unknown option --pdf", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The result holds either a TJournalCommand or a TJournalCommandError, never both.
        const auto parsed = ParseJournalCommand(c.args, "default.sqlite");
        if (c.error.isEmpty()) {
            // On failure the message shows the parser's error text, taken from the other
            // alternative.
            ASSERT_TRUE(std::holds_alternative<TJournalCommand>(parsed))
                << std::get<TJournalCommandError>(parsed).Text.toStdString();
            c.check(std::get<TJournalCommand>(parsed));
        } else {
            ASSERT_TRUE(std::holds_alternative<TJournalCommandError>(parsed));
            EXPECT_EQ(std::get<TJournalCommandError>(parsed).Text, c.error);
        }
    }
}

// What one run of the program left: its exit code and both of its output streams; Status starts at
// -1.
struct TRun {
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

// Starts the built program whose path comes from HALVORA_JOURNAL_BINARY and waits up to 30 seconds
// for it to finish.
TRun RunJournalProgram(const QStringList &aArguments)
{
    QProcess process;
    process.start(HALVORA_JOURNAL_BINARY, aArguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// SetUp writes a journal through TJournal; each test then runs the program on that file and may
// build a witness file from the lines the journal emitted.
class JournalProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal lives only inside SetUp, so it has stopped before any test runs; the tests
        // rely on its rows being in the file by then and on its stop witness having been caught.
        TJournal journal(TJournalOptions{path});
        // The error log's lines: the head as the journal stops.
        QObject::connect(&journal, &TJournal::Witnessed, [this](const QString &aLine) {
            // The signal may arrive from the journal's thread, so errorLog is guarded by the same
            // mutex that WitnessFile takes before reading it.
            std::lock_guard lock(witnessed);
            // Each witness line gets a timestamp and level prefix, as in an error log, and the
            // program must pick the witness out of such a line.
            errorLog += "2026-03-02 00:00:01 E " + aLine.toUtf8() + "\n";
        });
        // The alarms fall at 23:00, 00:00 and 01:00, so they cross from 1 March into 2 March.
        const QDateTime t(QDate(2026, 3, 1), QTime(23, 0));
        for (int i = 0; i < 3; ++i) {
            TJournalEvent e = SampleEvent(TJournalKind::AlarmReceived, t.addSecs(i * 3600), QString::number(i));
            // The middle alarm's bed holds a comma and a non-ASCII letter, and the export test
            // filters on it; the other two share BED 9, which the stats test expects to count
            // twice.
            e.Bed = i == 1 ? "Lit 7, Zoë" : "BED 9";
            journal.Record(e);
        }
    }
    // Writes the caught lines to errors.log in the test's folder and returns that path for
    // --witness.
    QString WitnessFile()
    {
        QFile file(dir.filePath("errors.log"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        std::lock_guard lock(witnessed);
        file.write(errorLog);
        return file.fileName();
    }
    QTemporaryDir dir;
    QString path = dir.filePath("j.sqlite");
    std::mutex witnessed;
    QByteArray errorLog;
};

TEST_F(JournalProgramTest, ExportWritesTheHistoryOfTheChosenBedAsCsv)
{
    const TRun run =
        RunJournalProgram({"export", "--journal", path, "--bed", "Lit 7, Zoë", "--out", dir.filePath("o.csv")});
    // Status 0 means the export succeeded, and the CSV is compared byte for byte with HistoryCsv
    // over the same rows read here.
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    QFile csv(dir.filePath("o.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    std::vector<TAlarmHistoryRow> expected;
    QString error;
    THistoryFilter bed;
    bed.Bed = "Lit 7, Zoë";
    WithJournalReader(
        path, [&](QSqlDatabase &db) { expected = QueryAlarmHistory(db, bed, error); }, error);
    // Only the middle alarm has this bed.
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(csv.readAll(), HistoryCsv(expected));
}

TEST_F(JournalProgramTest, VerifySaysWhereTheChainBreaksAndWhatTheWitnessesSay)
{
    TRun run = RunJournalProgram({"verify", "--journal", path});
    EXPECT_EQ(run.Status, 0);
    // With no --witness the chain is checked, but the program reports that the witnesses were not.
    EXPECT_TRUE(run.Out.startsWith("ok: 3 rows, the chain is whole\n")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("not checked: without a witness")) << run.Out.toStdString();
    // The stop witness names row 3, the last of the three rows written.
    ASSERT_TRUE(errorLog.contains("head row 3 hash ")) << errorLog.toStdString();
    const QString witnesses = WitnessFile();
    run = RunJournalProgram({"verify", "--journal", path, "--witness", witnesses});
    EXPECT_EQ(run.Status, 0) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("witness: row 3: holds\n")) << run.Out.toStdString();
    {
        TJournalFile file(path);
        file.Exec("DROP TRIGGER entries_append_only");
        // Row 2's value is made to equal its device, so its hash no longer follows and verify
        // exits with 1.
        file.Exec("UPDATE entries SET value = device WHERE id = 2");
    }
    run = RunJournalProgram({"verify", "--journal", path, "--witness", witnesses});
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Out.startsWith("broken: row 2 does not follow row 1")) << run.Out.toStdString();
    {
        TJournalFile file(path);
        // Rehashing from row 2 makes the chain whole again, but row 3's hash no longer matches the
        // witness taken before, which is what makes the status 1.
        RehashChainFrom(file, 2);
    }
    run = RunJournalProgram({"verify", "--journal", path, "--witness", witnesses});
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Out.contains("witness: row 3: DIFFERS")) << run.Out.toStdString();
}

TEST_F(JournalProgramTest, ReportWritesTheHuddleSheetOrSaysWhyNot)
{
    QFile settings(dir.filePath("halvora.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // "7h" is meant not to read as a shift start: the program warns on stderr but still writes the
    // sheet with status 0.
    settings.write("[SETTING]\nLANGUAGE=Deutsch\nSHIFT_STARTS=7h\n");
    settings.close();
    const QStringList common{"--journal", path, "--settings", settings.fileName(), "--from", "2026-03-01"};
    TRun run = RunJournalProgram(QStringList{"report", "--pdf", dir.filePath("sheet.pdf")} + common);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("SHIFT_STARTS=7h does not read")) << run.Err.toStdString();
    QFile pdf(dir.filePath("sheet.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF-".
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));

    // A folder that does not exist cannot be written into: status 2 and the path named on stderr.
    run = RunJournalProgram(QStringList{"report", "--pdf", dir.filePath("no such folder/sheet.pdf")} + common);
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Err.contains("cannot write " + dir.filePath("no such folder/sheet.pdf").toUtf8()))
        << run.Err.toStdString();

    // A date in another form is refused with status 2 before any PDF is made.
    run = RunJournalProgram({"report", "--pdf", dir.filePath("other.pdf"), "--journal", path, "--from", "01/03/2026"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Err.contains("--from: \"01/03/2026\" is not a date")) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("other.pdf")));
}

TEST_F(JournalProgramTest, StatsAndAMissingJournal)
{
    TRun run = RunJournalProgram({"stats", "--journal", path});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    // All three alarms are counted, two of them on BED 9.
    EXPECT_TRUE(run.Out.contains("alarms: 3\n")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("  BED 9: 2 alarms")) << run.Out.toStdString();

    // A journal that is absent gives status 2, and verifying it does not create the file.
    run = RunJournalProgram({"verify", "--journal", dir.filePath("none.sqlite")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.sqlite")));
}

} // namespace
