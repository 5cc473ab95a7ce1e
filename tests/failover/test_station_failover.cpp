// The station on a network of two real brokers: moving when one dies,
// catching up on what it missed, going back only as the rules say.
#include "broker/BrokerAddress.h"
#include "station/StationHarness.h"
#include "station/StationProbes.h"
#include "station/StationTestSupport.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/tile/NotSentBar.h"
#include "bedview/tile/frmBed.h"
#include "config/uConfiguration.h"
#include "journal/JournalSink.h"
#include "protocol/uStompSender.h"
#include "station/StationTile.h"
#include "station/views/WardGrid.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <QElapsedTimer>
#include <QTest>

#include <atomic>

#include <gtest/gtest.h>

using namespace station_harness;
using station_test::Scenario;
using station_test::WaitFor;

namespace {

const QString kPin = QStringLiteral("7001");

// The brokers are scripts/broker's to start and stop, each by the pid it keeps.
bool Broker(const QString &aVerb, int aPort, const QStringList &aSettings = {})
{
    return station_test::RunBrokerScript(aVerb, aPort, aSettings);
}

// Two brokers of the test's own, B joined to A: HALVORA_FAILOVER_PORT and the
// port after it (default: the test broker's port + 2000 + aOffset, so that
// tests run side by side each have their own pair).
template <int aOffset>
class BrokerPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Broker(QStringLiteral("start"), A, Pair())) << "the pair of brokers did not start";
    }
    void TearDown() override { Broker(QStringLiteral("stop"), A, Pair()); }

    QStringList Pair() const { return {QStringLiteral("HALVORA_BROKER_SECOND_PORT=%1").arg(B)}; }
    bool Kill(int aPort) { return Broker(QStringLiteral("kill"), aPort); }
    // A again, as the pair's first broker: B's connector finds it by itself.
    bool RestartA() { return Broker(QStringLiteral("start"), A, {QStringLiteral("HALVORA_BROKER_NETWORK=1")}); }
    QString Address(int aPort) const { return QStringLiteral("127.0.0.1:%1").arg(aPort); }
    // A station that prefers A and knows B.
    TStationOptions StationOnThePair(int aBeds = 4) const
    {
        TStationOptions options;
        options.Host = Address(A) + u',' + Address(B);
        options.BrokerPort = A;
        options.Pin = kPin;
        options.Beds = aBeds;
        return options;
    }

    const int A = qEnvironmentVariableIntValue("HALVORA_FAILOVER_PORT") > 0
                      ? qEnvironmentVariableIntValue("HALVORA_FAILOVER_PORT")
                      : halvora::test::brokerPort() + 2000 + aOffset;
    const int B = A + 1;
};

// A scenario's alarms for the station's PIN: aCount of them from aFirstS
// seconds on, aEveryS apart, round aBeds beds; ids aStem + their number.
struct TAlarmSteps {
    TAlarmSteps(const QString &aStem, int aCount, double aFirstS, double aEveryS, int aBeds)
    {
        for (int i = 0; i < aCount; ++i) {
            Ids << aStem + QString::number(i);
            Steps += QStringLiteral("%1 alarm bed=BED0%2 kind=spo2_low id=%3 pins=%4\n")
                         .arg(aFirstS + aEveryS * i, 0, 'f', 2)
                         .arg(1 + i % aBeds)
                         .arg(Ids.last(), kPin);
        }
    }
    QString Steps;
    QStringList Ids;
};

// Rows per alarm id over the station's tiles, and the ids taken in charge.
struct TShown {
    QMap<QString, int> Rows;
    QStringList Taken;
};

TShown Shown(TMainForm &aForm)
{
    TShown shown;
    for (IStationTile *tile : aForm.Tiles())
        for (int row = 0; row < tile->AlarmCount(); ++row)
            if (const TStompNotificationAlarmMessage *record = tile->AlarmRecord(row)) {
                ++shown.Rows[record->AlarmId()];
                if (record->TakeCharge())
                    shown.Taken << record->AlarmId();
            }
    return shown;
}

using MovingPair = BrokerPair<0>;
using ReturningPair = BrokerPair<2>;
using FrozenPair = BrokerPair<4>;

} // namespace

