/*
 * Asks for the server's address in a line edit. Confirm, or Return and Enter in the edit, checks
 * the entry with IsValidServerAddress, shows a message for an empty or invalid entry, and
 * otherwise accepts. Ask runs the prompt modally and returns the typed text, or nothing.
 */
#include "bedview/prompts/fmRequestServerIpAddress.h"

#include "bedview/prompts/PromptRules.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
constexpr int kInvalidIpAddressText = 145;
constexpr int kAskServerAddressText = 146;
} // namespace

TfrmRequestServerIpAddress::TfrmRequestServerIpAddress(QWidget *parent)
    : TPromptBase("frmRequestServerIpAddress", new QLineEdit, parent)
{
    // The line edit handed to the base is the dialog's only one; the filter installed on it routes
    // Return and Enter here.
    ServerIpAddressEdit = findChild<QLineEdit *>();
    ServerIpAddressEdit->setObjectName(QStringLiteral("ServerIpAddressEdit"));
    ServerIpAddressEdit->installEventFilter(this);
    SetTranslations();
}

std::optional<QString> TfrmRequestServerIpAddress::Ask(QWidget *parent)
{
    TfrmRequestServerIpAddress prompt(parent);
    // Cleared so that Cancel returns nothing instead of ending the application.
    prompt.EndApplication = nullptr;
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.ServerIpAddress();
}

QString TfrmRequestServerIpAddress::ServerIpAddress() const
{
    return ServerIpAddressEdit->text();
}

void TfrmRequestServerIpAddress::SetTranslations()
{
    SetCaptions(132, 133);
}

void TfrmRequestServerIpAddress::showEvent(QShowEvent *event)
{
    TPromptBase::showEvent(event);
    SetTranslations();
    ServerIpAddressEdit->setFocus();
}

bool TfrmRequestServerIpAddress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ServerIpAddressEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnConfirmClick();
            // The key press is consumed, so neither the edit nor the dialog sees the Return after
            // the check.
            return true;
        }
    }
    return TPromptBase::eventFilter(watched, event);
}

void TfrmRequestServerIpAddress::btnConfirmClick()
{
    const QString address = ServerIpAddress();
    // An empty entry and a rejected one get different messages; the text is checked as typed,
    // without trimming.
    if (address.isEmpty()) {
        ShowMessage(PromptText(kAskServerAddressText));
        return;
    }
    if (!IsValidServerAddress(address)) {
        ShowMessage(PromptText(kInvalidIpAddressText));
        return;
    }
    accept();
}
