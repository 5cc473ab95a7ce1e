#pragma once
// The alarm history or the statistics inside the station's own window: a
// page in the grid's place with a title strip and a Close button; Esc and
// some idle minutes bring the grid back. The header, where the lost
// connection shows, stays in view; the help-call popups are windows of
// their own and stay above. One page at a time: a new one replaces it.
//
// In the grid's place, not over it: a tile moved under an overlapping
// widget is painted over it by Qt's fast move (Qt 6.4, real X servers).

#include "station/views/WorkAreaRules.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

class TWorkAreaPanel final : public QWidget {
    Q_OBJECT
public:
    // Hidden until a page is shown; then aGrid is hidden, its tiles still
    // working, until the page closes. The caller puts the panel in aGrid's
    // layout.
    explicit TWorkAreaPanel(QWidget &aGrid);
    ~TWorkAreaPanel() override;

    // Shows aPage, taken over, in place of the page shown; its window title
    // is the panel's title. Answers this panel.
    QWidget *ShowPage(QWidget *aPage);
    QWidget *Page() const { return FPage; }
    QLabel *Title() const { return FTitle; }
    QPushButton *CloseButton() const { return FClose; }
    // An alarm sounded while a page is shown: the strip names the most severe
    // one since the page opened; a click on it brings the grid back. Nothing
    // while the grid is in view.
    void NoteAlarm(const TWardAlarmNote &aNote);
    QPushButton *AlarmNote() const { return FAlarmNote; }
    void SetIdleTimeout(std::chrono::milliseconds aTimeout) { FIdle.setInterval(aTimeout); }

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
    void keyPressEvent(QKeyEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void IdleTimeUp();
    void DropPage();
    bool Holds(const QObject *aObject) const;

    QWidget &FGrid;
    QLabel *FTitle = nullptr;
    QPushButton *FClose = nullptr;
    QPushButton *FAlarmNote = nullptr;
    std::optional<TWardAlarmNote> FNoted;
    QVBoxLayout *FLayout = nullptr;
    QPointer<QWidget> FPage;
    QTimer FIdle;
};