// The ward's server stays on B throughout; the station prefers A and runs the
// shipped settings (no periodic alarm list, so only the resync can bring back
// what the gap lost). Alarms keep coming every 150 ms while A dies under the
// station, one of them taken in charge elsewhere just after the kill. The
// server misses the resync's first two questions for the alarm list, as one
// that is moving too would: after the move every alarm is on its tile once and
// the taken one shows taken. B dying too shows the loss.
TEST_F(MovingPair, TheStationMovesToTheLivingBrokerAndCatchesUpOnceResubscribed)
{
    const TStationOptions options = StationOnThePair(4);
    TStationFolder folder(options);
    const TAlarmSteps alarms(QStringLiteral("FO"), 24, 9.0, 0.15, 4);
    const Scenario scenario(alarms.Steps + QStringLiteral("10.4 incharge id=FO3\n"));
    const QStringList &ids = alarms.Ids;
    TWardsim sim(folder.WardsimDestinations() + scenario.Arguments() +
                     QStringList{"--scenario-after-stations", "1", "--keepalive-ms", "1000"},
                 B);
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    TMainFormServices services;
    services.BrokerReturnMs = 3'600'000; // no way back during this test
    auto unheard = std::make_shared<std::atomic<int>>(0);
    services.Send = [this, unheard](const TOutgoingRequest &aRequest, QString &aError) -> StompFramePtr {
        if (aRequest.Headers && aRequest.Headers->Value("al") == u"3" && unheard->fetch_sub(1) > 0)
            return nullptr;
        TStompSenderSettings settings;
        settings.Login = settings.Passcode = QStringLiteral("guest");
        StompFramePtr reply;
        for (const int port : {A, B}) {
            settings.Port = port;
            aError.clear();
            reply = TStompSender::SendMessage(settings,
                                              QStringLiteral("127.0.0.1"),
                                              aRequest.Topic,
                                              aRequest.ReplyTopic,
                                              aRequest.Body,
                                              aRequest.Headers,
                                              aError,
                                              aRequest.TimeoutMs);
            if (aError.isEmpty())
                break;
        }
        return reply;
    };
    TStation station(folder, prompts, services);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Registered() && form.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();
    EXPECT_EQ(form.BrokerInUse(), Address(A));
    EXPECT_TRUE(form.BrokerHint().isEmpty()) << "nothing said while on the preferred broker";

    // The first alarm went from the server on B to the station on A.
    ASSERT_TRUE(WaitFor([&] { return Shown(form).Rows.contains(QStringLiteral("FO0")); }, 20000))
        << sim.Log().toStdString();
    const int resyncs = form.Resyncs();
    *unheard = 2;
    ASSERT_TRUE(Kill(A));
    ASSERT_TRUE(WaitFor([&] { return form.BrokerInUse() == Address(B) && form.Resyncs() > resyncs; }, 10000));
    EXPECT_TRUE(form.BrokerHint().contains(Address(B))) << form.BrokerHint().toStdString();

    const auto everyAlarmOnce = [&] {
        const TShown shown = Shown(form);
        return std::all_of(ids.begin(), ids.end(), [&](const QString &aId) { return shown.Rows.value(aId) == 1; });
    };
    ASSERT_TRUE(WaitFor(everyAlarmOnce, 20000)) << sim.Log().toStdString();
    EXPECT_TRUE(WaitFor([&] { return Shown(form).Taken.contains(QStringLiteral("FO3")); }, 10000));
    // Nothing arrives twice afterwards either (the lists asked again repeat them).
    QTest::qWait(3000);
    EXPECT_TRUE(everyAlarmOnce());
    EXPECT_EQ(Shown(form).Rows.size(), ids.size());
    EXPECT_EQ(form.Resyncs(), resyncs + 1) << "one resync for the listeners that came back together";
    EXPECT_FALSE(form.ConnectionLost());

    ASSERT_TRUE(Kill(B));
    EXPECT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 20000)) << "no broker left: the loss shows";
}

