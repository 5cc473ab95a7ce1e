/*
 * Builds the statistics window: date and bed filters, a summary, a per-bed table and three charts
 * on one tab, with THuddleView on a second tab. Refresh asks FSource.Statistics for whole days,
 * from From at 00:00 to To at 23:59:59.999, on a future, and only the newest request's answer
 * reaches Show. Show keeps the answer in FShown and rebuilds the summary, the table and the charts
 * from it. Each severity chart stacks one bar set per severity in ChartSeverities order, filled by
 * Bars, and its category axis thins out the labels whenever the plot area changes. The huddle tab
 * reads its journal the first time it is opened.
 */
#include "journal/views/StatisticsWindow.h"

#include "journal/views/ChartScales.h"
#include "journal/views/HistoryModel.h"
#include "journal/views/HuddleView.h"
#include "l10n/fmResourceLocalizer.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace {
constexpr int kBedText = 37;
constexpr int kAlarmStatisticsText = 250;
constexpr int kEveryBedText = 262;
constexpr int kReadingJournalText = 272;
constexpr int kJournalUnreadableText = 273;
constexpr int kAlarmsByHourText = 287;
constexpr int kAlarmsUnitText = 288;
constexpr int kShowText = 289;
constexpr int kFromText = 290;
constexpr int kToText = 291;
constexpr int kAlarmsTitleText = 292;
constexpr int kMedianToTakeChargeText = 293;
constexpr int kPercentile90Text = 294;
constexpr int kAlarmsByDayText = 295;
constexpr int kNoisiestBedsText = 296;
constexpr int kEscalationsText = 371;
constexpr int kLevelText = 372;
} // namespace

// The order JournalSeverityTexts iterates in sets both the zero rows in Bars and the order of the
// bar sets, so every chart stacks its severities the same way.
QStringList ChartSeverities()
{
    QStringList severities;
    for (const auto &entry : JournalSeverityTexts())
        severities << entry.second;
    return severities;
}

// "no connection" gets its own chart colour; every other severity uses SeverityColour.
QColor SeverityChartColour(const QString &aSeverity)
{
    return aSeverity == u"no connection" ? QColor(0x70, 0x40, 0xa0) : SeverityColour(aSeverity);
}

