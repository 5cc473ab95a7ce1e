// The history and statistics pages over a journal written by the journal
// thread, driven as a nurse manager would: filters typed, a row double
// clicked, the export written, names that reach outside the export folder
// typed; the charts' scales and labels.

#include "JournalTestKit.h"
#include "journal/JournalCsv.h"
#include "journal/JournalExport.h"
#include "journal/JournalWriter.h"
#include "journal/huddle/sheet/HuddleSheet.h"
#include "journal/views/ChartScales.h"
#include "journal/views/ExportDialog.h"
#include "journal/views/HistoryWindow.h"
#include "journal/views/HuddleView.h"
#include "journal/views/StatisticsWindow.h"
#include "l10n/fmResourceLocalizer.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

class JournalViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three alarms in all, one per minute starting an hour ago, with guids g1 to g3.
        TJournal journal(TJournalOptions{path});
        // Times relative to the current time keep the rows near the present, whatever day the test
        // runs.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        int n = 0;
        for (const auto &[bed, severity, text] : std::initializer_list<std::tuple<QString, QString, QString>>{
                 {"BED 7", "high", "Apnée"}, {"BED 7", "low", "Batterie faible"}, {"BED 9", "medium", "Occlusion"}}) {
            const QDateTime t = start.addSecs(60 * n);
            // n is incremented here, after t was computed from its old value, so g1 to g3 start at
            // 0, 60 and 120 s.
            const QString guid = QStringLiteral("g%1").arg(++n);
            TJournalEvent e = JournalEvent(TJournalKind::AlarmReceived, t);
            e.Bed = bed, e.Severity = severity, e.Description = text, e.Guid = guid;
            journal.Record(e);
            TJournalEvent painted = JournalEvent(TJournalKind::AlarmPainted, t.addMSecs(40));
            painted.Guid = guid, painted.Bed = bed;
            journal.Record(painted);
            // With n at 1, 2 and 3, the delays are 20, 40 and 60 s. So g3, the newest, shows "1
            // min 00 s", and BED 7's median of 20 and 40 is 30 s.
            TJournalEvent taken = JournalEvent(TJournalKind::TakenInCharge, t.addSecs(20 * n));
            taken.Guid = guid, taken.Bed = bed, taken.Actor = "7001 Anna";
            journal.Record(taken);
        }
    }
    template <typename W>
    static bool Settled(W &aWindow)
    {
        // Busy is polled until the window's background read or write finishes; the result tells
        // whether it did so in time.
        return WaitUntil([&] { return !aWindow.Busy(); });
    }

    // Clicks Export and answers the name dialog with aName.
    static TExportDialog *ExportAs(THistoryWindow &aWindow, const QString &aName)
    {
        // Export is clicked only when no dialog is open, so repeated calls type into the same open
        // dialog.
        if (!aWindow.ExportDialog())
            QTest::mouseClick(aWindow.findChild<QPushButton *>("Export"), Qt::LeftButton);
        TExportDialog *dialog = aWindow.ExportDialog();
        if (!dialog)
            return nullptr;
        // The proposed name is cleared first, so only aName is in the field.
        dialog->NameEdit()->clear();
        QTest::keyClicks(dialog->NameEdit(), aName);
        QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
        return dialog;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("j.sqlite");
};

// Every file below aRoot with its bytes (a link: where it points).
QMap<QString, QByteArray> FilesBelow(const QString &aRoot)
{
    QMap<QString, QByteArray> files;
    // Hidden and system entries are included, and subdirectories are descended, so a file written
    // anywhere below aRoot is seen.
    QDirIterator it(
        aRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QFile file(info.filePath());
        // A link maps to its target rather than its contents, so a write through a link would not
        // be hidden by an unchanged target. A file that cannot be opened, or any other entry, maps
        // to "(folder)".
        files[info.filePath()] = info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                                 : info.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                   : QByteArray("(folder)");
    }
    return files;
}

