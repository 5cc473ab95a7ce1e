/*
 * Turns the halvora-journal argument list into either a TJournalCommand or a TJournalCommandError,
 * and formats statistics as the stats command prints them. ParseJournalCommand reads the verb
 * first, then the rest as option and value pairs, matching some options only for the verb they
 * belong to. Dates go through ParseTime. A report's missing bounds are filled in last, just before
 * the one check that --from does not come after --to. StatisticsText only writes out a
 * TJournalStatistics already computed elsewhere.
 */
#include "journal/cli/JournalCommand.h"

#include <QTextStream>

namespace {
// A text holding a 'T' is read as an ISO date and time and rebuilt from its date and time parts,
// so any offset it named is dropped and it counts as station local time. Otherwise it must be a
// plain ISO date. With aEndOfDay a date alone becomes 23:59:59.999 of that day, which is how a
// --to date takes in the whole day.
std::optional<QDateTime> ParseTime(const QString &aText, bool aEndOfDay)
{
    if (aText.contains(QLatin1Char('T'))) {
        const QDateTime time = QDateTime::fromString(aText, Qt::ISODate);
        return time.isValid() ? std::optional(QDateTime(time.date(), time.time())) : std::nullopt;
    }
    const QDate date = QDate::fromString(aText, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return aEndOfDay ? QDateTime(date, QTime(23, 59, 59, 999)) : QDateTime(date, QTime(0, 0));
}

// Formats with no decimals, so 12.6 prints as "13 s"; an absent value prints "-".
QString Seconds(const std::optional<double> &aSeconds)
{
    return aSeconds ? QStringLiteral("%1 s").arg(*aSeconds, 0, 'f', 0) : QStringLiteral("-");
}
} // namespace

QString JournalCommandUsage()
{
    return QStringLiteral(
        "usage: halvora-journal export|stats|verify|report [options]\n"
        "  export   the alarms as CSV (UTF-8 with BOM)\n"
        "  stats    alarms per bed, day and severity, time to take in charge, calls, time without connection\n"
        "  verify   checks the rows' hash chain and the statistics' tables; exit 1 and what is wrong\n"
        "  report   the huddle sheet as PDF: beds and parameters alarming most, shifts, what a delay\n"
        "           would have saved (default: the last 24 hours; shifts from [SETTING] SHIFT_STARTS)\n"
        "options:\n"
        "  --journal FILE   the journal (default journal/halvora-journal.sqlite)\n"
        "  --from WHEN      yyyy-MM-dd or yyyy-MM-ddTHH:mm, station time\n"
        "  --to WHEN        a date alone includes the whole day\n"
        "  --bed NAME       one bed only\n"
        "  --out FILE       export: write here instead of standard output\n"
        "  --pdf FILE       report: the PDF to write (needed)\n"
        "  --settings FILE  report: the station's settings (default halvora.ini)\n"
        "  --witness FILE   verify: lines of `journalctl -t halvora-journal` or of the error log; each\n"
        "                   head they name is checked against the file (may be given more than once)\n");
}

std::variant<TJournalCommand, TJournalCommandError>
ParseJournalCommand(const QStringList &aArguments, const QString &aDefaultJournal, const QDateTime &aNow)
{
    if (aArguments.isEmpty())
        return TJournalCommandError{QStringLiteral("no command given")};
    TJournalCommand command;
    command.Journal = aDefaultJournal;
    // The row limit is raised to the int maximum, so the commands take in every matching row.
    command.Filter.Limit = std::numeric_limits<int>::max();
    const QString &verb = aArguments.front();
    if (verb == QLatin1String("export"))
        command.What = TJournalCommand::Export;
    else if (verb == QLatin1String("stats"))
        command.What = TJournalCommand::Stats;
    else if (verb == QLatin1String("verify"))
        command.What = TJournalCommand::Verify;
    else if (verb == QLatin1String("report"))
        command.What = TJournalCommand::Report;
    else
        return TJournalCommandError{QStringLiteral("unknown command \"%1\"").arg(verb)};

    // Everything after the verb is read in pairs. An option without a value fails with "needs a
    // value" rather than being skipped: "export --out" stops at i = 1, because i + 1 equals the
    // size.
    for (qsizetype i = 1; i < aArguments.size(); i += 2) {
        const QString &option = aArguments[i];
        if (i + 1 >= aArguments.size())
            return TJournalCommandError{QStringLiteral("%1 needs a value").arg(option)};
        const QString &value = aArguments[i + 1];
        if (option == QLatin1String("--journal")) {
            command.Journal = value;
        } else if (option == QLatin1String("--bed")) {
            command.Filter.Bed = value;
        } else if (option == QLatin1String("--out") && command.What == TJournalCommand::Export) {
            command.Out = value;
        } else if (option == QLatin1String("--pdf") && command.What == TJournalCommand::Report) {
            command.Pdf = value;
        } else if (option == QLatin1String("--settings") && command.What == TJournalCommand::Report) {
            command.Settings = value;
        } else if (option == QLatin1String("--witness") && command.What == TJournalCommand::Verify) {
            // --witness may be repeated; each file is added in the order given.
            command.Witnesses << value;
        } else if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
            const bool to = option == QLatin1String("--to");
            const auto time = ParseTime(value, to);
            if (!time)
                return TJournalCommandError{QStringLiteral("%1: \"%2\" is not a date").arg(option, value)};
            (to ? command.Filter.To : command.Filter.From) = *time;
        } else {
            return TJournalCommandError{QStringLiteral("unknown option %1").arg(option)};
        }
    }
    // Only a report gets a period filled in. With no --to, it ends one day after --from, or at
    // aNow when neither is given. With no --from, it then starts one day before --to.
    if (command.What == TJournalCommand::Report) {
        if (command.Pdf.isEmpty())
            return TJournalCommandError{QStringLiteral("report needs --pdf FILE")};
        // To is settled first, so that a missing From can be derived from it.
        if (!command.Filter.To.isValid())
            command.Filter.To = command.Filter.From.isValid() ? command.Filter.From.addDays(1) : aNow;
        if (!command.Filter.From.isValid())
            command.Filter.From = command.Filter.To.addDays(-1);
    }
    // This holds for every verb; equal bounds pass, and only a From strictly later than To is
    // refused.
    if (command.Filter.From.isValid() && command.Filter.To.isValid() && command.Filter.From > command.Filter.To)
        return TJournalCommandError{QStringLiteral("--from is after --to")};
    return command;
}

