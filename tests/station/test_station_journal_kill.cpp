// The real station program killed (SIGKILL) again and again during an alarm
// storm: each time the journal opens, passes SQLite's integrity check, its
// chain verifies, and every storm alarm sent two seconds before the kill
// (so painted at least a second before it) has its painted row.
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"

#include "broker/BrokerAddress.h"
#include "journal/JournalQueries.h"
#include "journal/JournalStore.h"
#include "wardsim/WardScenario.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <csignal>
#include <set>

using namespace station_harness;
using station_test::WaitFor;

namespace {

// Storm rate handed to the simulator and used again below to turn a storm sequence number into its
// send time; the two uses must agree, or lastDue no longer matches what was sent.
constexpr int kStormPerSecond = 40;
// Number of start and kill rounds; every round opens the journal file the previous kill left
// behind, so damage would carry forward.
constexpr int kKills = 20;

// What one read of the journal found: the integrity check's first row, the chain break if
// verification reports one, the painted storm sequences and one parsed stamp for rebuilding the
// storm's clock.
struct TJournalState {
    QString Integrity;
    std::optional<TChainBreak> Break;
    std::set<quint64> Painted; // storm sequences
    std::optional<StormStamp> AnyStamp;
};

// Fills a TJournalState through the reader; if the reader cannot open the file, error gets the
// reason and the state stays empty, so the polling wait keeps trying and the asserts after a kill
// fail.
TJournalState ReadJournal(const QString &aPath, qint64 aSinceMs)
{
    TJournalState state;
    QString error;
    WithJournalReader(
        aPath,
        [&](QSqlDatabase &aDb) {
            QSqlQuery q(aDb);
            // SQLite answers the integrity check with a single row "ok" for a whole file; only the
            // first row is kept, which is enough to compare against "ok".
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                state.Integrity = q.value(0).toString();
            state.Break = VerifyJournal(aDb).Break;
            // Rows stamped before aSinceMs belong to earlier rounds, so each round is judged only
            // on what its own station painted.
            q.prepare(QStringLiteral("SELECT guid FROM events WHERE kind = 'alarm_painted' AND station_ms >= ?"));
            q.addBindValue(aSinceMs);
            q.exec();
            while (q.next())
                if (const auto stamp = parseStormStamp(q.value(0).toString())) {
                    state.Painted.insert(stamp->sequence);
                    state.AnyStamp = stamp;
                }
        },
        error);
    return state;
}

} // namespace

TEST(StationJournalKill, EveryKillLeavesAWholeJournalWithWhatWasPainted)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = QStringLiteral("7001");
    options.Beds = 12;
    const TStationFolder folder(options);
    ASSERT_TRUE(QFile::copy(QStringLiteral(HALVORA_BIN_DIR "/halvora"), folder.Executable()));
    TWardsim sim(
        folder.WardsimDestinations() +
        QStringList{"--keepalive-ms", "1000", "--storm", QString::number(kStormPerSecond), "--storm-seconds", "900"});
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    const QString journal = folder.Path() + QStringLiteral("journal/halvora-journal.sqlite");

    for (int kill = 1; kill <= kKills; ++kill) {
        SCOPED_TRACE(kill);
        // Lower bound for this round's painted rows, taken before the start so that no row of this
        // run is excluded.
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        QProcess station;
        station.setWorkingDirectory(folder.Path());
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(folder.Executable(), {});
        ASSERT_TRUE(station.waitForStarted(10000));
        // Alarms painted for a while, then a kill at a random moment.
        ASSERT_TRUE(WaitFor([&] { return ReadJournal(journal, started).Painted.size() >= 40; }, 60000))
            << sim.Log().right(2000).toStdString();
        // A condition that never holds makes WaitFor a pause of 1000 to 2999 ms, since
        // bounded(2000) yields 0 to 1999, so each kill falls at a different point of the writing.
        WaitFor([] { return false; }, 1000 + int(QRandomGenerator::global()->bounded(2000)));
        // Taken just before the signal; the two-second margin for lastDue is counted back from
        // here.
        const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
        ::kill(pid_t(station.processId()), SIGKILL);
        // The station has to be gone before the file is read, or its rows could still be changing
        // under the check.
        ASSERT_TRUE(station.waitForFinished(10000));

        const TJournalState state = ReadJournal(journal, started);
        ASSERT_EQ(state.Integrity, "ok");
        ASSERT_FALSE(state.Break.has_value()) << state.Break->Reason.toStdString();
        ASSERT_TRUE(state.AnyStamp.has_value());
        // The storm's clock: sequence n was sent at start + n / rate.
        const qint64 stormStart = state.AnyStamp->sentMs - qint64(state.AnyStamp->sequence) * 1000 / kStormPerSecond;
        // Continuing the example: if killedAt - 2000 lies 30000 ms after stormStart, lastDue =
        // 30000 * 40 / 1000 = 1200, so sequences up to 1200 must all be painted.
        const quint64 lastDue = quint64((killedAt - 2000 - stormStart) * kStormPerSecond / 1000);
        // The station joins the storm partway through, so the check starts at this round's first
        // painted sequence rather than at zero; Painted is not empty because AnyStamp is only set
        // after an insert.
        const quint64 first = *state.Painted.begin();
        std::vector<quint64> missing;
        // Each sequence from first to lastDue absent from Painted counts as missing, which catches
        // gaps in the middle as well as a cut-off tail.
        for (quint64 seq = first; seq <= lastDue; ++seq)
            if (!state.Painted.count(seq))
                missing.push_back(seq);
        EXPECT_TRUE(missing.empty()) << missing.size() << " storm alarms sent before " << killedAt - 2000
                                     << " not in the journal, the first " << (missing.empty() ? 0 : missing[0]);
    }
}