// After a move the station goes back to the preferred broker once it is up
// again, the interval has passed and nothing is going on; not before. The
// ward's server takes the same list and moves to B with the station: its
// keep-alive goes on reaching the station throughout.
TEST_F(ReturningPair, TheStationGoesBackToThePreferredBrokerOnlyAfterTheInterval)
{
    const TStationOptions options = StationOnThePair();
    TStationFolder folder(options);
    TWardsim sim(
        folder.WardsimDestinations() + QStringList{"--quiet", "--keepalive-ms", "1000", "--host", options.Host}, A);
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    TMainFormServices services;
    services.BrokerReturnMs = 20'000;
    TStation station(folder, prompts, services);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Registered() && form.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();

    QElapsedTimer sinceMove;
    ASSERT_TRUE(Kill(A));
    ASSERT_TRUE(WaitFor([&] { return form.BrokerInUse() == Address(B); }, 10000));
    sinceMove.start();
    EXPECT_TRUE(WaitFor([&] { return sim.Log().contains("listening again on"); }, 10000)) << sim.Log().toStdString();
    ASSERT_TRUE(RestartA());
    // A is back, but the interval has not passed: the station stays on B.
    while (sinceMove.elapsed() < 15'000) {
        ASSERT_EQ(form.BrokerInUse(), Address(B)) << sinceMove.elapsed() << " ms after the move";
        QTest::qWait(250);
    }
    ASSERT_TRUE(WaitFor([&] { return form.BrokerInUse() == Address(A); }, 20000));
    EXPECT_GE(sinceMove.elapsed(), 20'000);
    EXPECT_TRUE(form.BrokerHint().isEmpty());
    // The listeners follow and resubscribe there; the keep-alive from the server on B still arrives.
    QTest::qWait(3000);
    EXPECT_FALSE(form.ConnectionLost()) << sim.Log().toStdString();
}

// The station left A when it died; A comes back and at once freezes (SIGSTOP:
// its host takes connections and never answers). The way back asks A first
// from a session of its own and stays: every alarm the server publishes on B
// meanwhile arrives once, no listener leaves B, the loss never shows.
TEST_F(FrozenPair, AReturnToAFrozenPreferredBrokerLosesNoAlarmAndMovesNoListener)
{
    const TStationOptions options = StationOnThePair(8);
    TStationFolder folder(options);
    // Two a second for half a minute, fewer on each bed than a tile keeps.
    const TAlarmSteps alarms(QStringLiteral("FZ"), 60, 5.0, 0.5, 8);
    const Scenario scenario(alarms.Steps);
    const QStringList &ids = alarms.Ids;
    TWardsim sim(folder.WardsimDestinations() + scenario.Arguments() +
                     QStringList{"--scenario-after-stations", "1", "--keepalive-ms", "1000"},
                 B);
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    TMainFormServices services;
    services.BrokerReturnMs = 15'000;
    TStation station(folder, prompts, services);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Registered() && form.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();
    ASSERT_TRUE(Kill(A));
    ASSERT_TRUE(WaitFor([&] { return form.BrokerInUse() == Address(B); }, 10000));
    ASSERT_TRUE(RestartA());
    ASSERT_TRUE(Broker(QStringLiteral("pause"), A));
    ASSERT_TRUE(WaitFor([&] { return form.Resyncs() > 0; }, 10000));
    QTest::qWait(1000); // the resync's answers
    const int resubscriptions = form.ListenerResubscriptions();

    const auto everyAlarmOnce = [&] {
        const TShown shown = Shown(form);
        return std::all_of(ids.begin(), ids.end(), [&](const QString &aId) { return shown.Rows.value(aId) == 1; });
    };
    const auto notOnce = [&] {
        const TShown shown = Shown(form);
        QStringList wrong;
        for (const QString &id : ids)
            if (shown.Rows.value(id) != 1)
                wrong << id + u'=' + QString::number(shown.Rows.value(id));
        return wrong.join(u' ').toStdString();
    };
    EXPECT_TRUE(WaitFor([&] { return form.Link().ReturnsDeclined() > 0; }, 40000)) << "the way back never tried A";
    EXPECT_TRUE(WaitFor(everyAlarmOnce, 60000)) << notOnce();
    EXPECT_EQ(form.BrokerInUse(), Address(B));
    EXPECT_EQ(form.ListenerResubscriptions(), resubscriptions) << "a listener left the working broker";
    EXPECT_FALSE(form.ConnectionLost());
    Broker(QStringLiteral("resume"), A);
}

// A list whose first broker is a name that does not resolve and whose second
// has nothing listening: the station starts on the third.
TEST(StationBrokerList, ADeadOrUnknownFirstAddressStartsOnTheNextOne)
{
    const int live = halvora::test::brokerPort();
    TStationOptions options;
    options.Host = QStringLiteral(" no-such-broker.invalid , 127.0.0.1:%1,,127.0.0.1:%2").arg(live + 2900).arg(live);
    // [STOMP] PORT, the port of an element without one, leads nowhere: the
    // live broker is reached only through the port its element names.
    options.BrokerPort = live + 2901;
    options.Pin = kPin;
    TStationFolder folder(options);
    TWardsim sim(folder.WardsimDestinations() + QStringList{"--quiet", "--keepalive-ms", "1000"}, live);
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Registered() && form.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();
    // Requests no longer move the listeners' choice: the listeners find the
    // dead addresses themselves, each in a fraction of a second.
    EXPECT_TRUE(WaitFor([&] { return form.BrokerInUse() == QStringLiteral("127.0.0.1:%1").arg(live); }, 10000))
        << form.BrokerInUse().toStdString();
    QTest::qWait(2000);
    EXPECT_FALSE(form.ConnectionLost());
}

namespace {

class RecordingJournal final : public IJournalSink {
public:
    void Record(TJournalEvent aEvent) override { Rows.push_back(std::move(aEvent)); }
    int Count(TJournalKind aKind) const
    {
        return int(std::count_if(Rows.begin(), Rows.end(), [&](const TJournalEvent &e) { return e.Kind == aKind; }));
    }
    std::vector<TJournalEvent> Rows;
};

QStringList NotSentTexts(const TBedFrame &aFrame)
{
    QStringList texts;
    for (QLabel *label : aFrame.NotSentBar()->findChildren<QLabel *>(QStringLiteral("NotSentText")))
        if (label->isVisible())
            texts << label->text();
    return texts;
}

} // namespace

// A Code Blue raised while the station's only broker is frozen: nothing says
// it reached the server, so the tile says it was not sent, with a button to
// send it again; sent again once the broker is back, it reaches the server.
// Both outcomes are rows of the journal.
TEST(NurseRequest, ACodeBlueOnAFrozenBrokerIsShownNotSentAndGoesOutWhenSentAgain)
{
    station_test::PrivateBroker broker(qEnvironmentVariableIntValue("HALVORA_NURSE_BROKER_PORT") > 0
                                           ? qEnvironmentVariableIntValue("HALVORA_NURSE_BROKER_PORT")
                                           : halvora::test::brokerPort() + 2008);
    ASSERT_TRUE(broker.Start());
    TStationOptions options;
    options.BrokerPort = broker.Port();
    options.Pin = kPin;
    TStationFolder folder(options);
    TWardsim sim(folder.WardsimDestinations() + QStringList{"--quiet", "--keepalive-ms", "1000"}, broker.Port());
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    RecordingJournal journal;
    TMainFormServices services;
    services.Journal = &journal;
    TStation station(folder, prompts, services);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Registered() && form.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();
    auto *tile = qobject_cast<TBedFrame *>(form.Grid().Tile(0));
    ASSERT_NE(tile, nullptr);

    ASSERT_TRUE(broker.Pause());
    tile->mnuCodeBlueClick();
    EXPECT_TRUE(
        WaitFor([&] { return NotSentTexts(*tile).join(u' ').contains(QStringLiteral("Not sent: Code Blue")); }, 15000))
        << NotSentTexts(*tile).join(u'\n').toStdString();
    EXPECT_EQ(journal.Count(TJournalKind::RequestNotSent), 1);
    // The screen as the nurse sees it then, when pictures are asked for.
    if (const QString shots = qEnvironmentVariable("HALVORA_SHOTS_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/code-blue-not-sent.png"));
    }
    ASSERT_TRUE(broker.Resume());
    ASSERT_TRUE(WaitFor([&] { return form.Registered() && !form.ConnectionLost(); }, 30000));

    auto *sendAgain = tile->NotSentBar()->findChild<QPushButton *>(QStringLiteral("SendAgain"));
    ASSERT_NE(sendAgain, nullptr);
    ASSERT_TRUE(WaitFor([&] { return sendAgain->isEnabled() && sendAgain->isVisible(); }, 5000));
    QTest::mouseClick(sendAgain, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return sim.Log().contains(QStringLiteral("code blue")); }, 15000))
        << sim.Log().toStdString();
    // The tile's own notice, not what is visible: the grid may still be
    // hidden a moment after the broker's return.
    EXPECT_TRUE(WaitFor(
        [&] { return tile->NotSent().Notices().empty() && journal.Count(TJournalKind::RequestSent) >= 1; }, 10000))
        << NotSentTexts(*tile).join(u'\n').toStdString();
}