QByteArray Bytes(const QString &aPath)
{
    QFile file(aPath);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(JournalViewsTest, HistoryFiltersShowsATimelineAndExportsWhatIsShown)
{
    THistoryWindow window{TJournalSource(path), QString()};
    window.show();
    ASSERT_TRUE(Settled(window));
    // Row 0 is g3, the newest: medium severity, taken after 60 s.
    EXPECT_EQ(window.Model().rowCount(), 3);
    EXPECT_EQ(window.Status()->text(), "3 alarms");
    const QModelIndex severity = window.Model().index(0, THistoryModel::Severity);
    EXPECT_EQ(window.Model().data(severity, Qt::DisplayRole).toString(), "medium");
    EXPECT_EQ(window.Model().data(severity, Qt::BackgroundRole).value<QColor>(), SeverityColour("medium"));
    EXPECT_EQ(window.Model().data(window.Model().index(0, THistoryModel::TimeToInCharge), Qt::DisplayRole).toString(),
              "1 min 00 s");

    // BED 7 together with high leaves only g1.
    QTest::keyClicks(window.BedFilter(), "BED 7");
    window.SeverityFilter()->setCurrentText("high");
    QTest::mouseClick(window.findChild<QPushButton *>("Search"), Qt::LeftButton);
    ASSERT_TRUE(Settled(window));
    ASSERT_EQ(window.Model().rowCount(), 1);
    EXPECT_EQ(window.Model().Rows()[0].Description, "Apnée");

    const QModelIndex first = window.Model().index(0, 0);
    window.Table()->doubleClicked(first);
    ASSERT_TRUE(Settled(window));
    EXPECT_TRUE(window.Timeline()->isVisible());
    EXPECT_FALSE(window.Timeline()->isWindow()) << "inside the page: no window a kiosk session cannot close";
    auto *timeline = window.Timeline()->findChild<QTableWidget *>();
    // g1's timeline holds its reception, its painting 40 ms later, and its taking in charge by
    // 7001 Anna.
    ASSERT_EQ(timeline->rowCount(), 3);
    EXPECT_EQ(timeline->item(1, 1)->text(), "alarm painted");
    EXPECT_EQ(timeline->item(2, 2)->text(), "7001 Anna");
    QTest::mouseClick(window.Timeline()->findChild<QPushButton *>("TimelineClose"), Qt::LeftButton);
    EXPECT_FALSE(window.Timeline()->isVisible());

    // Into the export folder, made at the first export, under the name typed.
    const QString exportFolder = dir.filePath("settings/export");
    window.SetExportFolder(exportFolder);
    QSignalSpy exported(&window, &THistoryWindow::Exported);
    QTest::mouseClick(window.findChild<QPushButton *>("Export"), Qt::LeftButton);
    ASSERT_NE(window.ExportDialog(), nullptr);
    // The proposed name is shown without its .csv extension.
    EXPECT_EQ(window.ExportDialog()->NameEdit()->text() + ".csv",
              ProposedExportName(window.FromFilter()->date(), window.ToFilter()->date()));
    ASSERT_NE(ExportAs(window, "night shift"), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return exported.size() == 1; }));
    const QString csvPath = QDir(exportFolder).filePath("night shift.csv");
    // The file holds exactly the CSV of the rows shown after filtering: one alarm.
    EXPECT_EQ(Bytes(csvPath), HistoryCsv(window.Model().Rows()));
    EXPECT_EQ(exported[0][0].toString(), QDir::toNativeSeparators(csvPath));
    EXPECT_EQ(window.Status()->text(), QString("1 alarms exported to %1").arg(QDir::toNativeSeparators(csvPath)));
    EXPECT_TRUE(WaitUntil([&] { return !window.ExportDialog(); })) << "the dialog closes once written";
}