// The total is summed from the per-bed rows, so it counts exactly the alarms aStats.Beds holds.
QString StatisticsText(const TJournalStatistics &aStats)
{
    QString text;
    QTextStream out(&text);
    int alarms = 0;
    for (const TBedResponse &bed : aStats.Beds)
        alarms += bed.Alarms;
    out << "alarms: " << alarms << "\n"
        << "time to take in charge: median " << Seconds(aStats.MedianSecondsToInCharge) << ", 90th percentile "
        << Seconds(aStats.P90SecondsToInCharge) << "\n"
        << "Help-Me calls: " << aStats.HelpMeCalls << "\n"
        << "Code Blue calls: " << aStats.CodeBlueCalls << "\n"
        << "minutes without connection: " << QString::number(aStats.MinutesWithoutConnection, 'f', 1) << "\n"
        << "beds by alarms:\n";
    for (const TBedResponse &bed : aStats.Beds)
        out << "  " << bed.Bed << ": " << bed.Alarms << " alarms, to take in charge median "
            << Seconds(bed.MedianSecondsToInCharge) << ", 90th percentile " << Seconds(bed.P90SecondsToInCharge)
            << "\n";
    out << "alarms by hour:\n";
    // Hours with no alarms are left out; each hour is zero-padded, so 7 prints as "07:00".
    for (std::size_t hour = 0; hour < aStats.AlarmsByHour.size(); ++hour)
        if (aStats.AlarmsByHour[hour] > 0)
            out << "  " << QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')) << " "
                << aStats.AlarmsByHour[hour] << "\n";
    out << "alarms by day, bed and severity:\n";
    // Rows are written in the order aStats.Counts gives them.
    for (const TBedDayCount &count : aStats.Counts)
        out << "  " << count.Day.toString(Qt::ISODate) << " " << count.Bed << " " << count.Severity << ": "
            << count.Count << "\n";
    return text;
}
