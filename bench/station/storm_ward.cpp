/*
 * Starts the ward simulator with a steady storm at the given rate, then builds a station whose
 * tiles are each wrapped in a probe tile. Each alarm handed to a tile stamps FHandedMs with the
 * moment its storm sequence first arrived. The constructor returns only after registration,
 * running listeners and a first handed alarm, or gives up with Ready() false. Window() later sets
 * those handing times against the send times the simulator wrote into its log, which SentMs()
 * reads again on each call.
 */
#include "storm_ward.h"

#include <QTest>

#include <algorithm>
#include <vector>

using namespace station_harness;
using station_test::WaitFor;

namespace {

// The storm runs for an hour, longer than any window read, with a one-second keepalive.
QStringList WardArguments(const TStationFolder &aFolder, int aAlarmsPerSecond)
{
    return aFolder.WardsimDestinations() +
           QStringList{
               "--keepalive-ms", "1000", "--storm", QString::number(aAlarmsPerSecond), "--storm-seconds", "3600"};
}

// The largest step between consecutive moments, from aFrom to aTo included.
double LargestGapMs(std::vector<qint64> aMoments, qint64 aFrom, qint64 aTo)
{
    // Sorting first lets the window's edges count. For example, moments {30, 10} from 0 to 50 give
    // steps 10 and 20 and a tail of 20, so 20. No moments at all give aTo - aFrom.
    std::sort(aMoments.begin(), aMoments.end());
    qint64 previous = aFrom;
    qint64 largest = 0;
    for (qint64 moment : aMoments) {
        largest = std::max(largest, moment - previous);
        previous = moment;
    }
    return double(std::max(largest, aTo - previous));
}

} // namespace

TStormWard::TStormWard(const TStormWardOptions &aOptions, TMainFormServices aServices)
    : FFolder(aOptions.Folder), FSim(WardArguments(FFolder, aOptions.AlarmsPerSecond), aOptions.WardPort),
      FOnHanded(
          [this](int, quint64 aSequence) { FHandedMs.try_emplace(aSequence, QDateTime::currentMSecsSinceEpoch()); })
{
    // Without a listening simulator no station is built and FReady stays false.
    if (!FSim.WaitListening())
        return;
    aServices.MakeTiles = [this](const TTileFactoryContext &aContext) {
        std::vector<TCreatedTile> created = BedTilesInGridOrder(aContext);
        for (size_t i = 0; i < created.size(); ++i)
            created[i].Tile = std::make_unique<TProbeTile>(std::move(created[i].Tile), int(i), FOnHanded, FOnTaken);
        return created;
    };
    FStation = std::make_unique<TStation>(FFolder, FPrompts, std::move(aServices));
    Form().show();
    FReady = WaitFor([this] { return Form().Registered() && Form().ListenersRunning(); }, 30000) &&
             WaitFor([this] { return !FHandedMs.empty(); }, 10000);
    QTest::qWait(2000);
}

bool TStormWard::ListenersOn(const QString &aAddress) const
{
    const QHash<QString, QString> &brokers = FStation->Form().Link().ListenerBrokers();
    return brokers.size() == FStation->Form().ListenerCount() &&
           std::all_of(brokers.cbegin(), brokers.cend(), [&](const QString &aBroker) { return aBroker == aAddress; });
}

std::map<quint64, qint64> TStormWard::SentMs()
{
    std::map<quint64, qint64> sent;
    for (const QString &line : LinesWith(FSim.Log(), QStringLiteral("|STORM-"))) {
        const QString guid = line.section(u'|', 2, 2);
        bool ok = false;
        const qint64 ms = guid.section(u'-', 2, 2).toLongLong(&ok);
        if (const auto sequence = StampSequence(guid); sequence && ok)
            sent.emplace(*sequence, ms);
    }
    return sent;
}

TWindowFigures TStormWard::Window(qint64 aFromMs, qint64 aToMs)
{
    TWindowFigures figures;
    std::vector<qint64> handed;
    for (const auto &[sequence, ms] : FHandedMs)
        if (ms >= aFromMs && ms <= aToMs)
            handed.push_back(ms);
    std::vector<qint64> sent;
    for (const auto &[sequence, ms] : SentMs())
        if (ms >= aFromMs && ms <= aToMs) {
            sent.push_back(ms);
            // A sequence handed at any time, even after aToMs, does not count as lost.
            figures.Lost += FHandedMs.contains(sequence) ? 0 : 1;
        }
    figures.Sent = int(sent.size());
    figures.GapMs = LargestGapMs(std::move(handed), aFromMs, aToMs);
    figures.SendGapMs = LargestGapMs(std::move(sent), aFromMs, aToMs);
    return figures;
}
