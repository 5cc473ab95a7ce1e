// The history and statistics windows over a journal written by the journal
// thread, driven as a nurse manager would: filters typed, a row double
// clicked, the export written.

#include "JournalTestKit.h"
#include "journal/JournalCsv.h"
#include "journal/JournalWriter.h"
#include "journal/views/HistoryWindow.h"
#include "journal/views/StatisticsWindow.h"

#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedBarSeries>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class JournalViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TJournal journal(TJournalOptions{path});
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        int n = 0;
        for (const auto &[bed, severity, text] : std::initializer_list<std::tuple<QString, QString, QString>>{
                 {"BED 7", "high", "Apnée"}, {"BED 7", "low", "Batterie faible"}, {"BED 9", "medium", "Occlusion"}}) {
            const QDateTime t = start.addSecs(60 * n);
            const QString guid = QStringLiteral("g%1").arg(++n);
            TJournalEvent e = JournalEvent(TJournalKind::AlarmReceived, t);
            e.Bed = bed, e.Severity = severity, e.Description = text, e.Guid = guid;
            journal.Record(e);
            TJournalEvent painted = JournalEvent(TJournalKind::AlarmPainted, t.addMSecs(40));
            painted.Guid = guid, painted.Bed = bed;
            journal.Record(painted);
            TJournalEvent taken = JournalEvent(TJournalKind::TakenInCharge, t.addSecs(20 * n));
            taken.Guid = guid, taken.Bed = bed, taken.Actor = "7001 Anna";
            journal.Record(taken);
        }
    }
    template <typename W>
    static bool Settled(W &aWindow)
    {
        return WaitUntil([&] { return !aWindow.Busy(); });
    }

    QTemporaryDir dir;
    QString path = dir.filePath("j.sqlite");
};

TEST_F(JournalViewsTest, HistoryFiltersShowsATimelineAndExportsWhatIsShown)
{
    THistoryWindow window{TJournalSource(path), QString()};
    window.show();
    ASSERT_TRUE(Settled(window));
    EXPECT_EQ(window.Model().rowCount(), 3);
    EXPECT_EQ(window.Status()->text(), "3 alarms");
    const QModelIndex severity = window.Model().index(0, THistoryModel::Severity);
    EXPECT_EQ(window.Model().data(severity, Qt::DisplayRole).toString(), "medium");
    EXPECT_EQ(window.Model().data(severity, Qt::BackgroundRole).value<QColor>(), SeverityColour("medium"));
    EXPECT_EQ(window.Model().data(window.Model().index(0, THistoryModel::TimeToInCharge), Qt::DisplayRole).toString(),
              "1 min 00 s");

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
    ASSERT_EQ(timeline->rowCount(), 3);
    EXPECT_EQ(timeline->item(1, 1)->text(), "alarm painted");
    EXPECT_EQ(timeline->item(2, 2)->text(), "7001 Anna");
    QTest::mouseClick(window.Timeline()->findChild<QPushButton *>("TimelineClose"), Qt::LeftButton);
    EXPECT_FALSE(window.Timeline()->isVisible());

    const QString csvPath = dir.filePath("shown.csv");
    window.AskExportPath = [&] { return csvPath; };
    QTest::mouseClick(window.findChild<QPushButton *>("Export"), Qt::LeftButton);
    ASSERT_TRUE(Settled(window));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), HistoryCsv(window.Model().Rows()));
}

TEST_F(JournalViewsTest, StatisticsShowCountsDelaysAndChartsBySeverity)
{
    TStatisticsWindow window{TJournalSource(path)};
    window.show();
    ASSERT_TRUE(Settled(window));
    const TJournalStatistics &s = window.Shown();
    ASSERT_EQ(s.Beds.size(), 2u);
    EXPECT_EQ(window.BedTable()->item(0, 0)->text(), "BED 7");
    EXPECT_EQ(window.BedTable()->item(0, 1)->text(), "2");
    EXPECT_EQ(window.BedTable()->item(0, 2)->text(), "30 s");
    EXPECT_TRUE(window.Summary()->text().contains("<b>3</b>")) << window.Summary()->text().toStdString();

    const TSeverityBars byBed = BarsByBed(s, 10);
    EXPECT_EQ(byBed.Categories, QStringList({"BED 7", "BED 9"}));
    EXPECT_EQ(byBed.BySeverity.at("high"), std::vector<int>({1, 0}));
    EXPECT_EQ(byBed.BySeverity.at("medium"), std::vector<int>({0, 1}));
    EXPECT_EQ(BarsByBed(s, 1).Categories, QStringList({"BED 7"}));
    auto *series = qobject_cast<QStackedBarSeries *>(window.BedChart()->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->barSets().size(), ChartSeverities().size());
    EXPECT_EQ(series->barSets()[0]->color(), SeverityColour("high"));
    QSet<QRgb> colours;
    for (QBarSet *set : series->barSets())
        colours.insert(set->color().rgb());
    EXPECT_EQ(colours.size(), series->barSets().size()) << "every severity a colour of its own";
}

} // namespace
