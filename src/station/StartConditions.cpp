/*
 * Checks that the supervisor program exists and that a server address is set before the station
 * starts, asking the nurse for an address when it is empty.
 */
#include "station/StartConditions.h"

#include "config/SupervisorCommand.h"
#include "config/uConfiguration.h"
#include "logging/uLogger.h"
#include "station/StationPrompts.h"
#include "station/StationTexts.h"

#include <QFileInfo>

namespace {
constexpr int kNoServerText = 149;
constexpr int kNoSupervisorText = 221;
} // namespace

bool CheckStartConditions(TConfiguration &aConf, IStationPrompts &aPrompts)
{
    const QString supervisor = TSupervisorCommand::Of(aConf).Program();
    // A missing supervisor only warns and logs, and the start goes on.
    if (!QFileInfo::exists(supervisor)) {
        aPrompts.ShowMessage(StationText(kNoSupervisorText).replace(QStringLiteral("%s"), supervisor));
        LogError(supervisor + QStringLiteral(" not found"));
    }
    if (aConf.Corvane().fIpAddress.isEmpty()) {
        const std::optional<QString> address = aPrompts.AskServerAddress();
        if (!address)
            return false;
        aConf.SaveOrKeep(QStringLiteral("IP"), *address);
    }
    // Checked again because the address can still be empty after the prompt; the station then
    // starts with a message and a logged error instead of stopping.
    if (aConf.Corvane().fIpAddress.isEmpty()) {
        aPrompts.ShowMessage(StationText(kNoServerText));
        LogError(QStringLiteral("Cannot connect to empty server"));
    }
    return true;
}