TEST_F(JournalViewsTest, ExportWritesOnlyInItsFolderAndReplacesOnlyWhenAskedTwice)
{
    // The settings folder as installed, with a file a stray export must not reach.
    const QString settings = dir.filePath("settings");
    const QString exportFolder = settings + "/export";
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    QFile ini(settings + "/halvora.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly) && ini.write("[SETTING]\nPSW=kept\n") > 0);
    ini.close();
    QFile old(exportFolder + "/old.csv");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("OLD") == 3);
    old.close();
    // QFile::link makes a symbolic link here, which FilesBelow reports by its target.
    ASSERT_TRUE(QFile::link(settings + "/halvora.ini", exportFolder + "/ini.csv"));

    THistoryWindow window{TJournalSource(path), QString()};
    window.SetExportFolder(exportFolder);
    window.show();
    ASSERT_TRUE(Settled(window));
    const QMap<QString, QByteArray> before = FilesBelow(settings);

    // Each refused name must leave the dialog open with its message from the localizer at the
    // given position, and must start no write.
    const struct {
        QString typed;
        int text;
    } refused[] = {
        {"../halvora.ini", 315},
        {settings + "/halvora.ini", 315}, // absolute, as "/etc/passwd" would be
        {"..", 316},
        {".halvora", 317},
        {"a:b", 318},
        {"", 314},
    };
    for (const auto &r : refused) {
        TExportDialog *dialog = ExportAs(window, r.typed);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(window.Busy()) << "nothing is written for " << r.typed.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->Message()->isVisible());
        EXPECT_EQ(dialog->Message()->text(), TDAResourceLocalizer::Text(r.text)) << r.typed.toStdString();
    }
    // A link planted in the folder is not written through, asked or not.
    TExportDialog *dialog = ExportAs(window, "ini");
    ASSERT_TRUE(Settled(window));
    EXPECT_EQ(dialog->Message()->text(), "ini.csv cannot be replaced: choose another name.");
    // The button staying Save shows the link is refused outright, not offered for replacement.
    EXPECT_EQ(dialog->SaveButton()->text(), "Save");
    EXPECT_EQ(FilesBelow(settings), before);

    // A file of that name: asked first, replaced only at the second Save.
    QSignalSpy exported(&window, &THistoryWindow::Exported);
    // The first Save on an existing name only asks; nothing is written and Exported does not fire.
    ExportAs(window, "old");
    ASSERT_TRUE(Settled(window));
    EXPECT_EQ(dialog->Message()->text(), "old.csv already exists. Replace it?");
    EXPECT_EQ(dialog->SaveButton()->text(), "Replace");
    EXPECT_EQ(FilesBelow(settings), before);
    EXPECT_TRUE(exported.isEmpty());
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return exported.size() == 1; }));
    EXPECT_EQ(Bytes(exportFolder + "/old.csv"), HistoryCsv(window.Model().Rows()));
    QMap<QString, QByteArray> after = before;
    after[exportFolder + "/old.csv"] = HistoryCsv(window.Model().Rows());
    // Comparing the whole tree shows old.csv changed and nothing else did, not even the file
    // behind the link.
    EXPECT_EQ(FilesBelow(settings), after) << "that file and nothing else changed";
}

