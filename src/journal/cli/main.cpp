// halvora-journal: the alarm journal for IT staff, without the station's
// window. export writes CSV, stats prints the statistics, verify checks the
// hash chain, the statistics' tables and the witnesses given (exit 0 whole,
// 1 broken, 2 the file could not be read), report writes the huddle sheet.

#include "journal/JournalCsv.h"
#include "journal/JournalFiles.h"
#include "journal/JournalStore.h"
#include "journal/cli/JournalCommand.h"
#include "journal/cli/JournalReport.h"
#include "journal/huddle/ShiftClock.h"
#include "l10n/fmResourceLocalizer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {
// Writes the text as UTF-8 bytes to the given C stream, with no other conversion.
void Print(FILE *aStream, const QString &aText)
{
    const QByteArray bytes = aText.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), aStream);
}

int Export(QSqlDatabase &aDb, const TJournalCommand &aCommand)
{
    QString error;
    const QByteArray csv = HistoryCsv(QueryAlarmHistory(aDb, aCommand.Filter, error));
    if (!error.isEmpty()) {
        Print(stderr, QStringLiteral("halvora-journal: %1\n").arg(error));
        return 2;
    }
    if (aCommand.Out.isEmpty()) {
        // The CSV is already bytes, so it goes to stdout as it is.
        std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout);
        return 0;
    }
    QFile out(aCommand.Out);
    // Truncate drops any old content beyond the new length. A failure to open, a short write or a
    // failed flush each returns 2.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(csv) != csv.size() || !out.flush()) {
        Print(stderr, QStringLiteral("halvora-journal: cannot write %1: %2\n").arg(aCommand.Out, out.errorString()));
        return 2;
    }
    return 0;
}

int Stats(QSqlDatabase &aDb, const TJournalCommand &aCommand)
{
    QString error;
    const TJournalStatistics stats = QueryJournalStatistics(aDb, aCommand.Filter, error);
    if (!error.isEmpty()) {
        Print(stderr, QStringLiteral("halvora-journal: %1\n").arg(error));
        return 2;
    }
    Print(stdout, StatisticsText(stats));
    return 0;
}

// Pools the witness lines of all files in order. The first file that cannot be opened ends the
// read with nullopt, which Verify turns into exit 2. A file holding no witness lines adds nothing
// and is not an error.
std::optional<std::vector<TJournalWitness>> ReadWitnesses(const QStringList &aFiles)
{
    std::vector<TJournalWitness> witnesses;
    for (const QString &name : aFiles) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            Print(stderr, QStringLiteral("halvora-journal: cannot read %1: %2\n").arg(name, file.errorString()));
            return std::nullopt;
        }
        const auto found = ParseJournalWitnesses(QString::fromUtf8(file.readAll()));
        witnesses.insert(witnesses.end(), found.begin(), found.end());
    }
    return witnesses;
}

int Report(QSqlDatabase &aDb, const TJournalCommand &aCommand)
{
    const TReportSettings settings = ReadReportSettings(aCommand.Settings);
    // An unreadable SHIFT_STARTS only warns and the report still runs. The message names
    // kDefaultShiftStarts, while the fallback itself is applied through ShiftStartsOrDefault in
    // WriteHuddleReport.
    if (!settings.ShiftStarts.isEmpty() && !ParseShiftStarts(settings.ShiftStarts))
        Print(stderr,
              QStringLiteral("halvora-journal: [SETTING] SHIFT_STARTS=%1 does not read as HH:mm times;"
                             " the shifts start at %2\n")
                  .arg(settings.ShiftStarts, QLatin1String(kDefaultShiftStarts)));
    // The language offset is set before WriteHuddleReport lays out the sheet.
    TDAResourceLocalizer::SetLanguageOffset(TDAResourceLocalizer::ChooseOffset(settings.Language));
    QString error;
    const int status = WriteHuddleReport(aDb, aCommand, settings, error);
    if (status != 0)
        Print(stderr, QStringLiteral("halvora-journal: %1\n").arg(error));
    return status;
}

// The report lays out text, which needs a font database: a platform, and
// one without a display where none is named.
std::unique_ptr<QCoreApplication> Application(int &argc, char **argv)
{
    // argv is read directly because the choice must be made before any application object exists.
    // Only the report verb gets a QGuiApplication.
    if (argc < 2 || qstrcmp(argv[1], "report") != 0)
        return std::make_unique<QCoreApplication>(argc, argv);
    // A QT_QPA_PLATFORM that is already set is kept; otherwise offscreen lets the report run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

int Verify(QSqlDatabase &aDb, const TJournalCommand &aCommand)
{
    const auto witnesses = ReadWitnesses(aCommand.Witnesses);
    if (!witnesses)
        return 2;
    // Exit 2 when the witnesses or the file cannot be read, 1 when anything is reported broken, 0
    // when the result is Whole.
    const TJournalVerification result = VerifyJournal(aDb, *witnesses);
    if (!result.Error.isEmpty()) {
        Print(stderr, QStringLiteral("halvora-journal: %1\n").arg(result.Error));
        return 2;
    }
    // Prints the chain break, then the problems, the witness checks and what was not checked; the
    // ok line goes in front only when the result is Whole.
    QString text;
    if (result.Break)
        text += QStringLiteral("broken: %1\n").arg(result.Break->Reason);
    for (const QString &problem : result.Problems)
        text += QStringLiteral("broken: %1\n").arg(problem);
    // Witness files were given but none held a witness line, so an empty check is not mistaken for
    // a passed one.
    if (!aCommand.Witnesses.isEmpty() && witnesses->empty())
        text += QStringLiteral("witness: no witness lines found in the files given\n");
    for (const TWitnessCheck &check : result.Witnesses)
        text += QStringLiteral("witness: %1\n").arg(check.Text);
    for (const QString &unchecked : result.Unchecked)
        text += QStringLiteral("not checked: %1\n").arg(unchecked);
    if (result.Whole())
        text.prepend(QStringLiteral("ok: %1 rows, the chain is whole\n").arg(result.Rows));
    Print(stdout, text);
    return result.Whole() ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    const auto app = Application(argc, argv);
    // The default journal path is taken relative to the current directory.
    const auto parsed = ParseJournalCommand(app->arguments().mid(1), DefaultJournalPath(QDir::currentPath()));
    if (const auto *error = std::get_if<TJournalCommandError>(&parsed)) {
        Print(stderr, QStringLiteral("halvora-journal: %1\n%2").arg(error->Text, JournalCommandUsage()));
        return 2;
    }
    const TJournalCommand &command = std::get<TJournalCommand>(parsed);
    // status starts at 2, so that is the exit code if the reader never runs the callback.
    int status = 2;
    QString error;
    const bool opened = WithJournalReader(
        command.Journal,
        [&](QSqlDatabase &aDb) {
            switch (command.What) {
            case TJournalCommand::Export:
                status = Export(aDb, command);
                break;
            case TJournalCommand::Stats:
                status = Stats(aDb, command);
                break;
            case TJournalCommand::Verify:
                status = Verify(aDb, command);
                break;
            case TJournalCommand::Report:
                status = Report(aDb, command);
                break;
            }
        },
        error);
    // When the journal cannot be opened, the reason is printed and status is returned as it is.
    if (!opened)
        Print(stderr, QStringLiteral("halvora-journal: %1\n").arg(error));
    return status;
}
