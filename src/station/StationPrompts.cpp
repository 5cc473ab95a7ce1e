/*
 * Shows the station's modal prompts and its non-blocking messages through station_messages. Each
 * prompt first has the warning boxes that are still open answered, then opens on
 * station_messages::Owner(). ShowMessage hands its text on without answering anything.
 */
#include "station/StationPrompts.h"

#include "bedview/prompts/fmRequestDepartment.h"
#include "bedview/prompts/fmRequestServerIpAddress.h"
#include "config/dialogs/FormPsw.h"
#include "station/StationMessages.h"

#include <QMessageBox>

std::optional<QString> QtStationPrompts::ChooseDepartment(const QString &aDepartmentList)
{
    // This must come before the prompt is built, because a modal dialog opened over open warning
    // boxes would cover them.
    station_messages::AnswerOpenOnesBeforePrompt();
    return TfrmRequestDepartment::Ask(aDepartmentList, station_messages::Owner());
}

std::optional<QString> QtStationPrompts::AskServerAddress()
{
    station_messages::AnswerOpenOnesBeforePrompt();
    return TfrmRequestServerIpAddress::Ask(station_messages::Owner());
}

std::optional<QString> QtStationPrompts::AskPassword()
{
    station_messages::AnswerOpenOnesBeforePrompt();
    return TFormPsw::Ask(station_messages::Owner());
}

bool QtStationPrompts::Confirm(const QString &aQuestion)
{
    station_messages::AnswerOpenOnesBeforePrompt();
    // Any answer other than Yes, including closing the box, counts as a refusal.
    return QMessageBox::question(station_messages::Owner(), QStringLiteral("Halvora"), aQuestion) == QMessageBox::Yes;
}

void QtStationPrompts::ShowMessage(const QString &aText)
{
    station_messages::Show(aText);
}
