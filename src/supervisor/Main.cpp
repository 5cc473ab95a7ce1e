/*
 * Puts TSkorvexWork's progress into a small window. The constructor connects the work's signals to
 * the two labels, to hide and minimise, to the usage and error boxes, and to closing. The first
 * show queues FormActivate, which starts the work with the stored arguments. When the work
 * finishes, any open error box is closed first and then the window.
 */
#include "Main.h"

#include "uSkorvexWork.h"

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

TFormkill::TFormkill(TSkorvexWork &work, QStringList arguments, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), fWork(work),
      fArguments(std::move(arguments))
{
    setWindowTitle(QStringLiteral("Skorvex"));
    setFixedSize(201, 32);

    Panel1 = new QLabel(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAlignment(Qt::AlignCenter);
    lblProgress = new QLabel(QStringLiteral("-"), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(lblProgress);

    connect(&fWork, &TSkorvexWork::CaptionChanged, Panel1, &QLabel::setText);
    connect(&fWork, &TSkorvexWork::ProgressChanged, lblProgress, &QLabel::setText);
    connect(&fWork, &TSkorvexWork::HideRequested, this, &QWidget::hide);
    connect(&fWork, &TSkorvexWork::MinimiseRequested, this, &QWidget::showMinimized);
    connect(&fWork, &TSkorvexWork::UsageRequested, this, &TFormkill::ShowUsage);
    connect(&fWork, &TSkorvexWork::ErrorRaised, this, &TFormkill::ShowError);
    // Connected before close(), so the error box goes first; slots run in connection order.
    connect(&fWork, &TSkorvexWork::Finished, this, &TFormkill::CloseError);
    connect(&fWork, &TSkorvexWork::Finished, this, &QWidget::close);
    CentreOnScreen();
}

QString TFormkill::PanelCaption() const
{
    return Panel1->text();
}

QString TFormkill::ProgressText() const
{
    return lblProgress->text();
}

void TFormkill::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the work; showing again after hide or minimise does not.
    if (fActivated)
        return;
    fActivated = true;
    // Work starts once the window is up, as on its first activation.
    QMetaObject::invokeMethod(this, &TFormkill::FormActivate, Qt::QueuedConnection);
}

void TFormkill::FormActivate()
{
    fWork.Start(fArguments);
}

void TFormkill::ShowUsage(const QString &usage)
{
    // The box is modal and the connection is direct, so in Start the Finish(0) that follows
    // UsageRequested runs only once the box is closed.
    QMessageBox::information(this, windowTitle(), usage);
}

// Not modal: the work ends by itself after a while even when nobody
// answers, and takes the box with it.
void TFormkill::ShowError(const QString &message)
{
    // fErrorBox is a QPointer: WA_DeleteOnClose deletes the box when it closes, the pointer
    // becomes null, and CloseError then does nothing.
    fErrorBox = new QMessageBox(QMessageBox::Critical, windowTitle(), message, QMessageBox::Ok, this);
    fErrorBox->setAttribute(Qt::WA_DeleteOnClose);
    // Any answer, Ok or the box being closed, ends the work with code 1.
    connect(fErrorBox, &QMessageBox::finished, &fWork, &TSkorvexWork::ErrorAcknowledged);
    fErrorBox->show();
}

void TFormkill::CloseError()
{
    if (fErrorBox)
        fErrorBox->close();
}

void TFormkill::CentreOnScreen()
{
    // The widget may have no screen; then it stays where it is.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
