/*
 * A window that searches the alarm history with date, bed, severity and text filters and lists the
 * matching alarms in a THistoryModel table. A double-clicked alarm shows its event timeline in a
 * panel beneath. The shown rows can be exported as CSV through TExportDialog. Every journal read
 * and file write runs off the GUI thread and reports back through WhenReady. FGeneration lets only
 * the newest search fill the table, and FPending counts the answers still awaited.
 */
#include "journal/views/HistoryWindow.h"

#include "journal/JournalCsv.h"
#include "journal/JournalExport.h"
#include "journal/views/ExportDialog.h"
#include "l10n/fmResourceLocalizer.h"

#include <QComboBox>
#include <QDateTimeEdit>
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
constexpr int kSearchText = 8;
constexpr int kAlarmHistoryText = 249;
constexpr int kHistoryOfBedText = 261;
constexpr int kEveryBedText = 262;
constexpr int kEverySeverityText = 263;
constexpr int kTextFilterText = 269;
constexpr int kExportCsvText = 270;
constexpr int kReadingTheJournalText = 272;
constexpr int kJournalUnreadableText = 273;
constexpr int kNewestAlarmsOnlyText = 274;
constexpr int kCannotWriteText = 275;
constexpr int kTimeText = 276;
constexpr int kEventText = 277;
constexpr int kWhoText = 278;
constexpr int kDetailText = 279;
constexpr int kServerTimeText = 280;
constexpr int kAlarmsText = 300;
constexpr int kAlarmsExportedToText = 301;
constexpr int kCannotReplaceText = 322;
constexpr int kCloseText = 324;
// Runs aDone on aContext's thread with the future's result.
template <typename T, typename F>
void WhenReady(QObject *aContext, const QFuture<T> &aFuture, F aDone)
{
    // The watcher is a child of aContext, so if the context goes first the watcher goes with it
    // and aDone never runs.
    auto *watcher = new QFutureWatcher<T>(aContext);
    // The context object makes aDone run on aContext's thread, whatever thread finished the
    // future.
    QObject::connect(watcher, &QFutureWatcher<T>::finished, aContext, [watcher, aDone] {
        aDone(watcher->result());
        watcher->deleteLater();
    });
    // The future is set after connecting, so a future already finished still reports through
    // finished.
    watcher->setFuture(aFuture);
}
} // namespace