namespace {
constexpr int kChartsTabText = 250;
constexpr int kHuddleTabText = 376;

// Every charted severity gets a row of zeros, one per category, and each count is added to the
// cell of its category and severity. For example, with categories {"03-01","03-02"}, a count of 3
// on 03-02 adds 3 at index 1. Counts whose category is not listed, such as beds beyond the top, or
// whose severity is not charted are dropped.
TSeverityBars Bars(const TJournalStatistics &aStats, const QStringList &aCategories,
                   const std::function<QString(const TBedDayCount &)> &aCategoryOf)
{
    TSeverityBars bars;
    bars.Categories = aCategories;
    for (const QString &severity : ChartSeverities())
        bars.BySeverity[severity].assign(size_t(aCategories.size()), 0);
    for (const TBedDayCount &count : aStats.Counts) {
        const qsizetype at = aCategories.indexOf(aCategoryOf(count));
        auto found = bars.BySeverity.find(count.Severity);
        if (at >= 0 && found != bars.BySeverity.end())
            found->second[size_t(at)] += count.Count;
    }
    return bars;
}

// The categories (days, hours, beds) along their bars, laid out for the
// room the chart gives them, again whenever that room changes. A label sits
// on its bar; those not shown leave their room to the one before.
QCategoryAxis *CategoryAxis(QChart &aChart, const QStringList &aLabels, bool aBarsLie)
{
    auto *axis = new QCategoryAxis(&aChart);
    // Categories are appended at whole numbers i, the bar centres, and the range runs from -0.5 to
    // n-0.5, which gives each bar half a unit on either side.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    axis->setReverse(aBarsLie); // the first on top
    // The labels are copied into fit because it runs on every later plotAreaChanged, long after
    // this call has returned.
    const auto fit = [&aChart, axis, aLabels, aBarsLie] {
        const QRectF plot = aChart.plotArea();
        const double along = aBarsLie ? plot.height() : plot.width();
        // There is nothing to lay out without labels or before the chart has any plot area.
        if (aLabels.isEmpty() || along <= 0)
            return;
        const QFontMetrics metrics(axis->labelsFont());
        // Lying bars stack their labels vertically, so one line height is the room a label needs;
        // standing bars put labels side by side, so the widest label decides.
        int extent = metrics.height();
        if (!aBarsLie)
            for (const QString &label : aLabels)
                extent = std::max(extent, metrics.horizontalAdvance(label));
        // For example, with 24 hours and every = 3, the labels shown are 00, 03, … 21, each on its
        // own bar.
        const int every = BarsPerLabel(extent, along / double(aLabels.size()));
        QStringList shown;
        for (qsizetype i = 0; i < aLabels.size(); i += every)
            shown << aLabels[i];
        // If the same labels would be shown again, the axis is left alone, so repeated signals
        // with equal room do not rebuild it.
        if (axis->categoriesLabels() == shown)
            return;
        for (const QString &label : axis->categoriesLabels())
            axis->remove(label);
        // The first category starts half a bar before bar 0, matching the range set below.
        axis->setStartValue(-0.5);
        for (qsizetype i = 0; i < aLabels.size(); i += every)
            axis->append(aLabels[i], double(i));
        axis->setRange(-0.5, double(aLabels.size()) - 0.5); // the bars after the last label too
    };
    QObject::connect(&aChart, &QChart::plotAreaChanged, axis, fit);
    // This is the range until the first fit. With no labels, max keeps it at -0.5..0.5 rather than
    // empty.
    axis->setRange(-0.5, std::max(0.5, double(aLabels.size()) - 0.5));
    return axis;
}

// Bars along categories, counted in whole numbers with whole-number ticks
// up to aLargest. Lying bars have their categories beside them, where a
// name of any length reads upright.
void AddSeries(QChart &aChart, QAbstractBarSeries *aSeries, const QStringList &aCategories, bool aBarsLie, int aLargest)
{
    // The series must be in the chart before any axis can be attached to it.
    aChart.addSeries(aSeries);
    QCategoryAxis *categories = CategoryAxis(aChart, aCategories, aBarsLie);
    aChart.addAxis(categories, aBarsLie ? Qt::AlignLeft : Qt::AlignBottom);
    aSeries->attachAxis(categories);
    auto *counts = new QValueAxis(&aChart);
    // CountAxis gives the top of the axis and the step. Dynamic ticks anchored at 0 with that
    // step, plus the "%d" format, keep every tick on a whole count.
    const TCountAxis scale = CountAxis(aLargest);
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setRange(0, scale.Max);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(scale.Step);
    counts->setMinorTickCount(0);
    aChart.addAxis(counts, aBarsLie ? Qt::AlignBottom : Qt::AlignLeft);
    aSeries->attachAxis(counts);
}

// The highest stack of bars.
int Largest(const TSeverityBars &aBars)
{
    // Bars stack, so a category's height is its sum over all severities; for example, 2 and 3 in
    // one day make 5.
    int largest = 0;
    for (qsizetype i = 0; i < aBars.Categories.size(); ++i) {
        int stack = 0;
        for (const auto &entry : aBars.BySeverity)
            stack += entry.second[size_t(i)];
        largest = std::max(largest, stack);
    }
    return largest;
}

QChart *SeverityChart(const QString &aTitle, const TSeverityBars &aBars, bool aBarsLie)
{
    auto *chart = new QChart;
    chart->setTitle(aTitle);
    QAbstractBarSeries *series = aBarsLie ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries(chart))
                                          : new QStackedBarSeries(chart);
    for (const QString &severity : ChartSeverities()) {
        auto *set = new QBarSet(SeverityText(severity), series);
        set->setColor(SeverityChartColour(severity));
        // at() finds every severity here, because Bars gave each one in ChartSeverities a row.
        for (int value : aBars.BySeverity.at(severity))
            *set << value;
        series->append(set);
    }
    AddSeries(*chart, series, aBars.Categories, aBarsLie, Largest(aBars));
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// One unstacked set gets one bar per entry of AlarmsByHour, labelled by its index in two digits,
// so 7 becomes "07".
QChart *MakeHourChart(const TJournalStatistics &aStats)
{
    auto *chart = new QChart;
    chart->setTitle(TDAResourceLocalizer::Text(kAlarmsByHourText));
    auto *series = new QBarSeries(chart);
    auto *set = new QBarSet(TDAResourceLocalizer::Text(kAlarmsUnitText), series);
    set->setColor(QColor(0x40, 0x70, 0xc0));
    QStringList hours;
    for (std::size_t hour = 0; hour < aStats.AlarmsByHour.size(); ++hour) {
        *set << aStats.AlarmsByHour[hour];
        hours << QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    }
    series->append(set);
    AddSeries(*chart, series, hours, false, *std::max_element(aStats.AlarmsByHour.begin(), aStats.AlarmsByHour.end()));
    chart->legend()->hide();
    return chart;
}

// Escaped because the summary label renders rich text.
QString SummaryCaption(int aPosition)
{
    return TDAResourceLocalizer::Text(aPosition).toHtmlEscaped();
}

// "Escalations: level 1 4, level 2 1, level 3 0" as a row of the summary.
QString EscalationSummary(const TJournalStatistics &aStats)
{
    QStringList levels;
    for (size_t i = 0; i < aStats.EscalationsByLevel.size(); ++i)
        levels << TDAResourceLocalizer::Text(kLevelText).arg(i + 1).toHtmlEscaped() +
                      QStringLiteral(" <b>%1</b>").arg(aStats.EscalationsByLevel[i]);
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
        .arg(SummaryCaption(371), levels.join(QStringLiteral(", ")));
}

// Rounds half up to whole seconds, so 12.5 becomes 13; a missing value shows as "-".
QString Seconds(const std::optional<double> &aSeconds)
{
    return aSeconds ? DurationText(qint64(*aSeconds + 0.5)) : QStringLiteral("-");
}

QChartView *ChartView(QWidget *aParent)
{
    auto *view = new QChartView(aParent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 300); // ten beds' names beside their bars
    return view;
}
} // namespace

