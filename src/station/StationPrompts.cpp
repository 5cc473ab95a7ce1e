#include "station/StationPrompts.h"

#include "station/StationTexts.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

std::optional<QString> QtStationPrompts::ChooseDepartment(const QString &aDepartmentList)
{
    QStringList items = aDepartmentList.split(u',');
    if (aDepartmentList.endsWith(u','))
        items.removeLast();
    bool ok = false;
    const QString chosen = QInputDialog::getItem(QApplication::activeWindow(), StationText(130), StationText(131),
                                                 items, 0, false, &ok);
    if (!ok || chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtStationPrompts::AskServerAddress()
{
    bool ok = false;
    const QString address = QInputDialog::getText(QApplication::activeWindow(), StationText(132), StationText(133),
                                                  QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return address.trimmed();
}

std::optional<QString> QtStationPrompts::AskPassword()
{
    bool ok = false;
    const QString password = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Password"),
                                                   QStringLiteral("Password"), QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password;
}

bool QtStationPrompts::Confirm(const QString &aQuestion)
{
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Halvora"), aQuestion)
           == QMessageBox::Yes;
}

void QtStationPrompts::ShowMessage(const QString &aText)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Halvora"), aText, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
