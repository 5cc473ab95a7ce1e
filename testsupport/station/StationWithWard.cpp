#include "station/StationWithWard.h"

#include "broker/BrokerAddress.h"

namespace station_harness {

TStationOptions OnTestBroker(const QString &aPin)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = aPin;
    return options;
}

namespace {

QStringList WardsimArguments(const TStationFolder &aFolder, const station_test::Scenario &aSteps, bool aQuiet,
                             int aKeepAliveMs)
{
    const QStringList ward = aQuiet ? QStringList{QStringLiteral("--quiet")}
                                    : aSteps.Arguments() + QStringList{QStringLiteral("--scenario-after-stations"),
                                                                       QStringLiteral("1")};
    return aFolder.WardsimDestinations() + ward
           + QStringList{QStringLiteral("--keepalive-ms"), QString::number(aKeepAliveMs)};
}

} // namespace

TStationWithWard::TStationWithWard(const TStationOptions &aOptions, const QString &aSteps, int aKeepAliveMs)
    : Folder(aOptions), Steps(aSteps), Sim(WardsimArguments(Folder, Steps, aSteps.isEmpty(), aKeepAliveMs))
{
}

bool TStationWithWard::Start(TMainFormServices aServices, const std::function<void(TConfiguration &)> &aAdjust)
{
    if (!Sim.WaitListening())
        return false;
    Station = std::make_unique<TStation>(Folder, Prompts, std::move(aServices), aAdjust);
    Form().show();
    return station_test::WaitFor([this] { return Form().Registered() && Form().ListenersRunning(); }, 30000);
}

} // namespace station_harness
