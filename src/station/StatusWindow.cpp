/*
 * A frameless, always-on-top dialog that serves both as the splash and as the restart countdown,
 * plus TStationSplash, which creates it on first use. A one-second timer steps the progress bar.
 * Without DoRestart, the first tick hides the dialog. With DoRestart, it counts past
 * kRestartAfterTicks and then calls OnRestart. fIsVisible is the dialog's own shown flag, cleared
 * on every path that hides or closes it.
 */
#include "station/StatusWindow.h"

#include "station/StationTexts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Positions in the station's numbered text table.
constexpr int kStatusText = 135;
constexpr int kStopRestartText = 31;
constexpr int kForceStopText = 136;
} // namespace

TFormStatus::TFormStatus(QWidget *aParent) : QDialog(aParent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormStatus"));
    setFixedSize(347, 194);
    setWindowTitle(StationText(kStatusText));
    LabelHome = new QLabel(this);
    LabelHome->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    mmMessage = new QPlainTextEdit(this);
    mmMessage->setReadOnly(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    btnStop = new QPushButton(StationText(kStopRestartText), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setVisible(false);
    sbTerminate = new QToolButton(this);
    sbTerminate->setObjectName(QStringLiteral("sbTerminate"));
    sbTerminate->setText(QStringLiteral("x"));
    sbTerminate->setToolTip(StationText(kForceStopText));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnStop);
    buttons->addStretch();
    buttons->addWidget(sbTerminate);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelHome);
    layout->addWidget(mmMessage, 1);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);

    TimerWait.setInterval(1000);
    connect(&TimerWait, &QTimer::timeout, this, &TFormStatus::TimerWaitTimer);
    connect(btnStop, &QPushButton::clicked, this, &TFormStatus::btnStopClick);
    connect(sbTerminate, &QToolButton::clicked, this, [this] {
        if (OnForceTerminate)
            OnForceTerminate();
    });
}

void TFormStatus::SetTitleAndMessage(const QString &aText)
{
    LabelHome->setText(aText);
    mmMessage->setPlainText(aText);
}

void TFormStatus::MakeSplash(bool aStart)
{
    if (aStart) {
        fIsVisible = true;
        fSec = 0;
        // The stop button is offered only while a restart is pending.
        btnStop->setVisible(DoRestart);
        show();
        raise();
        TimerWait.start();
        return;
    }
    if (DoRestart)
        return; // a tile closing its splash must not cancel a restart
    fIsVisible = false;
    TimerWait.stop();
    close();
}

void TFormStatus::TimerWaitTimer()
{
    // The bar steps by 10 and wraps to 0 after 100, so it repeats every 11 ticks.
    ProgressBar->setValue(ProgressBar->value() >= ProgressBar->maximum() ? 0 : ProgressBar->value() + 10);
    ++fSec;
    // With DoRestart, ticks 1 to 5 return here, and the sixth stops the timer and calls OnRestart.
    // Without it, the limit is 0, so the first tick already hides the splash.
    const int limit = DoRestart ? kRestartAfterTicks : 0;
    if (fSec <= limit)
        return;
    TimerWait.stop();
    if (DoRestart && OnRestart)
        OnRestart();
    fIsVisible = false;
    hide();
}

void TFormStatus::btnStopClick()
{
    // Stopping the timer first means no later tick can reach OnRestart.
    TimerWait.stop();
    if (OnStopRestart)
        OnStopRestart();
    fIsVisible = false;
    hide();
}

void TFormStatus::closeEvent(QCloseEvent *aEvent)
{
    // Closes from MakeSplash(false) and from the window system both pass here, so the timer stops
    // on every close.
    TimerWait.stop();
    fIsVisible = false;
    QDialog::closeEvent(aEvent);
}

TStationSplash::TStationSplash(QWidget &aParent, std::function<void()> aTerminate)
    : FParent(aParent), FTerminate(std::move(aTerminate))
{
}

TStationSplash::~TStationSplash()
{
    // The splash owns the dialog it made. When none was made, this deletes null and does nothing.
    delete FForm;
}

TFormStatus &TStationSplash::Form()
{
    if (!FForm) {
        FForm = new TFormStatus(&FParent);
        FForm->OnForceTerminate = FTerminate;
    }
    return *FForm;
}

void TStationSplash::Show(const QString &aText)
{
    TFormStatus &form = Form();
    form.SetTitleAndMessage(aText);
    form.MakeSplash(true);
}

void TStationSplash::Close()
{
    // IsVisible is the form's own flag, not QWidget::isVisible. With DoRestart set,
    // MakeSplash(false) returns at once, so a countdown stays.
    if (FForm && FForm->IsVisible())
        FForm->MakeSplash(false);
}
