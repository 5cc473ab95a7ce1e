#include "station/adapters/uProtocolConfiguration.h"

#include "config/uConfiguration.h"

TStompSenderSettings SenderSettingsFromConfiguration(const TConfiguration &aConfiguration)
{
    TStompSenderSettings settings;
    settings.Login = aConfiguration.fBrokerLogin;
    settings.Passcode = aConfiguration.fBrokerPasscode;
    return settings;
}

TBedListFilter BedListFilterFromConfiguration(const TConfiguration &aConfiguration)
{
    return {aConfiguration.fCVMobileActive, aConfiguration.fFilterDepartment};
}