// Only days that have counts become categories, in date order from the map, written as MM-dd; days
// without alarms get no bar.
TSeverityBars BarsByDay(const TJournalStatistics &aStats)
{
    std::map<QDate, bool> days;
    for (const TBedDayCount &count : aStats.Counts)
        days[count.Day] = true;
    QStringList categories;
    for (const auto &entry : days)
        categories << entry.first.toString(QStringLiteral("MM-dd"));
    return Bars(aStats, categories, [](const TBedDayCount &c) { return c.Day.toString(QStringLiteral("MM-dd")); });
}

// Takes the first aTop beds in the order aStats.Beds lists them; counts for any other bed are
// dropped by Bars.
TSeverityBars BarsByBed(const TJournalStatistics &aStats, int aTop)
{
    QStringList beds;
    for (const TBedResponse &bed : aStats.Beds)
        if (beds.size() < aTop)
            beds << bed.Bed;
    return Bars(aStats, beds, [](const TBedDayCount &c) { return c.Bed; });
}

// The window deletes itself when closed. The default period is seven days, today included: today-6
// through today.
TStatisticsWindow::TStatisticsWindow(TJournalSource aSource, QWidget *aParent)
    : QWidget(aParent), FSource(std::move(aSource))
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(TDAResourceLocalizer::Text(kAlarmStatisticsText));
    setAttribute(Qt::WA_DeleteOnClose);

    const QDate today = QDate::currentDate();
    FFrom = new QDateEdit(today.addDays(-6), this);
    FTo = new QDateEdit(today, this);
    for (QDateEdit *edit : {FFrom, FTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    FBed = new QLineEdit(this);
    FBed->setPlaceholderText(TDAResourceLocalizer::Text(kEveryBedText));
    auto *refresh = new QPushButton(TDAResourceLocalizer::Text(kShowText), this);
    refresh->setObjectName(QStringLiteral("Refresh"));
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(TDAResourceLocalizer::Text(kFromText), this));
    filters->addWidget(FFrom);
    filters->addWidget(new QLabel(TDAResourceLocalizer::Text(kToText), this));
    filters->addWidget(FTo);
    filters->addWidget(new QLabel(TDAResourceLocalizer::Text(kBedText), this));
    filters->addWidget(FBed);
    filters->addWidget(refresh);
    filters->addStretch(1);

    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("StatisticsSummary"));
    FSummary->setTextFormat(Qt::RichText);
    FBeds = new QTableWidget(0, 5, this);
    FBeds->setHorizontalHeaderLabels({TDAResourceLocalizer::Text(kBedText),
                                      TDAResourceLocalizer::Text(kAlarmsTitleText),
                                      TDAResourceLocalizer::Text(kMedianToTakeChargeText),
                                      TDAResourceLocalizer::Text(kPercentile90Text),
                                      TDAResourceLocalizer::Text(kEscalationsText)});
    FBeds->verticalHeader()->hide();
    FBeds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FBeds->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FByDay = ChartView(this);
    FByBed = ChartView(this);
    FByHour = ChartView(this);

    auto *grid = new QGridLayout;
    grid->addWidget(FByDay, 0, 0);
    grid->addWidget(FByBed, 0, 1);
    grid->addWidget(FByHour, 1, 0);
    auto *side = new QVBoxLayout;
    side->addWidget(FSummary);
    side->addWidget(FBeds, 1);
    grid->addLayout(side, 1, 1);
    auto *charts = new QWidget(this);
    auto *chartsLayout = new QVBoxLayout(charts);
    chartsLayout->addLayout(filters);
    chartsLayout->addLayout(grid, 1);
    // The huddle page reads the same journal source as the charts.
    FHuddle = new THuddleView(FSource, this);
    FTabs = new QTabWidget(this);
    FTabs->addTab(charts, TDAResourceLocalizer::Text(kChartsTabText));
    FTabs->addTab(FHuddle, TDAResourceLocalizer::Text(kHuddleTabText));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTabs);

    connect(refresh, &QPushButton::clicked, this, &TStatisticsWindow::Refresh);
    // Shown().From stays null until figures arrive, so the huddle's first read happens when its
    // tab is first opened. After an error it is still null, so opening the tab again retries,
    // while Busy keeps a second request from starting while one is pending.
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int aIndex) {
        if (FTabs->widget(aIndex) == FHuddle && FHuddle->Shown().From.isNull() && !FHuddle->Busy())
            FHuddle->Refresh();
    });
    // The first read starts only after every widget that Show fills exists.
    Refresh();
}

