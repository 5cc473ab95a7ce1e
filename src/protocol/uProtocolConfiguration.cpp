/*
 * Fills sender and bed-list settings from the global configuration, and gives TStompSender and
 * TStompHeadersFactory overloads that read it anew on each call, so a changed configuration
 * applies to the next request.
 */
#include "protocol/uProtocolConfiguration.h"

#include "config/uConfiguration.h"

TStompSenderSettings SenderSettingsFromConfiguration()
{
    const TConfiguration &configuration = GetConfiguration();
    TStompSenderSettings settings;
    settings.Login = configuration.fBrokerLogin;
    settings.Passcode = configuration.fBrokerPasscode;
    // The lambda captures nothing and calls GetConfiguration() at each trace rather than keeping
    // the reference above.
    settings.Trace = [](const QString &aSuffix, const QString &aMsg) {
        GetConfiguration().LogSw(aSuffix, aMsg);
    };
    return settings;
}

TBedListFilter BedListFilterFromConfiguration()
{
    const TConfiguration &configuration = GetConfiguration();
    // Brace initialisation fills TBedListFilter's members in declaration order.
    return {configuration.fCVMobileActive, configuration.fFilterDepartment};
}

StompFramePtr TStompSender::SendMessage(const QString &aIpAddress, const QString &aTopicSender,
                                        const QString &aTopicReceiver, const QString &aText,
                                        const StompHeadersPtr &aHeaders, QString &aMessageError,
                                        int aTimeout)
{
    // The settings are built again for every send.
    return SendMessage(SenderSettingsFromConfiguration(), aIpAddress, aTopicSender, aTopicReceiver,
                       aText, aHeaders, aMessageError, aTimeout);
}

StompHeadersPtr TStompHeadersFactory::NewBedListRequest(const QString &aDepartment,
                                                        bool aBedListFromConfiguration)
{
    return NewBedListRequest(aDepartment, aBedListFromConfiguration,
                             BedListFilterFromConfiguration());
}
