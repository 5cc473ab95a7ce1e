/*
 * Builds one station with its own folder, scenario file, simulator process and recording prompts.
 * Show waits for the simulator to listen, makes the station with the optional journal, and shows
 * the window; Start also waits up to 30 s for registration and listeners. Stop ends the station
 * before closing the journal it records into.
 */
#include "station/StationWithWard.h"

#include "broker/BrokerAddress.h"
#include "station/StationTls.h"

namespace station_harness {

// The other options keep their defaults.
TStationOptions OnTestBroker(const QString &aPin)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = aPin;
    return options;
}

namespace {

QStringList WardsimArguments(const TStationFolder &aFolder, const station_test::Scenario &aSteps, bool aNoSteps,
                             const TWardOptions &aWard)
{
    // Steps add the scenario started after one station. With no steps, --quiet is added unless
    // LiveWard is set. Keep-alive, extra arguments and TLS follow in every case.
    QStringList arguments = aFolder.WardsimDestinations();
    if (!aNoSteps)
        arguments << aSteps.Arguments() << QStringLiteral("--scenario-after-stations") << QStringLiteral("1");
    else if (!aWard.LiveWard)
        arguments << QStringLiteral("--quiet");
    arguments << QStringLiteral("--keepalive-ms") << QString::number(aWard.KeepAliveMs) << aWard.SimArguments;
    if (aWard.Tls)
        arguments << WardsimTlsArguments();
    return arguments;
}

TWardOptions WithKeepAlive(int aKeepAliveMs)
{
    TWardOptions ward;
    ward.KeepAliveMs = aKeepAliveMs;
    return ward;
}

} // namespace

// Folder, Steps and Sim are declared in this order, so they are ready when Sim's arguments are
// built. An empty aSteps means a quiet ward, and the simulator uses the station's broker port.
TStationWithWard::TStationWithWard(const TStationOptions &aOptions, const QString &aSteps, const TWardOptions &aWard)
    : Folder(aOptions), Steps(aSteps),
      Sim(WardsimArguments(Folder, Steps, aSteps.isEmpty(), aWard), aOptions.BrokerPort), FJournalOn(aWard.Journal),
      FJournalFlushMs(aWard.JournalFlushMs)
{
}

TStationWithWard::TStationWithWard(const TStationOptions &aOptions, const QString &aSteps, int aKeepAliveMs)
    : TStationWithWard(aOptions, aSteps, WithKeepAlive(aKeepAliveMs))
{
}

TStationWithWard::~TStationWithWard()
{
    Stop();
}

bool TStationWithWard::Show(TMainFormServices aServices, const std::function<void(TConfiguration &)> &aAdjust)
{
    // The station is made only after the simulator prints that it listens, within 15 s by default.
    if (!Sim.WaitListening())
        return false;
    if (FJournalOn) {
        // Journal() opens it here at first use, before the station exists.
        aServices.Journal = &Journal();
        aServices.JournalPath = JournalPath();
    }
    Station = std::make_unique<TStation>(Folder, Prompts, std::move(aServices), aAdjust);
    if (FJournalOn)
        ShowJournalNotices(Journal(), Form());
    Form().show();
    return true;
}

bool TStationWithWard::Start(TMainFormServices aServices, const std::function<void(TConfiguration &)> &aAdjust)
{
    return Show(std::move(aServices), aAdjust) &&
           station_test::WaitFor([this] { return Form().Registered() && Form().ListenersRunning(); }, 30000);
}

QString TStationWithWard::JournalPath() const
{
    // Lies in the fixture's own temporary folder, which is removed with it.
    return FJournalDir.filePath(QStringLiteral("journal/halvora-journal.sqlite"));
}

TJournal &TStationWithWard::Journal()
{
    if (!FJournal) {
        TJournalOptions options{JournalPath()};
        options.FlushIntervalMs = FJournalFlushMs;
        FJournal = std::make_unique<TJournal>(options);
    }
    return *FJournal;
}

void TStationWithWard::Stop()
{
    // Station first, since it records into the journal; resetting empty pointers again in the
    // destructor does nothing.
    Station.reset();
    FJournal.reset();
}

} // namespace station_harness
