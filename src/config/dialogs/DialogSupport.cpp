/*
 * Reads dialog texts from the localizer at the current language offset. It also answers the
 * dialogs' questions with message boxes titled "Halvora" and with the modal column chooser.
 */
#include "config/dialogs/DialogSupport.h"

#include "config/dialogs/FormCol.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QWidget *Owner(QWidget *parent)
{
    // Without a parent, the boxes are placed over the active modal dialog, if there is one.
    return parent ? parent : QApplication::activeModalWidget();
}
} // namespace

QString Text(int position)
{
    return TDAResourceLocalizer::MessageText(
        TDAResourceLocalizer::GetString(TDAResourceLocalizer::LanguageOffset(), position));
}

QString LabelText(int position)
{
    return Text(position).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void TMessageBoxAnswers::Inform(const QString &text)
{
    QMessageBox::information(Owner(fParent), QStringLiteral("Halvora"), text);
}

bool TMessageBoxAnswers::Confirm(const QString &text)
{
    return QMessageBox::question(Owner(fParent), QStringLiteral("Halvora"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString TMessageBoxAnswers::ChooseColumns(const QString &preset)
{
    TformCol chooser(Owner(fParent));
    chooser.SetColumn(preset);
    // The chooser's exec result is not used here, because Column() itself returns empty after a
    // cancel.
    chooser.exec();
    return chooser.Column();
}
