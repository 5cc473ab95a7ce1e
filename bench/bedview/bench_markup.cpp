// Cost of an alarm row: our markup (parse, layout, paint) against QTextDocument
// rendering the equivalent HTML, both offscreen in the same run. Prints
// "name: value" lines; row_cost_ratio below 1 means ours is cheaper.
#include "bedview/markup/MarkupPainter.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "markup/MarkupSamples.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each timed call renders all 20 rows, and microsecondsPerRow divides by this count, so every
// printed figure is per row except the list-box line, which multiplies it back.
constexpr int kRows = 20;
constexpr int kWidth = 450;
// Each row is painted into its own 48-pixel band at y = i * 48, so row 19 starts at 912 on the
// 960-pixel canvas.
constexpr int kRowHeight = 48;

// The four tables are indexed with the same k = i % 5, so row 5 repeats row 0's description,
// picture and colour; kHexColours holds, at each position, the colour the rich-text rows use in
// place of kColours.
const char *const kDescriptions[] = {"ASYSTOLE", "SpO2 LOW", "OCCLUSION", "HR HIGH", "LEADS OFF"};
const char *const kSeverities[] = {"ALARM_HIGH", "ALARM_MEDIUM", "ALARM_LOW", "ALARM_TECH", "ALARM_HIGH_FADED"};
const char *const kColours[] = {"clRed", "clYellow", "clAqua", "clWhite", "clRed"};
const char *const kHexColours[] = {"#FF0000", "#FFFF00", "#00FFFF", "#FFFFFF", "#FF0000"};

// Example for i = 3: k = 3, background "#252525", "HR HIGH", "HR 43", time "10.13.07", guid "G3".
QString alarmRow(int i)
{
    const int k = i % 5;
    markup_samples::AlarmSample row;
    row.rowBg = i % 2 ? "#252525" : "#151515";
    row.severityImg = kSeverities[k];
    row.description = kDescriptions[k];
    row.param = "HR " + QString::number(40 + i);
    row.paramColor = kColours[k];
    row.time = QString("10.%1.07").arg(10 + i);
    row.guid = "G" + QString::number(i);
    return markup_samples::filledAlarmRow(row);
}

// The same row as Qt rich text: a two-line table with the columns as cells.
QString richTextRow(int i)
{
    // Carries the same values as alarmRow(i), so both renderers get equal content; the
    // four-argument arg fills %1 to %4, then each single arg fills the lowest placeholder left
    // (%5, %6, %7).
    const int k = i % 5;
    return QString(
               "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" bgcolor=\"%1\">"
               "<tr><td width=\"40\" valign=\"middle\"><img src=\"%2\"></td><td width=\"60\"><img src=\"EMPTY\"></td>"
               "<td width=\"100\"><font color=\"#FFFFFF\">%3</font></td><td><font color=\"%4\">HR %5</font></td></tr>"
               "<tr><td colspan=\"3\"><font color=\"#FFFFFF\">10.%6.07</font></td><td><a href=\"takecharge:G%7|alarm\">"
               "<img src=\"REQUEST_TAKE_CHARGE\"></a></td></tr></table>")
        .arg(i % 2 ? "#252525" : "#151515", kSeverities[k], kDescriptions[k], kHexColours[k])
        .arg(40 + i)
        .arg(10 + i)
        .arg(i);
}

