#include "journal/views/HistoryWindow.h"

#include "journal/JournalCsv.h"
#include "l10n/fmResourceLocalizer.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// Runs aDone on aContext's thread with the future's result.
template <typename T, typename F>
void WhenReady(QObject *aContext, const QFuture<T> &aFuture, F aDone)
{
    auto *watcher = new QFutureWatcher<T>(aContext);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, aContext, [watcher, aDone] {
        aDone(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(aFuture);
}

QString WriteFile(const QString &aPath, const QByteArray &aBytes)
{
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size() || !file.flush())
        return file.errorString();
    return {};
}
} // namespace

THistoryWindow::THistoryWindow(TJournalSource aSource, const QString &aBed, QWidget *aParent)
    : QWidget(aParent), FSource(std::move(aSource))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(aBed.isEmpty() ? TDAResourceLocalizer::Text(249) : TDAResourceLocalizer::Text(261) + aBed);
    setAttribute(Qt::WA_DeleteOnClose);

    const QDateTime now = QDateTime::currentDateTime();
    FFrom = new QDateTimeEdit(QDateTime(now.date().addDays(-1), QTime(0, 0)), this);
    FTo = new QDateTimeEdit(QDateTime(now.date(), QTime(23, 59, 59)), this);
    for (QDateTimeEdit *edit : {FFrom, FTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    FBed = new QLineEdit(aBed, this);
    FBed->setPlaceholderText(TDAResourceLocalizer::Text(262));
    FSeverity = new QComboBox(this);
    // Shown in the station's language; the journal's own name is the item's data.
    FSeverity->addItem(TDAResourceLocalizer::Text(263));
    for (const auto &[position, severity] : JournalSeverityTexts())
        FSeverity->addItem(TDAResourceLocalizer::Text(position), severity);
    FText = new QLineEdit(this);
    FText->setPlaceholderText(TDAResourceLocalizer::Text(269));
    auto *search = new QPushButton(TDAResourceLocalizer::Text(8), this);
    search->setObjectName(QStringLiteral("Search"));
    auto *exportButton = new QPushButton(TDAResourceLocalizer::Text(270), this);
    exportButton->setObjectName(QStringLiteral("Export"));

    auto *filters = new QHBoxLayout;
    for (auto [label, widget] : std::initializer_list<std::pair<int, QWidget *>>{
             {290, FFrom}, {291, FTo}, {37, FBed}, {281, FSeverity}, {297, FText}}) {
        filters->addWidget(new QLabel(TDAResourceLocalizer::Text(label), this));
        filters->addWidget(widget);
    }
    filters->addWidget(search);
    filters->addStretch(1);
    filters->addWidget(exportButton);

    FTable = new QTableView(this);
    FTable->setModel(&FModel);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("HistoryStatus"));
    FTimeline = MakeTimeline();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(FTable, 2);
    layout->addWidget(FTimeline, 1);
    layout->addWidget(FStatus);

    connect(search, &QPushButton::clicked, this, &THistoryWindow::Search);
    connect(FText, &QLineEdit::returnPressed, this, &THistoryWindow::Search);
    connect(FBed, &QLineEdit::returnPressed, this, &THistoryWindow::Search);
    connect(exportButton, &QPushButton::clicked, this, &THistoryWindow::Export);
    connect(FTable, &QTableView::doubleClicked, this, [this](const QModelIndex &aIndex) { ShowTimeline(aIndex.row()); });
    AskExportPath = [this] {
        return QFileDialog::getSaveFileName(this, TDAResourceLocalizer::Text(271), QStringLiteral("alarms.csv"),
                                            QStringLiteral("CSV (*.csv)"));
    };
    Search();
}

// Below the table rather than a window of its own, which a kiosk session
// could neither move nor close and which would cover the help-call popups.
QWidget *THistoryWindow::MakeTimeline()
{
    auto *timeline = new QWidget(this);
    timeline->setObjectName(QStringLiteral("AlarmTimeline"));
    FTimelineTitle = new QLabel(timeline);
    QFont bold = FTimelineTitle->font();
    bold.setBold(true);
    FTimelineTitle->setFont(bold);
    auto *close = new QPushButton(TDAResourceLocalizer::Text(312), timeline);
    close->setObjectName(QStringLiteral("TimelineClose"));
    FTimelineRows = new QTableWidget(0, 4, timeline);
    FTimelineRows->setHorizontalHeaderLabels({TDAResourceLocalizer::Text(276), TDAResourceLocalizer::Text(277),
                                              TDAResourceLocalizer::Text(278), TDAResourceLocalizer::Text(279)});
    FTimelineRows->verticalHeader()->hide();
    FTimelineRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTimelineRows->horizontalHeader()->setStretchLastSection(true);
    FTimelineError = new QLabel(timeline);
    auto *top = new QHBoxLayout;
    top->addWidget(FTimelineTitle, 1);
    top->addWidget(close);
    auto *layout = new QVBoxLayout(timeline);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(FTimelineRows, 1);
    layout->addWidget(FTimelineError);
    connect(close, &QPushButton::clicked, timeline, &QWidget::hide);
    timeline->hide();
    return timeline;
}