// Alarms left unanswered while the station's broker froze keep their clocks:
// listed again by the server once the link is back, one that escalated during
// the loss stays escalated (not fired again), and one still waiting escalates
// at the moment counted from its first reception, not from the listing.
TEST(NurseRequest, AlarmsListedAgainAfterALossKeepTheirEscalationClocks)
{
    station_test::PrivateBroker broker(qEnvironmentVariableIntValue("HALVORA_ESCALATION_BROKER_PORT") > 0
                                           ? qEnvironmentVariableIntValue("HALVORA_ESCALATION_BROKER_PORT")
                                           : halvora::test::brokerPort() + 2010);
    ASSERT_TRUE(broker.Start());
    constexpr int kHighS = 8;    // due during the loss
    constexpr int kMediumS = 25; // due after it
    TStationOptions options;
    options.BrokerPort = broker.Port();
    options.Pin = kPin;
    options.EscalationLines = {QStringLiteral("HIGH=%1").arg(kHighS),
                               QStringLiteral("MEDIUM=%1").arg(kMediumS),
                               "BETWEEN_LEVELS=5",
                               "LEVEL_STATION=1",
                               "LEVEL_WARD=0",
                               "LEVEL_REPEAT=0"};
    TStationFolder folder(options);
    Scenario steps(QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=ESCLOSS1 pins=%1\n"
                                  "1 alarm bed=BED02 kind=hr_high id=ESCLOSS2 pins=%1\n")
                       .arg(kPin));
    TWardsim sim(folder.WardsimDestinations() + steps.Arguments() +
                     QStringList{"--scenario-after-stations", "1", "--keepalive-ms", "1000"},
                 broker.Port());
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    RecordingPrompts prompts;
    RecordingJournal journal;
    TMainFormServices services;
    services.Journal = &journal;
    TStation station(folder, prompts, services);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Registered() && form.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return station_probes::FirstRow(form, "BED02") != nullptr; }, 20000))
        << sim.Log().toStdString();
    QElapsedTimer sinceAlarms;
    sinceAlarms.start();
    TBedFrame *high = station_probes::TileOf(form, "BED01");
    TBedFrame *medium = station_probes::TileOf(form, "BED02");
    ASSERT_TRUE(high && medium);

    ASSERT_TRUE(broker.Pause());
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 20000));
    QTest::qWait(std::max(0, (kHighS + 3) * 1000 - int(sinceAlarms.elapsed())));
    EXPECT_TRUE(high->FlashLit() || WaitFor([&] { return high->FlashLit(); }, 1000)) << "escalated during the loss";
    const auto listsAsked = [&] { return sim.Log().count(QStringLiteral("RX alarm list")); };
    const qsizetype listedBefore = listsAsked();
    ASSERT_TRUE(broker.Resume());
    ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost() && listsAsked() > listedBefore; }, 30000))
        << sim.Log().toStdString();
    QTest::qWait(1000); // the list's answer applied

    EXPECT_TRUE(high->HTMLHeader()->HTMLText().contains(QStringLiteral("▲ level 1")))
        << high->HTMLHeader()->HTMLText().toStdString();
    const qint64 leftS = kMediumS - sinceAlarms.elapsed() / 1000;
    ASSERT_GT(leftS, 1) << "the reconnection took too long for the case";
    const QString header = medium->HTMLHeader()->HTMLText();
    const QRegularExpressionMatch countdown = QRegularExpression(QStringLiteral("▲ in (\\d+) s")).match(header);
    ASSERT_TRUE(countdown.hasMatch()) << header.toStdString();
    EXPECT_LE(countdown.captured(1).toInt(), leftS + 1) << "the countdown started again at the listing";
    EXPECT_TRUE(WaitFor([&] { return medium->FlashLit(); }, int(leftS * 1000 + 3000)))
        << "level 1 at " << kMediumS << " s from the first reception; now " << sinceAlarms.elapsed() << " ms";
    EXPECT_EQ(journal.Count(TJournalKind::AlarmEscalated), 2) << "each alarm escalated once";
}
