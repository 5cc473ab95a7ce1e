/*
 * Copies the broker credentials into sender settings and the mobile and department flags into a
 * bed-list filter.
 */
#include "station/adapters/uProtocolConfiguration.h"

#include "config/uConfiguration.h"

TStompSenderSettings SenderSettingsFromConfiguration(const TConfiguration &aConfiguration)
{
    TStompSenderSettings settings;
    settings.Login = aConfiguration.Stomp().fBrokerLogin;
    settings.Passcode = aConfiguration.Stomp().fBrokerPasscode;
    return settings;
}

TBedListFilter BedListFilterFromConfiguration(const TConfiguration &aConfiguration)
{
    // Brace order must match TBedListFilter's member order.
    return {aConfiguration.Setting().fCVMobileActive, aConfiguration.Setting().fFilterDepartment};
}
