/*
 * Builds a chooser dialog with one numbered button per monitor rectangle it is given, laid out by
 * monitor_layout. A click on button k moves the dialog onto monitor k, calls the optional
 * MoveMainWindow callback, stores k through TConfiguration::SaveMonitorPosition and then disables
 * the button of the monitor the dialog now stands on. Saving therefore happens on each click, and
 * Exit only closes. The monitor buttons are kept in no list; they are found again as direct
 * children whose object name is the prefix followed by their own caption.
 */
#include "config/dialogs/FormMultipleMonitor.h"

#include "config/dialogs/DialogSupport.h"
#include "config/dialogs/MonitorLayout.h"
#include "config/dialogs/SmallDialogStyle.h"
#include "config/uConfiguration.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int kSaveText = 1;
constexpr int kExitText = 2;
constexpr int kMultipleMonitorText = 23;
constexpr int kChooseMonitorText = 138;
const QString ButtonPrefix = QStringLiteral("btnMonitor");
} // namespace

TformMultipleMonitor::TformMultipleMonitor(TConfiguration &conf, QList<QRect> monitors, MoveMainWindow moveMainWindow,
                                           QWidget *parent)
    : QDialog(parent), btnSave(new QPushButton(this)), btnExit(new QPushButton(this)), fConf(conf),
      fMonitors(std::move(monitors)), fMoveMainWindow(std::move(moveMainWindow)), fLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("formMultipleMonitor"));
    ApplySmallDialogStyle(*this);
    // The height grows one 190-pixel row for each four monitors beyond four: with 6 monitors
    // Growth gives 190, so the dialog is 800 by 490; with 9 it gives 380.
    const QSize size(monitor_layout::BaseSize.width(),
                     monitor_layout::BaseSize.height() + monitor_layout::Growth(int(fMonitors.size())));
    setFixedSize(size);
    fLabel->setGeometry(20, 20, 600, 40);
    fLabel->setStyleSheet(QStringLiteral("font-size: 20px;"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Save and Exit are placed from the bottom right of the grown size, so they stay below the
    // last row of monitor buttons.
    btnSave->setGeometry(size.width() - 240, size.height() - 50, 100, 36);
    btnExit->setGeometry(size.width() - 120, size.height() - 50, 100, 36);
    QFont big(QStringLiteral("Tahoma"));
    big.setPointSize(48);
    for (int k = 1; k <= fMonitors.size(); ++k) {
        auto *button = new QPushButton(QString::number(k), this);
        button->setObjectName(ButtonPrefix + QString::number(k));
        button->setFont(big);
        // k is captured by value, so each button reports its own 1-based number, which indexes
        // fMonitors at k - 1.
        connect(button, &QPushButton::clicked, this, [this, k] { MonitorClick(k); });
    }
    // Runs after every button exists, since it places only the buttons it finds among the
    // children.
    ButtonsPosition();
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    SetTranslations();
}

void TformMultipleMonitor::Choose(TConfiguration &conf, MoveMainWindow moveMainWindow, QWidget *parent)
{
    QList<QRect> monitors;
    for (const QScreen *screen : QGuiApplication::screens())
        monitors << screen->geometry();
    TformMultipleMonitor chooser(conf, monitors, std::move(moveMainWindow), parent);
    chooser.exec();
}

QPushButton *TformMultipleMonitor::MonitorButton(int monitor) const
{
    return findChild<QPushButton *>(ButtonPrefix + QString::number(monitor), Qt::FindDirectChildrenOnly);
}

void TformMultipleMonitor::SetTranslations()
{
    setWindowTitle(Text(kMultipleMonitorText));
    fLabel->setText(LabelText(kChooseMonitorText));
    btnSave->setText(Text(kSaveText));
    btnExit->setText(Text(kExitText));
}

void TformMultipleMonitor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetTranslations();
    // Reset at each showing: -1 means no monitor was clicked during this showing.
    fNewPosition = -1;
    btnSave->hide();
    EnableDisableBtn();
}

// Visits the buttons named after their own caption, as the chooser made them.
void TformMultipleMonitor::ForEachMonitorButton(const std::function<void(QPushButton &, int)> &operation)
{
    // The name test keeps Save and Exit out: a caption of 3 passes only under the name
    // btnMonitor3, and its monitor number is the caption read as an integer.
    for (QPushButton *button : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        if (button->objectName() == ButtonPrefix + button->text())
            operation(*button, button->text().toInt());
}

void TformMultipleMonitor::ButtonsPosition()
{
    ForEachMonitorButton([](QPushButton &button, int k) { button.setGeometry(monitor_layout::ButtonRect(k)); });
}

void TformMultipleMonitor::EnableDisableBtn()
{
    // The current monitor is the one nearest the centre of the dialog's frame; with no monitors
    // NearestMonitor gives 0, and every button stays enabled.
    const int current = monitor_layout::NearestMonitor(fMonitors, frameGeometry().center());
    ForEachMonitorButton([current](QPushButton &button, int k) { button.setEnabled(k != current); });
}

void TformMultipleMonitor::MonitorClick(int monitor)
{
    fNewPosition = monitor;
    move(monitor_layout::ChooserPosition(fMonitors[monitor - 1], size()));
    if (fMoveMainWindow)
        fMoveMainWindow(monitor);
    // Stored before the buttons are refreshed; EnableDisableBtn then reads the new position that
    // the move gave the dialog.
    fConf.SaveMonitorPosition(monitor);
    EnableDisableBtn();
}
