/*
 * Runs the huddle page: two time edits that start on LastDayRequest for the moment the page was
 * made, a Show button, a read-only sheet and a Save as PDF button. Refresh asks AskHuddle for
 * figures on a future and stamps each request with a new FGeneration, so only the newest answer
 * reaches Show, while every finished request counts FPending down. Show keeps the figures in
 * FShown and renders them, and SavePdf prints a copy of those same figures on a worker thread,
 * then reports the outcome in the status label.
 */
#include "journal/views/HuddleView.h"

#include "journal/JournalExport.h"
#include "journal/huddle/HuddleQuery.h"
#include "journal/huddle/sheet/HuddleSheet.h"
#include "l10n/fmResourceLocalizer.h"

#include <QDateTimeEdit>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr int kReadingText = 272;
constexpr int kUnreadableText = 273;
constexpr int kCannotWriteText = 275;
constexpr int kShowText = 289;
constexpr int kFromText = 290;
constexpr int kToText = 291;
constexpr int kSavePdfText = 387;
constexpr int kSavedText = 388;
constexpr int kAlreadyThereText = 391;

QDateTimeEdit *TimeEdit(const QDateTime &aTime, QWidget *aParent)
{
    auto *edit = new QDateTimeEdit(aTime, aParent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    return edit;
}

// Written gets the saved text with the path, Exists and NotReplaceable share the already-there
// text, and Failed falls through to the cannot-write text, which takes the path and the error as
// its two arguments.
QString SaveOutcomeText(const TExportResult &aResult)
{
    switch (aResult.Outcome) {
    case TExportOutcome::Written:
        return TDAResourceLocalizer::Text(kSavedText).arg(aResult.Path);
    case TExportOutcome::Exists:
    case TExportOutcome::NotReplaceable:
        return TDAResourceLocalizer::Text(kAlreadyThereText).arg(aResult.Path);
    case TExportOutcome::Failed:
        break;
    }
    return TDAResourceLocalizer::Text(kCannotWriteText).arg(aResult.Path, aResult.Error);
}
} // namespace

// Shift starts begin as ShiftStartsOrDefault of an empty setting, and the constructor reads no
// journal: the first read waits for Refresh.
THuddleView::THuddleView(TJournalSource aSource, QWidget *aParent)
    : QWidget(aParent), FSource(std::move(aSource)), FShiftStarts(ShiftStartsOrDefault(QString()))
{
    setObjectName(QStringLiteral("HuddleView"));
    // Only From and To of this request are used; the shift starts and time zone are set again on
    // each Refresh.
    const THuddleRequest lastDay = LastDayRequest(QDateTime::currentDateTime(), QString());
    FFrom = TimeEdit(lastDay.From, this);
    FTo = TimeEdit(lastDay.To, this);
    auto *show = new QPushButton(TDAResourceLocalizer::Text(kShowText), this);
    show->setObjectName(QStringLiteral("HuddleShow"));
    FSave = new QPushButton(TDAResourceLocalizer::Text(kSavePdfText), this);
    FSave->setObjectName(QStringLiteral("HuddleSavePdf"));
    // Save stays off until Show has figures and an export folder is set.
    FSave->setEnabled(false);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(TDAResourceLocalizer::Text(kFromText), this));
    filters->addWidget(FFrom);
    filters->addWidget(new QLabel(TDAResourceLocalizer::Text(kToText), this));
    filters->addWidget(FTo);
    filters->addWidget(show);
    filters->addStretch(1);
    filters->addWidget(FSave);

    FSheet = new QTextBrowser(this);
    FSheet->setObjectName(QStringLiteral("HuddleSheet"));
    FSheet->setOpenLinks(false);
    FStatus = new QLabel(this);
    // Plain text, so a journal error or a path is never read as markup.
    FStatus->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(FSheet, 1);
    layout->addWidget(FStatus);

    connect(show, &QPushButton::clicked, this, &THuddleView::Refresh);
    connect(FSave, &QPushButton::clicked, this, &THuddleView::SavePdf);
}

void THuddleView::SetShiftStarts(const QString &aSetting)
{
    FShiftStarts = ShiftStartsOrDefault(aSetting);
}

void THuddleView::SetExportFolder(const QString &aFolder)
{
    FExportFolder = aFolder;
}

void THuddleView::Refresh()
{
    const THuddleRequest request{FFrom->dateTime(), FTo->dateTime(), FShiftStarts, QTimeZone::systemTimeZone()};
    // Each request gets a new number. If clicks make requests 1 and 2 and request 1 finishes last,
    // 1 != 2, so its answer is only counted off FPending and is never shown.
    const quint64 generation = ++FGeneration;
    ++FPending;
    // Save is turned off while reading, so a PDF is not made from figures that are about to be
    // replaced.
    FSave->setEnabled(false);
    FStatus->setText(TDAResourceLocalizer::Text(kReadingText));
    auto *watcher = new QFutureWatcher<TJournalAnswer<THuddleFigures>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        --FPending;
        if (generation == FGeneration)
            Show(watcher->result());
        watcher->deleteLater();
    });
    // The future is set after the connection, so its finished signal can't be missed.
    watcher->setFuture(AskHuddle(FSource, request));
}

void THuddleView::Show(const TJournalAnswer<THuddleFigures> &aAnswer)
{
    // On error the previous sheet and FShown stay as they were, and Save stays off as Refresh left
    // it.
    if (!aAnswer.Error.isEmpty()) {
        FStatus->setText(TDAResourceLocalizer::Text(kUnreadableText) + aAnswer.Error);
        return;
    }
    // FShown is what SavePdf prints, so the sheet and the PDF always come from the same figures.
    FShown = aAnswer.Value;
    FSheet->setHtml(HuddleSheetHtml(FShown, QDateTime::currentDateTime()));
    FStatus->clear();
    // Figures without an export folder give no saving.
    FSave->setEnabled(!FExportFolder.isEmpty());
}

void THuddleView::SavePdf()
{
    // Turned off during the write so a second click can't start a second write of the same file.
    FSave->setEnabled(false);
    ++FPending;
    auto *watcher = new QFutureWatcher<TExportResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        --FPending;
        FStatus->setText(SaveOutcomeText(watcher->result()));
        FSave->setEnabled(true);
        watcher->deleteLater();
    });
    // Figures and folder are copied into the task, so a Refresh or SetExportFolder during the
    // write does not change what is written. The file name comes from the end of the period.
    watcher->setFuture(QtConcurrent::run([figures = FShown, folder = FExportFolder] {
        const QByteArray pdf = HuddleSheetPdf(figures, QDateTime::currentDateTime());
        return WriteExportFile(folder, HuddleSheetFileName(figures.To), pdf, false);
    }));
}