THistoryFilter THistoryWindow::Filter() const
{
    THistoryFilter filter;
    filter.From = FFrom->dateTime();
    filter.To = FTo->dateTime();
    filter.Bed = FBed->text().trimmed();
    filter.Severity = FSeverity->currentData().toString();
    filter.Text = FText->text().trimmed();
    return filter;
}

void THistoryWindow::Search()
{
    const quint64 generation = ++FGeneration;
    ++FPending;
    FStatus->setText(TDAResourceLocalizer::Text(272));
    WhenReady(this, FSource.History(Filter()), [this, generation](const TJournalAnswer<std::vector<TAlarmHistoryRow>> &aAnswer) {
        --FPending;
        if (generation != FGeneration)
            return; // a newer search is on its way
        FModel.SetRows(aAnswer.Value);
        FTable->resizeColumnsToContents();
        const bool cut = aAnswer.Value.size() >= size_t(THistoryFilter().Limit);
        FStatus->setText(!aAnswer.Error.isEmpty() ? TDAResourceLocalizer::Text(273) + aAnswer.Error
                         : cut ? TDAResourceLocalizer::Text(274)
                                     .arg(aAnswer.Value.size())
                               : TDAResourceLocalizer::Text(300).arg(aAnswer.Value.size()));
    });
}

void THistoryWindow::Export()
{
    const QString path = AskExportPath ? AskExportPath() : QString();
    if (path.isEmpty())
        return;
    ++FPending;
    WhenReady(this, QtConcurrent::run(WriteFile, path, HistoryCsv(FModel.Rows())), [this, path](const QString &aError) {
        --FPending;
        FStatus->setText(aError.isEmpty() ? TDAResourceLocalizer::Text(301).arg(FModel.rowCount()).arg(path)
                                          : TDAResourceLocalizer::Text(275).arg(path, aError));
        emit Exported(path, aError);
    });
}

void THistoryWindow::ShowTimeline(int aRow)
{
    if (aRow < 0 || aRow >= FModel.rowCount())
        return;
    const TAlarmHistoryRow alarm = FModel.Rows()[size_t(aRow)];
    ++FPending;
    WhenReady(this, FSource.Timeline(alarm.Guid), [this, alarm](const TJournalAnswer<std::vector<TJournalRow>> &aAnswer) {
        --FPending;
        FTimelineTitle->setText(QStringLiteral("%1 - %2 - %3").arg(alarm.Bed, alarm.Description, HistoryTimeText(alarm.Received)));
        FTimelineRows->setRowCount(int(aAnswer.Value.size()));
        for (int i = 0; i < int(aAnswer.Value.size()); ++i) {
            const TJournalEvent &e = aAnswer.Value[size_t(i)].Event;
            const QStringList cells{HistoryTimeText(e.StationTime) + QStringLiteral(".%1").arg(e.StationTime.time().msec(), 3, 10, QLatin1Char('0')),
                                    JournalKindName(e.Kind).replace(u'_', u' '), e.Actor,
                                    QStringList{e.Detail, e.ServerTime.isEmpty() ? QString() : TDAResourceLocalizer::Text(280) + e.ServerTime}
                                        .join(QStringLiteral("  ")).trimmed()};
            for (int c = 0; c < cells.size(); ++c)
                FTimelineRows->setItem(i, c, new QTableWidgetItem(cells[c]));
        }
        FTimelineRows->resizeColumnsToContents();
        FTimelineError->setText(aAnswer.Error.isEmpty() ? QString() : TDAResourceLocalizer::Text(273) + aAnswer.Error);
        FTimelineError->setVisible(!aAnswer.Error.isEmpty());
        FTimeline->show();
    });
}