void TStatisticsWindow::Refresh()
{
    THistoryFilter filter;
    // The dates are widened to whole days, from midnight to the last millisecond of To.
    filter.From = QDateTime(FFrom->date(), QTime(0, 0));
    filter.To = QDateTime(FTo->date(), QTime(23, 59, 59, 999));
    filter.Bed = FBed->text().trimmed();
    // Same rule as the huddle page: a slower, older answer is counted off FPending but not shown.
    const quint64 generation = ++FGeneration;
    ++FPending;
    FSummary->setText(TDAResourceLocalizer::Text(kReadingJournalText));
    auto *watcher = new QFutureWatcher<TJournalAnswer<TJournalStatistics>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        --FPending;
        if (generation == FGeneration)
            Show(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(FSource.Statistics(filter));
}

void TStatisticsWindow::Show(const TJournalAnswer<TJournalStatistics> &aAnswer)
{
    // The error is escaped for the rich-text label, and the tables and charts of the last good
    // answer stay as they were.
    if (!aAnswer.Error.isEmpty()) {
        FSummary->setText(TDAResourceLocalizer::Text(kJournalUnreadableText).toHtmlEscaped() +
                          aAnswer.Error.toHtmlEscaped());
        return;
    }
    FShown = aAnswer.Value;
    const TJournalStatistics &s = FShown;
    // The total is summed from the per-bed rows.
    int alarms = 0;
    for (const TBedResponse &bed : s.Beds)
        alarms += bed.Alarms;
    // arg fills the lowest-numbered placeholder left, so alarms fills %1, the two durations %2 and
    // %3, then %4, %5 and %6 in turn, the seven captions %7 to %13, and the escalation row %14.
    FSummary->setText(QStringLiteral("<table cellspacing=4>"
                                     "<tr><td>%7</td><td><b>%1</b></td></tr>"
                                     "<tr><td>%8</td><td><b>%2</b> %9, <b>%3</b> %10</td></tr>"
                                     "<tr><td>%11</td><td><b>%4</b></td></tr>"
                                     "<tr><td>%12</td><td><b>%5</b></td></tr>"
                                     "<tr><td>%13</td><td><b>%6</b></td></tr>%14</table>")
                          .arg(alarms)
                          .arg(Seconds(s.MedianSecondsToInCharge), Seconds(s.P90SecondsToInCharge))
                          .arg(s.HelpMeCalls)
                          .arg(s.CodeBlueCalls)
                          .arg(s.MinutesWithoutConnection, 0, 'f', 1)
                          .arg(SummaryCaption(292),
                               SummaryCaption(284),
                               SummaryCaption(302),
                               SummaryCaption(294),
                               SummaryCaption(303),
                               SummaryCaption(304),
                               SummaryCaption(305))
                          .arg(EscalationSummary(s)));
    // The row count follows the beds, so rows from a longer previous answer are dropped.
    FBeds->setRowCount(int(s.Beds.size()));
    for (int i = 0; i < int(s.Beds.size()); ++i) {
        const TBedResponse &bed = s.Beds[size_t(i)];
        const QStringList cells{bed.Bed,
                                QString::number(bed.Alarms),
                                Seconds(bed.MedianSecondsToInCharge),
                                Seconds(bed.P90SecondsToInCharge),
                                QString::number(bed.Escalations)};
        for (int c = 0; c < cells.size(); ++c)
            FBeds->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // setChart hands the old chart back to the caller, so it is deleted here, the default chart on
    // the first Show included.
    const auto replace = [](QChartView *aView, QChart *aChart) {
        QChart *old = aView->chart();
        aView->setChart(aChart);
        delete old;
    };
    replace(FByDay, SeverityChart(TDAResourceLocalizer::Text(kAlarmsByDayText), BarsByDay(s), false));
    // Only the first ten beds are charted, with lying bars so their names read beside them.
    replace(FByBed, SeverityChart(TDAResourceLocalizer::Text(kNoisiestBedsText), BarsByBed(s, 10), true));
    replace(FByHour, MakeHourChart(s));
}
