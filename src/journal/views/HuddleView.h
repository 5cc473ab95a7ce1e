#pragma once
// The huddle sheet on the statistics window: a period (the last 24 hours
// unless chosen), the sheet as it prints, and Save as PDF into the export
// folder. Read-only; the journal is read and the PDF written off the main
// thread, the outcome shown on it.

#include "journal/JournalSource.h"
#include "journal/huddle/HuddleFigures.h"

#include <QWidget>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTextBrowser;

class THuddleView final : public QWidget {
    Q_OBJECT
public:
    THuddleView(TJournalSource aSource, QWidget *aParent = nullptr);

    // [SETTING] SHIFT_STARTS as written; the default shifts when it does not read.
    void SetShiftStarts(const QString &aSetting);
    // Where Save as PDF writes; none: no saving.
    void SetExportFolder(const QString &aFolder);

    void Refresh();
    void SavePdf();
    bool Busy() const { return FPending > 0; }
    const THuddleFigures &Shown() const { return FShown; }
    QTextBrowser *Sheet() const { return FSheet; }
    QLabel *Status() const { return FStatus; }
    QPushButton *SaveButton() const { return FSave; }
    QDateTimeEdit *FromFilter() const { return FFrom; }
    QDateTimeEdit *ToFilter() const { return FTo; }

private:
    void Show(const TJournalAnswer<THuddleFigures> &aAnswer);

    TJournalSource FSource;
    std::vector<QTime> FShiftStarts;
    QString FExportFolder;
    THuddleFigures FShown;
    QDateTimeEdit *FFrom = nullptr;
    QDateTimeEdit *FTo = nullptr;
    QTextBrowser *FSheet = nullptr;
    QLabel *FStatus = nullptr;
    QPushButton *FSave = nullptr;
    quint64 FGeneration = 0;
    int FPending = 0;
};