// Median over several rounds of the time per row, in microseconds.
double microsecondsPerRow(int rounds, int iterations, const std::function<void()> &twentyRows)
{
    std::vector<double> samples;
    // Called once before timing so that first-use font loading and picture preparation do not land
    // in the first round.
    twentyRows(); // warm caches (fonts, pictures)
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i)
            twentyRows();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        // Example: 30 iterations of 20 rows taking 6000 µs in all gives 10 µs per row.
        samples.push_back(spent.count() / (iterations * kRows));
    }
    // With 7 rounds, index 3 of the sorted samples is the exact median; an even count would take
    // the upper middle.
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so the run needs no display; a value already set is left
    // as is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The font is passed explicitly to every renderer below rather than set application-wide, so
    // all three use the same one.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    Tdm_CommonData common;
    const TPictureContainer *pictures = &common.PictureContainerData();

    std::vector<QString> rows, richRows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(alarmRow(i));
        richRows.push_back(richTextRow(i));
    }
    // One canvas is shared by every measurement; each row overwrites its own band.
    QImage canvas(kWidth, kRows * kRowHeight, QImage::Format_ARGB32_Premultiplied);

    // Full cost per row: parse, layout and paint. The painter is built once per call, so its setup
    // is spread over 20 rows.
    const double ours = microsecondsPerRow(7, 30, [&] {
        QPainter painter(&canvas);
        for (int i = 0; i < kRows; ++i) {
            const MarkupDocument doc = parseMarkup(rows[std::size_t(i)], font);
            const MarkupLayout layout = layoutMarkup(doc, MarkupLayoutOptions{kWidth, 0}, pictures);
            paintMarkup(painter, doc, layout, QRectF(0, i * kRowHeight, kWidth, kRowHeight), pictures, Qt::white);
        }
    });

    // Parsing happens before timing here, so ours minus oursParsed approximates the parse cost
    // alone.
    std::vector<MarkupDocument> parsed;
    for (const QString &row : rows)
        parsed.push_back(parseMarkup(row, font));
    const double oursParsed = microsecondsPerRow(7, 30, [&] {
        QPainter painter(&canvas);
        for (int i = 0; i < kRows; ++i) {
            const MarkupDocument &doc = parsed[std::size_t(i)];
            const MarkupLayout layout = layoutMarkup(doc, MarkupLayoutOptions{kWidth, 0}, pictures);
            paintMarkup(painter, doc, layout, QRectF(0, i * kRowHeight, kWidth, kRowHeight), pictures, Qt::white);
        }
    });

    // Pictures handed to QTextDocument pre-rendered, as our container caches them.
    std::vector<std::pair<QString, QImage>> images;
    // Each picture is drawn once into a transparent 28x28 image before timing, so QTextDocument is
    // not charged for drawing pictures; the names match the src values in richTextRow.
    for (const char *name : {"ALARM_HIGH",
                             "ALARM_MEDIUM",
                             "ALARM_LOW",
                             "ALARM_TECH",
                             "ALARM_HIGH_FADED",
                             "EMPTY",
                             "REQUEST_TAKE_CHARGE"}) {
        QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        pictures->draw(p, QString::fromLatin1(name), QRectF(0, 0, 28, 28));
        images.emplace_back(QString::fromLatin1(name), image);
    }
    const double textDocument = microsecondsPerRow(7, 30, [&] {
        QPainter painter(&canvas);
        for (int i = 0; i < kRows; ++i) {
            // A new document per row, with its resources added again each time, so no layout is
            // reused between rows, just as parseMarkup runs per row above.
            QTextDocument doc;
            doc.setDefaultFont(font);
            // Margin 0 makes the content start at the top of the band, matching the rectangle
            // given to paintMarkup.
            doc.setDocumentMargin(0);
            for (const auto &[name, image] : images)
                doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
            doc.setHtml(richRows[std::size_t(i)]);
            doc.setTextWidth(kWidth);
            // drawContents paints from the origin, so the translation moves row i into its band;
            // restore keeps the translations from adding up across rows.
            painter.save();
            painter.translate(0, i * kRowHeight);
            doc.drawContents(&painter, QRectF(0, 0, kWidth, kRowHeight));
            painter.restore();
        }
    });

    // A refill of a 20-row list box and one paint of it, as the main thread does it.
    THTMListBox list;
    list.setFont(font);
    list.setPictureContainer(pictures);
    list.resize(kWidth, kRows * kRowHeight);
    QImage listImage(list.size(), QImage::Format_ARGB32_Premultiplied);
    // Ten refills per round; the per-row result is turned back into milliseconds per 20-row refill
    // at the printf below.
    const double refill = microsecondsPerRow(7, 10, [&] {
        {
            // The inner block ends the guard's lifetime before the render, so the paint sees the
            // list after the guard is released.
            THTMListBox::UpdateGuard guard(list);
            list.clear();
            for (const QString &row : rows)
                list.addItem(row);
        }
        // Renders the viewport into an image, so the paint is measured without the widget being
        // shown.
        list.viewport()->render(&listImage);
    });

    std::printf("markup_row_us: %.2f\n", ours);
    std::printf("markup_layout_paint_row_us: %.2f\n", oursParsed);
    std::printf("qtextdocument_row_us: %.2f\n", textDocument);
    std::printf("listbox_refill_20_rows_ms: %.3f\n", refill * kRows / 1000.0);
    // Example: 8 µs against 40 µs prints 0.200.
    std::printf("row_cost_ratio: %.3f\n", ours / textDocument);
    return 0;
}
