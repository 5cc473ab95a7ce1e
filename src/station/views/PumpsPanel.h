#pragma once
// The right-hand panel of nearly-empty pumps: title, page indicator, page
// buttons and one tile per pump of the current page; it returns to page 1
// by itself after the freeze time.

#include "protocol/uStompReceivedMessages.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class THTMLabel;
class THTMListBox;

struct TPumpsPanelSettings {
    QString TileTemplate; // HTML_PUMP_TILE
    int PerPage = 0;      // PUMP_PER_PAGE_NUMBER; 0: every pump on one page
    int FreezeMs = 30000; // back to page 1 after this long on another page
};

class TPumpsPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 250;

    explicit TPumpsPanel(QWidget *aParent = nullptr);

    void SetSettings(const TPumpsPanelSettings &aSettings);
    // Debug lines ("Pump ...") and error lines (an unreadable pump time).
    std::function<void(const QString &)> LogDebug, LogError;

    // A received list; a pump with an unreadable time is left out and logged.
    void ShowPumpList(const std::vector<TStompPump> &aPumps);
    void acNextPumpPageExecute();
    void acPreviusPumpPageExecute();

    int ActivePage() const { return FPumpActivePage; }
    int PagesNumber() const { return FPumpPagesNumber; }
    QString PageIndicator() const;
    QString TitleHtml() const;
    QStringList ShownTiles() const;
    bool PreviousVisible() const;
    bool NextVisible() const;
    QToolButton *NextButton() const { return btnNextPage; }
    QToolButton *PreviousButton() const { return btnPreviusPage; }
    QTimer TimerPumpFirstPage;

private:
    void PumpPageUpdate();
    void ShowPumpPage();
    void TimerPumpFirstPageTimer();

    TPumpsPanelSettings FSettings;
    QStringList FPumpStatusList;
    int FPumpActivePage = 1;
    int FPumpPagesNumber = 0;
    bool FPumpMovingToPage = false;
    bool FPumpListUpdating = false;
    THTMLabel *HTMLabelDrugsInformation = nullptr;
    QLabel *plPumpPages = nullptr;
    QToolButton *btnPreviusPage = nullptr;
    QToolButton *btnNextPage = nullptr;
    THTMListBox *ContentListBox = nullptr;
};
