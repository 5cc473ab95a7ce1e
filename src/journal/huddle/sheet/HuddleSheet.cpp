/*
 * Turns THuddleFigures into rich text and then into an A4 PDF. HuddleSheetHtml writes a heading
 * with the period and the alarm count, then sections for beds, parameters, shifts and delays. Each
 * section is a bordered table built by Row and Table. HuddleSheetPdf lays that same HTML out
 * through a QTextDocument onto a PDF writer over an in-memory buffer. Captions come from the
 * string table through Caption, and journal texts go through Escaped, so neither is read as
 * markup.
 */
#include "journal/huddle/sheet/HuddleSheet.h"

#include "l10n/fmResourceLocalizer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

namespace {
constexpr int kBedText = 37;
constexpr int kAlarmsText = 292;
constexpr int kMedianText = 293;
constexpr int kP90Text = 294;
constexpr int kTopBedsText = 296;
constexpr int kSecondsText = 355;
constexpr int kMinutesText = 356;
constexpr int kEscalationsText = 371;
constexpr int kSheetText = 376;
constexpr int kPeriodText = 377;
constexpr int kTopParametersText = 378;
constexpr int kParameterText = 379;
constexpr int kAudibleText = 380;
constexpr int kSelfEndedText = 381;
constexpr int kShiftsText = 382;
constexpr int kShiftText = 383;
constexpr int kDelayText = 384;
constexpr int kDelayNoteText = 385;
constexpr int kWithinText = 386;
constexpr int kMadeText = 389;
constexpr int kNoAlarmText = 390;

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// Escaped after lookup, so a caption containing < or & shows as text; placeholders like %1 survive
// escaping and are filled later with arg.
QString Caption(int aPosition)
{
    return TDAResourceLocalizer::Text(aPosition).toHtmlEscaped();
}

// An empty journal text shows as "-" so a cell is never blank.
QString Escaped(const QString &aJournalText)
{
    return aJournalText.isEmpty() ? QStringLiteral("-") : aJournalText.toHtmlEscaped();
}

QString Seconds(const std::optional<double> &aSeconds)
{
    if (!aSeconds)
        return QStringLiteral("-");
    // Adding 0.5 before truncating rounds half up for the non-negative durations given here.
    const qint64 whole = qint64(*aSeconds + 0.5);
    return whole < 60 ? Caption(kSecondsText).arg(whole) : Caption(kMinutesText).arg(whole / 60).arg(whole % 60);
}

QString Share(double aShare)
{
    // A fraction shown as a whole percent: 0.456 gives "46 %".
    return QStringLiteral("%1 %").arg(aShare * 100.0, 0, 'f', 0);
}

// The first column (a name, a shift) gets aFirstWidth percent of the page,
// room for its words; the figures size to their captions.
QString Row(const QStringList &aCells, bool aHead = false, int aFirstWidth = 0)
{
    // The head row uses th cells, body rows td.
    const QString cell = aHead ? QStringLiteral("th") : QStringLiteral("td");
    // Only the head row is given a width; body rows pass 0, and their first column follows the
    // head's.
    const QString width = aFirstWidth > 0 ? QStringLiteral(" width=\"%1%\"").arg(aFirstWidth) : QString();
    QString row = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < aCells.size(); ++i)
        row += i == 0 ? QStringLiteral("<%1 align=\"left\"%2>%3</%1>").arg(cell, width, aCells[i])
                      : QStringLiteral("<%1 align=\"right\">%2</%1>").arg(cell, aCells[i]);
    return row + QStringLiteral("</tr>");
}

QString Table(const QStringList &aHead, const QStringList &aRows, int aFirstWidth)
{
    // The table spans the page; the head row carries aFirstWidth and the body rows are joined as
    // given.
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">") +
           Row(aHead, true, aFirstWidth) + aRows.join(QString()) + QStringLiteral("</table>");
}

// One row per bed or parameter, with the same seven columns for both; aNameCaption names the first
// column.
QString LoadTable(const std::vector<TLoadRow> &aRows, int aNameCaption)
{
    QStringList rows;
    for (const TLoadRow &row : aRows)
        rows << Row({Escaped(row.Name),
                     QString::number(row.Alarms),
                     QString::number(row.Audible),
                     Seconds(row.MedianSecondsToInCharge),
                     Seconds(row.P90SecondsToInCharge),
                     QString::number(row.Escalations),
                     Share(row.SelfEndedShare)});
    return Table({Caption(aNameCaption),
                  Caption(kAlarmsText),
                  Caption(kAudibleText),
                  Caption(kMedianText),
                  Caption(kP90Text),
                  Caption(kEscalationsText),
                  Caption(kSelfEndedText)},
                 rows,
                 16);
}

