#pragma once
// The alarm history or the statistics inside the station's own window: a
// page over the ward's body with a title strip and a Close button; Esc and
// some idle minutes bring the grid back. The header, where the lost
// connection shows, stays in view; the help-call popups are windows of
// their own and stay above. One page at a time: a new one replaces it.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class QPushButton;
class QVBoxLayout;

class TWorkAreaPanel final : public QWidget {
    Q_OBJECT
public:
    // Over aWindowBody (the main window's central widget), below aHeader,
    // a widget inside it. Hidden until a page is shown.
    TWorkAreaPanel(QWidget &aWindowBody, const QWidget &aHeader);
    ~TWorkAreaPanel() override;

    // Shows aPage, taken over, in place of the page shown; its window title
    // is the panel's title. Answers this panel.
    QWidget *ShowPage(QWidget *aPage);
    QWidget *Page() const { return FPage; }
    QLabel *Title() const { return FTitle; }
    QPushButton *CloseButton() const { return FClose; }
    void SetIdleTimeout(std::chrono::milliseconds aTimeout) { FIdle.setInterval(aTimeout); }

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
    void keyPressEvent(QKeyEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void FollowBody();
    void DropPage();
    bool Holds(const QObject *aObject) const;

    QWidget &FBody;
    const QWidget &FHeader;
    QLabel *FTitle = nullptr;
    QPushButton *FClose = nullptr;
    QVBoxLayout *FLayout = nullptr;
    QPointer<QWidget> FPage;
    QTimer FIdle;
};
