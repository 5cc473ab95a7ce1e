#include "station/adapters/uProtocolConfiguration.h"

#include "config/uConfiguration.h"

TStompSenderSettings SenderSettingsFromConfiguration()
{
    const TConfiguration &configuration = GetConfiguration();
    TStompSenderSettings settings;
    settings.Login = configuration.fBrokerLogin;
    settings.Passcode = configuration.fBrokerPasscode;
    settings.Trace = [](const QString &aSuffix, const QString &aMsg) { GetConfiguration().LogSw(aSuffix, aMsg); };
    return settings;
}

TBedListFilter BedListFilterFromConfiguration()
{
    const TConfiguration &configuration = GetConfiguration();
    return {configuration.fCVMobileActive, configuration.fFilterDepartment};
}
