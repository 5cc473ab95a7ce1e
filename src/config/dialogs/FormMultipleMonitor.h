#pragma once
// The monitor chooser: one button per monitor; a click moves the main window
// there and stores the choice at once.
#include "l10n/fmResourceLocalizer.h"

#include <QDialog>
#include <QList>
#include <QRect>

#include <functional>

class QLabel;
class QPushButton;
class TConfiguration;

class TformMultipleMonitor : public QDialog, public ITranslatableView {
    Q_OBJECT
public:
    using MoveMainWindow = std::function<void(int monitor)>;

    // `monitors` holds each monitor's geometry on the desktop, in order.
    TformMultipleMonitor(TConfiguration &conf, QList<QRect> monitors, MoveMainWindow moveMainWindow,
                         QWidget *parent = nullptr);

    // Shows the chooser for this computer's screens.
    static void Choose(TConfiguration &conf, MoveMainWindow moveMainWindow, QWidget *parent);

    int NewPosition() const { return fNewPosition; }
    QPushButton *MonitorButton(int monitor) const; // 1-based
    void SetTranslations() override;

    QPushButton *btnSave;
    QPushButton *btnExit;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ForEachMonitorButton(const std::function<void(QPushButton &, int monitor)> &operation);
    void ButtonsPosition();
    void EnableDisableBtn();
    void MonitorClick(int monitor);

    TConfiguration &fConf;
    QList<QRect> fMonitors;
    MoveMainWindow fMoveMainWindow;
    QLabel *fLabel;
    int fNewPosition = -1;
};
