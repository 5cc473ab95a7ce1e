/*
 * Shows a modal password field with an OK button. OK, Return or Enter copies the text into
 * FPassword, marks it confirmed, empties the field and accepts. Each showing first clears the
 * stored text and the flag, so Ask returns a password only when it was confirmed during that same
 * showing.
 */
#include "config/dialogs/FormPsw.h"

#include "config/dialogs/DialogSupport.h"
#include "config/dialogs/SmallDialogStyle.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kOkText = 4;
constexpr int kPasswordText = 66;
constexpr int kAuthenticationText = 134;
} // namespace

TFormPsw::TFormPsw(QWidget *parent)
    : QDialog(parent), psw(new QLineEdit(this)), btnOK(new QPushButton(this)), fLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("FormPsw"));
    ApplySmallDialogStyle(*this);
    psw->setObjectName(QStringLiteral("psw"));
    psw->setEchoMode(QLineEdit::Password);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(fLabel, 0, 0);
    grid->addWidget(psw, 0, 1);
    grid->addWidget(btnOK, 1, 1, Qt::AlignRight);
    setFixedSize(360, 120);
    connect(btnOK, &QPushButton::clicked, this, &TFormPsw::btnOKClick);
    SetTranslations();
}

std::optional<QString> TFormPsw::Ask(QWidget *parent)
{
    TFormPsw prompt(parent);
    prompt.exec();
    if (!prompt.Confirmed())
        return std::nullopt;
    return prompt.Password();
}

void TFormPsw::SetTranslations()
{
    setWindowTitle(Text(kAuthenticationText));
    fLabel->setText(LabelText(kPasswordText));
    btnOK->setText(Text(kOkText));
}

void TFormPsw::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FPassword.clear();
    fConfirmed = false;
    psw->setFocus();
}

void TFormPsw::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter reaching the dialog confirm as OK does; every other key, Escape included,
    // keeps the dialog's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormPsw::btnOKClick()
{
    FPassword = psw->text();
    fConfirmed = true;
    // Emptied after copying, so the typed text does not remain in the field between showings.
    psw->clear();
    accept();
}
