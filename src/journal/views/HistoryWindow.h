#pragma once
// The alarm history page: filters (dates, bed, severity, text), the table
// of alarms, the timeline of one alarm below it on double click, and the
// export of what is shown to CSV. Read-only; every read runs off the main
// thread. A page, not a window: the station shows it inside its own.

#include "journal/JournalSource.h"
#include "journal/views/HistoryModel.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

class THistoryWindow final : public QWidget {
    Q_OBJECT
public:
    // aBed: only that bed (a tile's menu); empty: every bed.
    THistoryWindow(TJournalSource aSource, const QString &aBed, QWidget *aParent = nullptr);

    // Asks the journal again with the filters as they are.
    void Search();
    // Writes the rows shown as CSV to the file the user picks.
    void Export();
    void ShowTimeline(int aRow);

    THistoryModel &Model() { return FModel; }
    QTableView *Table() const { return FTable; }
    QLabel *Status() const { return FStatus; }
    QLineEdit *BedFilter() const { return FBed; }
    QComboBox *SeverityFilter() const { return FSeverity; }
    QLineEdit *TextFilter() const { return FText; }
    QDateTimeEdit *FromFilter() const { return FFrom; }
    QDateTimeEdit *ToFilter() const { return FTo; }
    // Hidden until an alarm is double clicked; its Close button hides it.
    QWidget *Timeline() const { return FTimeline; }
    bool Busy() const { return FPending > 0; }
    // Where Export writes; by default a file dialog.
    std::function<QString()> AskExportPath;

signals:
    void Exported(const QString &aPath, const QString &aError);

private:
    THistoryFilter Filter() const;
    QWidget *MakeTimeline();

    TJournalSource FSource;
    THistoryModel FModel;
    QDateTimeEdit *FFrom = nullptr;
    QDateTimeEdit *FTo = nullptr;
    QLineEdit *FBed = nullptr;
    QComboBox *FSeverity = nullptr;
    QLineEdit *FText = nullptr;
    QTableView *FTable = nullptr;
    QLabel *FStatus = nullptr;
    QWidget *FTimeline = nullptr;
    QLabel *FTimelineTitle = nullptr;
    QTableWidget *FTimelineRows = nullptr;
    QLabel *FTimelineError = nullptr;
    quint64 FGeneration = 0;
    int FPending = 0;
};
