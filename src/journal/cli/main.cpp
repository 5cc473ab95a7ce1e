// halvora-journal: the alarm journal for IT staff, without the station's
// window. export writes CSV, stats prints the statistics, verify checks the
// hash chain (exit 0 whole, 1 broken, 2 the file could not be read).

#include "journal/JournalCsv.h"
#include "journal/JournalFiles.h"
#include "journal/JournalStore.h"
#include "journal/cli/JournalCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {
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
        std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout);
        return 0;
    }
    QFile out(aCommand.Out);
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

int Verify(QSqlDatabase &aDb)
{
    const TJournalVerification result = VerifyJournal(aDb);
    if (!result.Error.isEmpty()) {
        Print(stderr, QStringLiteral("halvora-journal: %1\n").arg(result.Error));
        return 2;
    }
    if (result.Break) {
        Print(stdout, QStringLiteral("broken: %1\n").arg(result.Break->Reason));
        return 1;
    }
    Print(stdout, QStringLiteral("ok: %1 rows, the chain is whole\n").arg(result.Rows));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto parsed = ParseJournalCommand(app.arguments().mid(1), DefaultJournalPath(QDir::currentPath()));
    if (const auto *error = std::get_if<TJournalCommandError>(&parsed)) {
        Print(stderr, QStringLiteral("halvora-journal: %1\n%2").arg(error->Text, JournalCommandUsage()));
        return 2;
    }
    const TJournalCommand &command = std::get<TJournalCommand>(parsed);
    int status = 2;
    QString error;
    const bool opened = WithJournalReader(
        command.Journal,
        [&](QSqlDatabase &aDb) {
            switch (command.What) {
            case TJournalCommand::Export: status = Export(aDb, command); break;
            case TJournalCommand::Stats: status = Stats(aDb, command); break;
            case TJournalCommand::Verify: status = Verify(aDb); break;
            }
        },
        error);
    if (!opened)
        Print(stderr, QStringLiteral("halvora-journal: %1\n").arg(error));
    return status;
}
