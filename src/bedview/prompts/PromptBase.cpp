/*
 * Builds the shared prompt window: a fixed-size dialog with a label, an input supplied by the
 * caller, and Confirm and Cancel buttons, translated through PromptText. Derived prompts supply
 * btnConfirmClick, which decides whether to accept. Every rejection runs EndApplication after the
 * dialog closes.
 */
#include "bedview/prompts/PromptBase.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
constexpr int kCancelText = 3;
constexpr int kConfirmText = 27;
} // namespace

QString PromptText(int position)
{
    // Looks up the string at the current language offset plus position and passes it through
    // MessageText.
    return TDAResourceLocalizer::MessageText(
        TDAResourceLocalizer::GetString(TDAResourceLocalizer::LanguageOffset(), position));
}

TPromptBase::TPromptBase(const char *name, QWidget *input, QWidget *parent)
    : QDialog(parent), btnConfirm(new QPushButton(this)), btnCancel(new QPushButton(this)), fLabel(new QLabel(this))
{
    setObjectName(QLatin1String(name));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    setStyleSheet(
        QStringLiteral("QDialog { background: black; } QLabel { color: white; }"
                       "QLabel, QLineEdit, QComboBox, QPushButton { font-family: Tahoma; font-size: 16px; }"));
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is a default, so Return in the input presses neither of them.
    btnConfirm->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    // The base takes ownership of the input; derived constructors find it again with findChild.
    input->setParent(this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(fLabel, 0, 0);
    grid->addWidget(input, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    setFixedSize(520, 130);
    ShowMessage = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };
    EndApplication = [] { QCoreApplication::exit(0); };
    // A lambda is used so the derived prompt's virtual btnConfirmClick runs.
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TPromptBase::reject);
}

void TPromptBase::SetCaptions(int caption, int label)
{
    setWindowTitle(PromptText(caption));
    fLabel->setText(PromptText(label));
    btnConfirm->setText(PromptText(kConfirmText));
    btnCancel->setText(PromptText(kCancelText));
}

void TPromptBase::reject()
{
    // The dialog closes first. EndApplication runs only when set, so clearing it turns Cancel into
    // a plain rejection.
    QDialog::reject();
    if (EndApplication)
        EndApplication();
}
