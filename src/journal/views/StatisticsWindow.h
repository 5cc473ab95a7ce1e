#pragma once
// The statistics page for a nurse manager: alarms by day, bed and hour as
// bar charts coloured by severity, time to take in charge per bed (median
// and 90th percentile), Help-Me and Code Blue calls and minutes without
// connection, over a chosen period; on a second tab the huddle sheet.
// Read-only; reads run off the main thread.

#include "journal/JournalSource.h"

#include <QColor>
#include <QWidget>

class QChartView;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class THuddleView;

// The severities in the order the charts stack them.
QStringList ChartSeverities();
// A bar's colour: the tiles' severity colours, except that "no connection",
// red on a tile like "high", gets its own so the two stay apart in a stack.
QColor SeverityChartColour(const QString &aSeverity);

// Alarm counts by category (a day or a bed) and severity, in category order.
struct TSeverityBars {
    QStringList Categories;
    std::map<QString, std::vector<int>> BySeverity; // each as long as Categories
};
TSeverityBars BarsByDay(const TJournalStatistics &aStats);
// The aTop beds with the most alarms, most first.
TSeverityBars BarsByBed(const TJournalStatistics &aStats, int aTop);

class TStatisticsWindow final : public QWidget {
    Q_OBJECT
public:
    TStatisticsWindow(TJournalSource aSource, QWidget *aParent = nullptr);

    void Refresh();
    bool Busy() const { return FPending > 0; }
    const TJournalStatistics &Shown() const { return FShown; }
    QLabel *Summary() const { return FSummary; }
    QTableWidget *BedTable() const { return FBeds; }
    QChartView *DayChart() const { return FByDay; }
    QChartView *BedChart() const { return FByBed; }
    QChartView *HourChart() const { return FByHour; }
    QDateEdit *FromFilter() const { return FFrom; }
    QDateEdit *ToFilter() const { return FTo; }
    QTabWidget *Tabs() const { return FTabs; }
    // Read when its tab is first shown.
    THuddleView *Huddle() const { return FHuddle; }

private:
    void Show(const TJournalAnswer<TJournalStatistics> &aAnswer);

    TJournalSource FSource;
    TJournalStatistics FShown;
    QDateEdit *FFrom = nullptr;
    QDateEdit *FTo = nullptr;
    QLineEdit *FBed = nullptr;
    QLabel *FSummary = nullptr;
    QTableWidget *FBeds = nullptr;
    QChartView *FByDay = nullptr;
    QChartView *FByBed = nullptr;
    QChartView *FByHour = nullptr;
    QTabWidget *FTabs = nullptr;
    THuddleView *FHuddle = nullptr;
    quint64 FGeneration = 0;
    int FPending = 0;
};