THistoryWindow::THistoryWindow(TJournalSource aSource, const QString &aBed, QWidget *aParent)
    : QWidget(aParent), FSource(std::move(aSource))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(aBed.isEmpty() ? TDAResourceLocalizer::Text(kAlarmHistoryText)
                                  : TDAResourceLocalizer::Text(kHistoryOfBedText) + aBed);
    setAttribute(Qt::WA_DeleteOnClose);

    const QDateTime now = QDateTime::currentDateTime();
    // By default the search covers yesterday from midnight to the end of today.
    FFrom = new QDateTimeEdit(QDateTime(now.date().addDays(-1), QTime(0, 0)), this);
    FTo = new QDateTimeEdit(QDateTime(now.date(), QTime(23, 59, 59)), this);
    for (QDateTimeEdit *edit : {FFrom, FTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    FBed = new QLineEdit(aBed, this);
    FBed->setPlaceholderText(TDAResourceLocalizer::Text(kEveryBedText));
    FSeverity = new QComboBox(this);
    // Shown in the station's language; the journal's own name is the item's data.
    FSeverity->addItem(TDAResourceLocalizer::Text(kEverySeverityText));
    // The first item carries no data, so Filter reads an empty severity for it.
    for (const auto &[position, severity] : JournalSeverityTexts())
        FSeverity->addItem(TDAResourceLocalizer::Text(position), severity);
    FText = new QLineEdit(this);
    FText->setPlaceholderText(TDAResourceLocalizer::Text(kTextFilterText));
    auto *search = new QPushButton(TDAResourceLocalizer::Text(kSearchText), this);
    search->setObjectName(QStringLiteral("Search"));
    FExportButton = new QPushButton(TDAResourceLocalizer::Text(kExportCsvText), this);
    FExportButton->setObjectName(QStringLiteral("Export"));
    // SetExportFolder enables it once a non-empty folder is given.
    FExportButton->setEnabled(false); // until there is an export folder

    auto *filters = new QHBoxLayout;
    // Each filter widget gets a caption label before it, from the string table positions paired
    // with it.
    for (auto [label, widget] : std::initializer_list<std::pair<int, QWidget *>>{
             {290, FFrom}, {291, FTo}, {37, FBed}, {281, FSeverity}, {297, FText}}) {
        filters->addWidget(new QLabel(TDAResourceLocalizer::Text(label), this));
        filters->addWidget(widget);
    }
    filters->addWidget(search);
    filters->addStretch(1);
    filters->addWidget(FExportButton);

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
    connect(FExportButton, &QPushButton::clicked, this, &THistoryWindow::Export);
    connect(
        FTable, &QTableView::doubleClicked, this, [this](const QModelIndex &aIndex) { ShowTimeline(aIndex.row()); });
    // The window opens with the default search already running.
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
    auto *close = new QPushButton(TDAResourceLocalizer::Text(kCloseText), timeline);
    close->setObjectName(QStringLiteral("TimelineClose"));
    FTimelineRows = new QTableWidget(0, 4, timeline);
    FTimelineRows->setHorizontalHeaderLabels({TDAResourceLocalizer::Text(kTimeText),
                                              TDAResourceLocalizer::Text(kEventText),
                                              TDAResourceLocalizer::Text(kWhoText),
                                              TDAResourceLocalizer::Text(kDetailText)});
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
    // Close only hides the panel; the next double-click fills and shows it again.
    connect(close, &QPushButton::clicked, timeline, &QWidget::hide);
    timeline->hide();
    return timeline;
}

THistoryFilter THistoryWindow::Filter() const
{
    THistoryFilter filter;
    // Filter is read on the GUI thread when a search starts; the query works on this copy.
    filter.From = FFrom->dateTime();
    filter.To = FTo->dateTime();
    filter.Bed = FBed->text().trimmed();
    filter.Severity = FSeverity->currentData().toString();
    filter.Text = FText->text().trimmed();
    return filter;
}

void THistoryWindow::Search()
{
    // Each search takes a new generation; an answer whose generation is no longer current is
    // dropped, so a slow older search cannot overwrite a newer result.
    const quint64 generation = ++FGeneration;
    ++FPending;
    FStatus->setText(TDAResourceLocalizer::Text(kReadingTheJournalText));
    WhenReady(this,
              FSource.History(Filter()),
              [this, generation](const TJournalAnswer<std::vector<TAlarmHistoryRow>> &aAnswer) {
                  // Counted down for every answer, the dropped ones included.
                  --FPending;
                  if (generation != FGeneration)
                      return; // a newer search is on its way
                  FModel.SetRows(aAnswer.Value);
                  FTable->resizeColumnsToContents();
                  // A result as large as the filter's default limit is taken as cut; with, say, a
                  // limit of 1000, exactly 1000 rows show the newest-only message.
                  const bool cut = aAnswer.Value.size() >= size_t(THistoryFilter().Limit);
                  // A read error wins over the cut and count messages; the rows received are shown
                  // all the same.
                  FStatus->setText(!aAnswer.Error.isEmpty()
                                       ? TDAResourceLocalizer::Text(kJournalUnreadableText) + aAnswer.Error
                                   : cut ? TDAResourceLocalizer::Text(kNewestAlarmsOnlyText).arg(aAnswer.Value.size())
                                         : TDAResourceLocalizer::Text(kAlarmsText).arg(aAnswer.Value.size()));
              });
}

void THistoryWindow::SetExportFolder(const QString &aFolder)
{
    FExportFolder = aFolder;
    FExportButton->setEnabled(!aFolder.isEmpty());
}

TExportDialog *THistoryWindow::ExportDialog() const
{
    return FExportDialog;
}

void THistoryWindow::Export()
{
    // Nothing happens without a folder; this guards against a call while the button is disabled.
    if (FExportFolder.isEmpty())
        return;
    // Only one dialog at a time: a second click brings the open one forward.
    if (FExportDialog) {
        FExportDialog->raise();
        FExportDialog->activateWindow();
        return;
    }
    // Not modal: the ward's own windows stay usable while a name is typed.
    FExportDialog = new TExportDialog(FExportFolder, ProposedExportName(FFrom->date(), FTo->date()), this);
    connect(FExportDialog, &TExportDialog::NameChosen, this, &THistoryWindow::WriteExport);
    FExportDialog->show();
}

// Runs when the dialog reports a checked name; a Replace answer arrives here again with aReplace
// true.
void THistoryWindow::WriteExport(const QString &aFileName, bool aReplace)
{
    ++FPending;
    FExportDialog->SetWriting(true);
    // The count and the CSV text are taken from the rows shown now, before the write starts, so a
    // search finishing meanwhile does not change what is written.
    const int rows = FModel.rowCount();
    WhenReady(this,
              QtConcurrent::run(WriteExportFile, FExportFolder, aFileName, HistoryCsv(FModel.Rows()), aReplace),
              [this, aFileName, rows](const TExportResult &aResult) {
                  // Each use of FExportDialog is checked first, as the user may close the dialog
                  // while the write runs.
                  --FPending;
                  if (FExportDialog)
                      FExportDialog->SetWriting(false);
                  switch (aResult.Outcome) {
                  // An existing file leaves the dialog open, with Save turned to Replace for this
                  // name.
                  case TExportOutcome::Exists:
                      if (FExportDialog)
                          FExportDialog->AskReplace(aFileName);
                      return;
                  case TExportOutcome::NotReplaceable:
                      if (FExportDialog)
                          FExportDialog->Refuse(TDAResourceLocalizer::Text(kCannotReplaceText).arg(aFileName));
                      return;
                  case TExportOutcome::Written:
                      FStatus->setText(TDAResourceLocalizer::Text(kAlarmsExportedToText).arg(rows).arg(aResult.Path));
                      break;
                  case TExportOutcome::Failed:
                      FStatus->setText(TDAResourceLocalizer::Text(kCannotWriteText).arg(aResult.Path, aResult.Error));
                      break;
                  }
                  // Only Written and Failed close the dialog and report through Exported; Exists
                  // and NotReplaceable return before this.
                  if (FExportDialog)
                      FExportDialog->accept();
                  Q_EMIT Exported(aResult.Path, aResult.Error);
              });
}

void THistoryWindow::ShowTimeline(int aRow)
{
    if (aRow < 0 || aRow >= FModel.rowCount())
        return;
    // A copy, as the model may be reset by a search before the answer arrives.
    const TAlarmHistoryRow alarm = FModel.Rows()[size_t(aRow)];
    ++FPending;
    WhenReady(
        this, FSource.Timeline(alarm.Guid), [this, alarm](const TJournalAnswer<std::vector<TJournalRow>> &aAnswer) {
            --FPending;
            FTimelineTitle->setText(
                QStringLiteral("%1 - %2 - %3").arg(alarm.Bed, alarm.Description, HistoryTimeText(alarm.Received)));
            FTimelineRows->setRowCount(int(aAnswer.Value.size()));
            for (int i = 0; i < int(aAnswer.Value.size()); ++i) {
                const TJournalEvent &e = aAnswer.Value[size_t(i)].Event;
                // Time with three-digit milliseconds, e.g. 7 ms gives ".007"; the detail joins the
                // event's detail and any server time, trimmed when one of them is empty.
                const QStringList cells{
                    HistoryTimeText(e.StationTime) +
                        QStringLiteral(".%1").arg(e.StationTime.time().msec(), 3, 10, QLatin1Char('0')),
                    JournalKindText(e.Kind),
                    e.Actor,
                    QStringList{e.Detail,
                                e.ServerTime.isEmpty() ? QString()
                                                       : TDAResourceLocalizer::Text(kServerTimeText) + e.ServerTime}
                        .join(QStringLiteral("  "))
                        .trimmed()};
                for (int c = 0; c < cells.size(); ++c)
                    FTimelineRows->setItem(i, c, new QTableWidgetItem(cells[c]));
            }
            FTimelineRows->resizeColumnsToContents();
            // Rows that were read are shown even with an error, whose text appears below them only
            // when there is one.
            FTimelineError->setText(aAnswer.Error.isEmpty()
                                        ? QString()
                                        : TDAResourceLocalizer::Text(kJournalUnreadableText) + aAnswer.Error);
            FTimelineError->setVisible(!aAnswer.Error.isEmpty());
            FTimeline->show();
        });
}
