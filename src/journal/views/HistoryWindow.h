#pragma once
// The alarm history page: filters (dates, bed, severity, text), the table
// of alarms, the timeline of one alarm below it on double click, and the
// export of what is shown to CSV in the export folder. Read-only but for that
// file; every read and write runs off the main thread. A page, not a window:
// the station shows it inside its own.

#include "journal/JournalSource.h"
#include "journal/views/HistoryModel.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TExportDialog;
class QTableWidget;

class THistoryWindow final : public QWidget {
    Q_OBJECT
public:
    // aBed: only that bed (a tile's menu); empty: every bed.
    THistoryWindow(TJournalSource aSource, const QString &aBed, QWidget *aParent = nullptr);

    // Asks the journal again with the filters as they are.
    void Search();
    // Asks a file name, proposed from the period, and writes the rows shown
    // as CSV under it in the export folder.
    void Export();
    // Where Export writes; none: no export.
    void SetExportFolder(const QString &aFolder);
    const QString &ExportFolder() const { return FExportFolder; }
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
    TExportDialog *ExportDialog() const;
    bool Busy() const { return FPending > 0; }

Q_SIGNALS:
    // The file's full path, and why it could not be written (empty: written).
    void Exported(const QString &aPath, const QString &aError);

private:
    THistoryFilter Filter() const;
    void WriteExport(const QString &aFileName, bool aReplace);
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
    QPushButton *FExportButton = nullptr;
    QString FExportFolder;
    QPointer<TExportDialog> FExportDialog;
    quint64 FGeneration = 0;
    int FPending = 0;
};
