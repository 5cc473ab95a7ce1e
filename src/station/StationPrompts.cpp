#include "station/StationPrompts.h"

#include "bedview/prompts/fmRequestDepartment.h"
#include "bedview/prompts/fmRequestServerIpAddress.h"
#include "config/dialogs/FormPsw.h"
#include "station/StationMessages.h"

#include <QApplication>
#include <QMessageBox>

std::optional<QString> QtStationPrompts::ChooseDepartment(const QString &aDepartmentList)
{
    station_messages::AnswerOpenOnesBeforePrompt();
    return TfrmRequestDepartment::Ask(aDepartmentList, QApplication::activeWindow());
}

std::optional<QString> QtStationPrompts::AskServerAddress()
{
    station_messages::AnswerOpenOnesBeforePrompt();
    return TfrmRequestServerIpAddress::Ask(QApplication::activeWindow());
}

std::optional<QString> QtStationPrompts::AskPassword()
{
    station_messages::AnswerOpenOnesBeforePrompt();
    return TFormPsw::Ask(QApplication::activeWindow());
}

bool QtStationPrompts::Confirm(const QString &aQuestion)
{
    station_messages::AnswerOpenOnesBeforePrompt();
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Halvora"), aQuestion)
           == QMessageBox::Yes;
}

void QtStationPrompts::ShowMessage(const QString &aText)
{
    station_messages::Show(aText);
}