TEST_F(JournalViewsTest, TheHuddleSheetIsReadWhenItsTabOpensAndSavedAsPdf)
{
    TStatisticsWindow window{TJournalSource(path)};
    THuddleView *huddle = window.Huddle();
    const QString exportFolder = dir.filePath("export");
    huddle->SetExportFolder(exportFolder);
    // With shifts starting at 06:00 and 18:00, every shift row below must start at one of those
    // times.
    huddle->SetShiftStarts("06:00,18:00");
    window.show();
    ASSERT_TRUE(Settled(window));
    // The huddle stays unread until its tab is made current.
    EXPECT_TRUE(huddle->Shown().From.isNull()) << "not read before its tab is shown";
    window.Tabs()->setCurrentWidget(huddle);
    ASSERT_TRUE(Settled(*huddle));
    EXPECT_EQ(huddle->Shown().Alarms, 3);
    ASSERT_EQ(huddle->Shown().Beds.size(), 2u);
    EXPECT_EQ(huddle->Shown().Beds[0].Name, "BED 7");
    ASSERT_FALSE(huddle->Shown().Shifts.empty());
    for (const TShiftRow &shift : huddle->Shown().Shifts)
        EXPECT_TRUE(shift.Span.Start.time() == QTime(6, 0) || shift.Span.Start.time() == QTime(18, 0))
            << shift.Span.Start.toString(Qt::ISODate).toStdString();
    const QString sheet = huddle->Sheet()->toPlainText();
    EXPECT_TRUE(sheet.contains(TDAResourceLocalizer::Text(376))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("BED 9")) << sheet.toStdString();
    EXPECT_TRUE(huddle->Sheet()->isReadOnly());

    ASSERT_TRUE(huddle->SaveButton()->isEnabled());
    QTest::mouseClick(huddle->SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(Settled(*huddle));
    // The PDF name comes from the end of the span shown.
    const QString saved = QDir(exportFolder).filePath(HuddleSheetFileName(huddle->Shown().To));
    EXPECT_TRUE(huddle->Status()->text().contains(saved)) << huddle->Status()->text().toStdString();
    QFile pdf(saved);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    // A second save of the same sheet replaces nothing.
    QTest::mouseClick(huddle->SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(Settled(*huddle));
    EXPECT_EQ(huddle->Status()->text(), TDAResourceLocalizer::Text(391).arg(saved));
}

TEST_F(JournalViewsTest, StatisticsShowCountsDelaysAndChartsBySeverity)
{
    TStatisticsWindow window{TJournalSource(path)};
    window.show();
    ASSERT_TRUE(Settled(window));
    const TJournalStatistics &s = window.Shown();
    ASSERT_EQ(s.Beds.size(), 2u);
    EXPECT_EQ(window.BedTable()->item(0, 0)->text(), "BED 7");
    // BED 7 had g1 and g2, taken after 20 and 40 s, so its median is 30 s.
    EXPECT_EQ(window.BedTable()->item(0, 1)->text(), "2");
    EXPECT_EQ(window.BedTable()->item(0, 2)->text(), "30 s");
    EXPECT_TRUE(window.Summary()->text().contains("<b>3</b>")) << window.Summary()->text().toStdString();

    // One count per category, per severity: BED 7 has one high alarm and BED 9 none, and so on. A
    // limit of 1 keeps only the first bed.
    const TSeverityBars byBed = BarsByBed(s, 10);
    EXPECT_EQ(byBed.Categories, QStringList({"BED 7", "BED 9"}));
    EXPECT_EQ(byBed.BySeverity.at("high"), std::vector<int>({1, 0}));
    EXPECT_EQ(byBed.BySeverity.at("medium"), std::vector<int>({0, 1}));
    EXPECT_EQ(BarsByBed(s, 1).Categories, QStringList({"BED 7"}));
    auto *series = qobject_cast<QAbstractBarSeries *>(window.BedChart()->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    // One bar set per charted severity, each in its own colour, the first matching high.
    EXPECT_EQ(series->barSets().size(), ChartSeverities().size());
    EXPECT_EQ(series->barSets()[0]->color(), SeverityColour("high"));
    QSet<QRgb> colours;
    for (QBarSet *set : series->barSets())
        colours.insert(set->color().rgb());
    EXPECT_EQ(colours.size(), series->barSets().size()) << "every severity a colour of its own";
}

TEST(ChartScales, CountAxesInWholeStepsAndLabelsThatFit)
{
    struct Count {
        int largest;
        TCountAxis axis;
    };
    // Each case gives the largest count and the expected {Max, Step}: 7 rounds up to 8 in steps of
    // 2, 13 to 15 in steps of 5, 31 to 40 in steps of 10. Zero still gets an axis of 1.
    for (const Count &c : {Count{0, {1, 1}},
                           Count{1, {1, 1}},
                           Count{6, {6, 1}},
                           Count{7, {8, 2}},
                           Count{12, {12, 2}},
                           Count{13, {15, 5}},
                           Count{31, {40, 10}},
                           Count{101, {120, 20}},
                           Count{1000, {1000, 200}}})
        EXPECT_EQ(CountAxis(c.largest), c.axis) << c.largest;
    // For every count up to 20000, Max covers the count, is a whole number of steps, needs at most
    // kMaxCountSteps steps, and leaves no empty top step. For 13 that is 15 − 5 = 10, which is
    // below 13.
    for (int largest = 1; largest <= 20000; ++largest) {
        const TCountAxis axis = CountAxis(largest);
        ASSERT_GE(axis.Max, largest);
        ASSERT_EQ(axis.Max % axis.Step, 0) << largest;
        ASSERT_LE(axis.Max / axis.Step, kMaxCountSteps) << largest;
        ASSERT_LT(axis.Max - axis.Step, largest) << "no empty step on top: " << largest;
    }

    struct Labels {
        const char *what;
        int extent;
        double barRoom;
        int every;
    };
    // The labelled extent and the room per bar decide how many bars share one label. With no room
    // yet, before layout, every bar gets a label.
    for (const Labels &l : {Labels{"names beside lying bars with room", 15, 30, 1},
                            Labels{"names beside thin bars: every second", 15, 20, 2},
                            Labels{"hours with room", 16, 40, 1},
                            Labels{"hours in narrow room: every second", 16, 20, 2},
                            Labels{"a month of days in narrow room: every fifth", 38, 11, 5},
                            Labels{"before the chart is laid out", 40, 0, 1}})
        EXPECT_EQ(BarsPerLabel(l.extent, l.barRoom), l.every) << l.what;
}

// Ten beds with longer names, one with most of the alarms: the page applies
// the scales to its charts and lays the labels out again when resized.
TEST(StatisticsPage, CountsInWholeNumbersAndLabelsLaidOutForTheRoom)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ten-beds.sqlite");
    {
        TJournal journal(TJournalOptions{path});
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1800);
        // Alarms 0 to 6 all go to ICU BED 01 (7 alarms), and alarms 7 to 15 to beds 02 to 10, one
        // each: ten beds in all. High and low alternate.
        for (int i = 0; i < 16; ++i) {
            TJournalEvent e = JournalEvent(TJournalKind::AlarmReceived, start.addSecs(30 * i));
            // Bed numbers are zero-padded to two digits, so the names sort as they are numbered.
            e.Bed = QStringLiteral("ICU BED %1").arg(i < 7 ? 1 : i - 5, 2, 10, QLatin1Char('0'));
            e.Severity = i % 2 ? QStringLiteral("high") : QStringLiteral("low");
            e.Description = QStringLiteral("SpO2 low");
            e.Guid = QStringLiteral("t%1").arg(i);
            journal.Record(e);
        }
    }
    TStatisticsWindow window{TJournalSource(path)};
    window.resize(900, 640);
    window.show();
    // Waits for both axes to be attached as well as for the read to finish, since the axes are
    // queried right after.
    ASSERT_TRUE(WaitUntil([&] { return !window.Busy() && window.BedChart()->chart()->axes().size() == 2; }));
    ASSERT_EQ(window.Shown().Beds.size(), 10u);

    QChart &beds = *window.BedChart()->chart();
    auto *count = qobject_cast<QValueAxis *>(beds.axes(Qt::Horizontal).value(0));
    ASSERT_NE(count, nullptr);
    // With CountAxis(7) = {8, 2}, the page applies the same scale the function gives.
    EXPECT_EQ(count->max(), 8) << "7 alarms on the first bed: 0 to 8 in steps of 2";
    EXPECT_EQ(count->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(count->tickInterval(), 2);
    EXPECT_EQ(count->labelFormat(), "%d");
    auto *hourCount = qobject_cast<QValueAxis *>(window.HourChart()->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(hourCount, nullptr);
    EXPECT_EQ(hourCount->max(),
              CountAxis(*std::max_element(window.Shown().AlarmsByHour.begin(), window.Shown().AlarmsByHour.end())).Max);

    auto *bedNames = qobject_cast<QCategoryAxis *>(beds.axes(Qt::Vertical).value(0));
    auto *hours = qobject_cast<QCategoryAxis *>(window.HourChart()->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(bedNames && hours);
    // Labels are laid out after the chart; waits up to 3000 for the first names.
    ASSERT_TRUE(WaitUntil([&] { return bedNames->count() > 0; }, 3000));
    EXPECT_LT(bedNames->count(), 10) << "in a small chart a name every few bars, none cut";
    EXPECT_EQ(bedNames->categoriesLabels().first(), "ICU BED 01");
    EXPECT_TRUE(bedNames->isReverse()) << "the most alarms on top";
    EXPECT_LT(hours->count(), 24) << "every few hours named";
    EXPECT_EQ(hours->categoriesLabels().first(), "00");
    // The last category runs to 23.5, so the bars of the final hours stay visible even when the
    // last label is earlier.
    EXPECT_EQ(hours->max(), 23.5) << "the bars after the last label still shown";

    // At a larger size, the labels are laid out again without another query.
    window.resize(2400, 1300);
    EXPECT_TRUE(WaitUntil([&] { return bedNames->count() == 10 && hours->count() == 24; }, 3000))
        << "room enough: every bed and every hour named";
    EXPECT_EQ(bedNames->endValue("ICU BED 10"), 9) << "each name on its own bar";
}

} // namespace

// Switched to another language, the pages show no English: titles, chart
// titles, the timeline's event names and the durations.
TEST_F(JournalViewsTest, InAnotherLanguageThePagesShowNoEnglish)
{
    {
        TJournal journal(TJournalOptions{path});
        // A closed event for g1 with CloseTimer as the reason, so the history has a ClosedHow text
        // to check in each language.
        TJournalEvent closed = JournalEvent(TJournalKind::AlarmClosed);
        closed.Guid = QStringLiteral("g1"), closed.Bed = QStringLiteral("BED 7");
        closed.Detail = QLatin1String(JournalClosedBy::CloseTimer);
        journal.Record(closed);
    }
    // The starting offset is restored after the loop.
    const int english = TDAResourceLocalizer::LanguageOffset();
    // As shown: the durations here are 1 min 00 s (the first row) and 30 s (a median).
    const auto englishText = [](int aPosition) {
        const QString text = TDAResourceLocalizer::GetString(1000, aPosition);
        return text.contains(u"%2")   ? text.arg(1).arg(QStringLiteral("00"))
               : text.contains(u"%1") ? text.arg(30)
                                      : text;
    };
    // Six offsets are tried, 2000 to 7000 in steps of 1000, each building fresh pages.
    for (int offset = 2000; offset <= 7000; offset += 1000) {
        TDAResourceLocalizer::SetLanguageOffset(offset);
        SCOPED_TRACE(offset);
        THistoryWindow history{TJournalSource(path), QString()};
        history.show();
        ASSERT_TRUE(Settled(history));
        QStringList shown{
            history.windowTitle(),
            history.Model().data(history.Model().index(0, THistoryModel::TimeToInCharge), Qt::DisplayRole).toString()};
        for (int row = 0; row < history.Model().rowCount(); ++row)
            if (history.Model().Rows()[size_t(row)].Guid == u"g1")
                shown << history.Model()
                             .data(history.Model().index(row, THistoryModel::ClosedHow), Qt::DisplayRole)
                             .toString();
        // Three texts here: the window title, row 0's duration, and g1's ClosedHow.
        ASSERT_EQ(shown.size(), 3) << "the closed alarm's row";
        history.Table()->doubleClicked(history.Model().index(0, 0));
        ASSERT_TRUE(Settled(history));
        auto *timeline = history.Timeline()->findChild<QTableWidget *>();
        ASSERT_EQ(timeline->rowCount(), 3);
        for (int row = 0; row < timeline->rowCount(); ++row)
            shown << timeline->item(row, 1)->text();
        TStatisticsWindow statistics{TJournalSource(path)};
        statistics.show();
        ASSERT_TRUE(Settled(statistics));
        shown << statistics.windowTitle() << statistics.BedChart()->chart()->title()
              << statistics.BedTable()->item(0, 2)->text();
        for (const QString &text : shown) {
            EXPECT_FALSE(text.isEmpty());
            // Only positions whose text in this language differs from the English string at 1000
            // are compared; where a language keeps the English word, it is not checked.
            for (const int position : {249, 250, 296, 327, 328, 332, 355, 356, 358}) {
                if (TDAResourceLocalizer::Text(position) != TDAResourceLocalizer::GetString(1000, position)) {
                    EXPECT_NE(text, englishText(position)) << text.toStdString();
                }
            }
        }
    }
    TDAResourceLocalizer::SetLanguageOffset(english);
}