QString ShiftTable(const std::vector<TShiftRow> &aShifts)
{
    QStringList rows;
    for (const TShiftRow &shift : aShifts)
        rows << Row({shift.Span.Start.toString(kTimeFormat) + QStringLiteral(" – ") +
                         shift.Span.End.toString(QStringLiteral("HH:mm")),
                     QString::number(shift.Alarms),
                     Seconds(shift.MedianSecondsToInCharge),
                     Seconds(shift.P90SecondsToInCharge),
                     QString::number(shift.Escalations)});
    // A wider first column than the load tables, for the start and end times.
    return Table(
        {Caption(kShiftText), Caption(kAlarmsText), Caption(kMedianText), Caption(kP90Text), Caption(kEscalationsText)},
        rows,
        32);
}

QString DelayTable(const std::vector<TDelayRow> &aDelays)
{
    QStringList head{Caption(kParameterText), Caption(kAlarmsText)};
    // One column per kHuddleDelays entry, after the parameter and alarm count; each row then lists
    // its self-ended shares in the same order.
    for (int seconds : kHuddleDelays)
        head << Caption(kWithinText).arg(seconds);
    QStringList rows;
    for (const TDelayRow &delay : aDelays) {
        QStringList cells{Escaped(delay.Parameter), QString::number(delay.Alarms)};
        for (double share : delay.SelfEndedShare)
            cells << Share(share);
        rows << Row(cells);
    }
    return Table(head, rows, 16);
}

QString Section(int aTitle, const QString &aBody)
{
    return QStringLiteral("<h3>%1</h3>").arg(Caption(aTitle)) + aBody;
}
} // namespace

QString HuddleSheetHtml(const THuddleFigures &aFigures, const QDateTime &aMadeAt)
{
    QString html =
        QStringLiteral("<h2>%1</h2><p>%2<br><b>%3</b> %4</p>")
            .arg(Caption(kSheetText),
                 Caption(kPeriodText).arg(aFigures.From.toString(kTimeFormat), aFigures.To.toString(kTimeFormat)),
                 QString::number(aFigures.Alarms),
                 Caption(kAlarmsText));
    // With no alarms the note is added, but the sections still follow with their empty tables.
    if (aFigures.Alarms == 0)
        html += QStringLiteral("<p>%1</p>").arg(Caption(kNoAlarmText));
    html +=
        Section(kTopBedsText, LoadTable(aFigures.Beds, kBedText)) +
        Section(kTopParametersText, LoadTable(aFigures.Parameters, kParameterText)) +
        Section(kShiftsText, ShiftTable(aFigures.Shifts)) +
        Section(kDelayText, QStringLiteral("<p>%1</p>").arg(Caption(kDelayNoteText)) + DelayTable(aFigures.Delays)) +
        QStringLiteral("<p><small>%1</small></p>").arg(Caption(kMadeText).arg(aMadeAt.toString(kTimeFormat)));
    return html;
}

QByteArray HuddleSheetPdf(const THuddleFigures &aFigures, const QDateTime &aMadeAt)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // An unopened buffer gives an empty result, which callers take as "could not be made".
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        writer.setTitle(TDAResourceLocalizer::Text(kSheetText));
        writer.setCreator(QStringLiteral("halvora"));
        QTextDocument document;
        QFont font = document.defaultFont();
        // A small default font, so the tables fit the width of A4 portrait with 12 mm margins.
        font.setPointSizeF(8.5);
        document.setDefaultFont(font);
        document.setHtml(HuddleSheetHtml(aFigures, aMadeAt));
        document.print(&writer);
    }
    buffer.close();
    return bytes;
}

// Named from the period's end time to the minute, with no separators that a file name could not
// hold.
QString HuddleSheetFileName(const QDateTime &aTo)
{
    return QStringLiteral("huddle_%1.pdf").arg(aTo.toString(QStringLiteral("yyyy-MM-dd_HHmm")));
}
