/*
 * A small modal chooser with a spin box from 1 to 8 and OK and Cancel buttons. SetColumn presets
 * the number and clears the cancel flag. The overridden reject sets that flag for Cancel, Escape
 * or closing the window. Column returns the spin box text, or empty after a cancel.
 */
#include "config/dialogs/FormCol.h"

#include "config/dialogs/DialogSupport.h"
#include "config/dialogs/SmallDialogStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
constexpr int kCancelText = 3;
constexpr int kOkText = 4;
constexpr int kColumnCountText = 137;
} // namespace

TformCol::TformCol(QWidget *parent)
    : QDialog(parent), edCol(new QSpinBox(this)), btnOK(new QPushButton(this)), btnCancel(new QPushButton(this)),
      fLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("formCol"));
    ApplySmallDialogStyle(*this);
    edCol->setObjectName(QStringLiteral("edCol"));
    // SetColumn with a non-number gives toInt 0, which the spin box clamps to 1.
    edCol->setRange(1, 8);
    edCol->setValue(1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(fLabel, 0, 0);
    grid->addWidget(edCol, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    setFixedSize(420, 120);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject so that fCancelled is set, just as Escape and the
    // title-bar close are.
    connect(btnCancel, &QPushButton::clicked, this, &TformCol::reject);
    SetTranslations();
}

QString TformCol::Column() const
{
    // No prefix or suffix is set, so the text is just the number, for example "3".
    return fCancelled ? QString() : edCol->text();
}

void TformCol::SetColumn(const QString &value)
{
    fCancelled = false;
    edCol->setValue(value.toInt());
}

void TformCol::SetTranslations()
{
    fLabel->setText(LabelText(kColumnCountText));
    btnOK->setText(Text(kOkText));
    btnCancel->setText(Text(kCancelText));
}

void TformCol::reject()
{
    fCancelled = true;
    QDialog::reject();
}
