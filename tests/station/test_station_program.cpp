// The whole station against the ward simulator on the real broker:
// registration and its request rhythm, the server address asked for at the
// first start, alarm routing, a malformed frame between alarms, the lost
// connection and its return, a silent listener session, a wrong server
// version, registration retried after a failure, a failed send, and the
// broker restarted under a running station.
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "FakePeer.h"

#include "bedview/tile/TileState.h"
#include "broker/BrokerAddress.h"
#include "config/dialogs/DialogValues.h"
#include "config/uConfiguration.h"
#include "protocol/uKeepAlive.h"
#include "protocol/uStompSender.h"
#include "station/StatusWindow.h"
#include "station/WrongVersionForm.h"
#include "station/link/StationLink.h"
#include "station/views/PumpsPanel.h"
#include "wardsim/WardMessages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#include <csignal>

using namespace station_harness;
using station_test::WaitFor;

namespace {

// The simulator's own keep-alive period, which some cases were written for.
constexpr int kSimulatorKeepAliveMs = 3000;

// A quiet ward whose server expects aVersion of its stations.
TWardOptions ExpectingVersion(const char *aVersion)
{
    // The simulator is told which station version its server expects; no alarm script is given, so
    // only the version exchange and the regular requests happen.
    TWardOptions ward;
    ward.KeepAliveMs = kSimulatorKeepAliveMs;
    // ExpectingVersion("") passes an empty argument, which EmptyServerVersionIsIgnored relies on.
    ward.SimArguments = QStringList{"--expected-version", QString::fromLatin1(aVersion)};
    return ward;
}

// Station options aimed at the test broker, with no PIN or department set here; each test adds
// what it needs.
TStationOptions Options()
{
    // Host and BrokerPort come from the test environment, so the station and the simulator meet on
    // the same broker.
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    return options;
}

// Returns the alarm count of the first tile whose hint is the bed name, or -1 when no tile carries
// that bed yet; waiting for 0 therefore also waits for the bed list to have arrived.
int AlarmsOf(TMainForm &aForm, const QString &aBed)
{
    for (IStationTile *tile : aForm.Tiles())
        if (tile->Hint() == aBed)
            return tile->AlarmCount();
    return -1;
}

// Waits until the form reports registration, running listeners and at least four listeners; on
// timeout it prints the form's state to stderr and still returns false for the caller's assert.
bool Registered(TMainForm &aForm, int aMs = 30000)
{
    // At least four listeners are required; the broker restart test counts four resubscriptions
    // per restart to match.
    const bool registered =
        WaitFor([&] { return aForm.Registered() && aForm.ListenersRunning() && aForm.ListenerCount() >= 4; }, aMs);
    if (!registered)
        std::fprintf(stderr,
                     "not registered: registered %d listeners %d lost %d\n",
                     aForm.Registered(),
                     aForm.ListenerCount(),
                     aForm.ConnectionLost());
    return registered;
}

} // namespace

// Runs a first registration where the configured department is refused, then checks the stored
// settings, the station version frame and the spacing of the station's regular requests as seen by
// the simulator.
TEST(StationProgram, RegistersAndKeepsItsRequestRhythm)
{
    // The station version frame must carry this computer name, as checked at version[0] below.
    qputenv("COMPUTERNAME", "WARD-TEST-PC");
    TStationOptions options = Options();
    // A department not in the server's list makes the station ask for one; with the PIN cleared,
    // the server's PIN must be stored.
    options.Department = QStringLiteral("OLD"); // not in the server's list
    options.Pin.clear();
    // One scripted alarm for BED02 only, so routing can be checked on the other three beds staying
    // at zero.
    TStationWithWard ward(options, QStringLiteral("9 alarm bed=BED02 kind=occlusion id=SC1\n"));
    // The answer the recording prompts give when the station asks for a department.
    ward.Prompts.Department = QStringLiteral("CARDIO");
    ASSERT_TRUE(ward.Show()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    ASSERT_TRUE(Registered(form)) << ward.Log().toStdString() << ward.Prompts.Messages.join('|').toStdString()
                                  << " lost " << form.ConnectionLost();
    // The offered departments reach the prompt as one comma-joined string, not as three entries.
    EXPECT_EQ(ward.Prompts.OfferedDepartments, QStringList{"ICU,CARDIO,SURGERY"});
    EXPECT_TRUE(form.GridPanel()->isVisible());
    EXPECT_FALSE(form.ConnectionLost());

    ASSERT_TRUE(WaitFor([&] { return AlarmsOf(form, "BED02") == 1; }, 20000)) << ward.Log().toStdString();
    // Gives the simulator time to log two echoes; the count is asserted later against the log.
    WaitFor([&] { return LinesWith(ward.Log(), "RX echo").size() >= 2; }, 8000);
    for (const char *bed : {"BED01", "BED03", "BED04"})
        EXPECT_EQ(AlarmsOf(form, bed), 0) << bed;

    const QString ini = ward.Folder.IniText();
    EXPECT_TRUE(ini.contains("DEPARTMENT=CARDIO")) << ini.toStdString();
    // Any digits pass, since the PIN is whatever the server handed out.
    EXPECT_TRUE(QRegularExpression("PIN=\\d+").match(ini).hasMatch()) << "the server's PIN is stored";
    // The header is built from the PIN now held in the configuration, which comes from the server
    // in this run.
    EXPECT_EQ(form.HeaderTitle(), "Halvora - CARDIO - Pin " + GetConfiguration().Corvane().fPIN);

    const QString log = ward.Log();
    const QStringList step2 = LinesWith(log, "RX registration step 2");
    // Exactly one step-2 line: the refused department must not cause a second registration
    // attempt.
    ASSERT_EQ(step2.size(), 1) << log.toStdString();
    EXPECT_TRUE(step2[0].contains("dep=CARDIO"));
    const QStringList version = LinesWith(log, "RX station version");
    ASSERT_EQ(version.size(), 1);
    EXPECT_TRUE(version[0].contains("Device=HLV - [WARD-TEST-PC]")) << version[0].toStdString();
    EXPECT_TRUE(version[0].contains("vers=2.4.1")) << version[0].toStdString();

    // Timings from the simulator's clock, relative to the registration.
    const qint64 t = LogLineTime(step2[0]);
    const QStringList bedList = LinesWith(log, "RX bed list");
    const QStringList pagerList = LinesWith(log, "RX pager list");
    const QStringList echoes = LinesWith(log, "RX echo");
    ASSERT_GE(bedList.size(), 1);
    ASSERT_GE(pagerList.size(), 1);
    ASSERT_GE(echoes.size(), 2);
    // Each expected delay after registration step 2 carries a tolerance: bed list about 2 s, pager
    // list about 4 s, first echo about 5 s.
    EXPECT_NEAR(double(LogLineTime(bedList[0]) - t), 2000.0, 600.0);
    EXPECT_NEAR(double(LogLineTime(pagerList[0]) - t), 4000.0, 800.0);
    EXPECT_NEAR(double(LogLineTime(echoes[0]) - t), 5000.0, 600.0);
    EXPECT_TRUE(QRegularExpression(R"(guid=\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)").match(echoes[0]).hasMatch())
        << "the echo carries its send time: " << echoes[0].toStdString();
    // Later echoes follow each other every 5 s, each gap judged on its own so drift is not allowed
    // to add up.
    for (int i = 1; i < echoes.size(); ++i)
        EXPECT_NEAR(double(LogLineTime(echoes[i]) - LogLineTime(echoes[i - 1])), 5000.0, 600.0);
    // Restores the environment for the tests that follow in the same process.
    qunsetenv("COMPUTERNAME");
}

TEST(StationProgram, AlarmsForOtherStationsAreDroppedUnlessEveryBedIsSeen)
{
    // The same script runs once with the station limited to its own PIN and once seeing every bed.
    for (const bool seeAll : {false, true}) {
        TStationOptions options = Options();
        options.Pin = QStringLiteral("5555");
        // OTHER is addressed only to PIN 1234 on BED01; MINE lists 1234 and this station's 5555
        // and goes to BED02.
        TStationWithWard ward(options,
                              QStringLiteral("7 alarm bed=BED01 kind=hr_high id=OTHER pins=1234\n"
                                             "7.2 alarm bed=BED02 kind=hr_high id=MINE pins=1234,5555\n"),
                              kSimulatorKeepAliveMs);
        // The seeAll flag goes through the dialog values and back into the configuration, the same
        // path a save in the dialog takes.
        ASSERT_TRUE(ward.Show({}, [seeAll](TConfiguration &aConfiguration) {
            // Not read from the file: set in a run by the dialog's save.
            TDialogValues values = ValuesFromConfiguration(aConfiguration);
            values.seeAllBeds = seeAll;
            CopyIntoConfiguration(values, aConfiguration);
        })) << ward.Log().toStdString();
        TMainForm &form = ward.Form();
        ASSERT_TRUE(Registered(form));
        // BED02's alarm is sent after BED01's, so once it shows, BED01's has already been handled.
        ASSERT_TRUE(WaitFor([&] { return AlarmsOf(form, "BED02") == 1; }, 20000)) << "see all " << seeAll;
        // A short extra pause so a late BED01 alarm would still be counted.
        WaitFor([] { return false; }, 300);
        EXPECT_EQ(AlarmsOf(form, "BED01"), seeAll ? 1 : 0) << "see all " << seeAll;
        // A server registration must not overwrite a PIN the station already has.
        EXPECT_TRUE(ward.Folder.IniText().contains("PIN=5555")) << "a configured PIN is kept";
    }
}

// A system alarm (a bed number SYS...) shows on every tile, each confirms it
// under the station's PIN, and its status change closes it on every tile;
// the same whether the PIN was configured or handed out by the server in
// this very run.
TEST(StationProgram, SystemAlarmShowsOnEveryTileAndClosesOnEvery)
{
    // An empty QString means no configured PIN, so the server hands one out during this run.
    for (const QString &pin : {QStringLiteral("7005"), QString()}) {
        SCOPED_TRACE(pin.isEmpty() ? "PIN from the server" : "PIN configured");
        TStationOptions options = Options();
        options.Pin = pin;
        TStationWithWard ward(options,
                              QStringLiteral("1 alarm bed=SYS-NET kind=comm_lost pins=listening\n"
                                             "6 close id=SYS-NET\n"));
        // Start rather than Show: the system alarm is checked on tiles without showing the window.
        ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
        TMainForm &form = ward.Form();
        // Counts tiles that hold exactly one alarm, that alarm being SYS-NET, and whose row
        // satisfies aRow; a duplicate alarm on a tile would lower the count.
        const auto tilesShowing = [&](const std::function<bool(const TStompNotificationAlarmMessage &)> &aRow) {
            int count = 0;
            for (IStationTile *tile : form.Tiles())
                if (tile->AlarmCount() == 1 && tile->AlarmRecord(0)->AlarmId() == "SYS-NET" &&
                    aRow(*tile->AlarmRecord(0)))
                    ++count;
            return count;
        };
        // All four tiles must show it open.
        ASSERT_TRUE(WaitFor([&] { return tilesShowing(IsOpenAlarm) == 4; }, 15000)) << ward.Log().toStdString();
        EXPECT_TRUE(ward.Sound().SoundON());
        // The PIN stored in the ini file, whether it was configured or came from the server.
        const QString stationPin = QRegularExpression("PIN=(\\d+)").match(ward.Folder.IniText()).captured(1);
        // Four confirmations, one per tile, each of which must name the station's PIN.
        EXPECT_TRUE(WaitFor([&] { return LinesWith(ward.Log(), "RX technical confirmation").size() == 4; }, 5000))
            << "one per tile: " << ward.Log().toStdString();
        const QStringList confirmations = LinesWith(ward.Log(), "RX technical confirmation");
        for (const QString &line : confirmations)
            EXPECT_TRUE(line.contains("pager=" + stationPin)) << line.toStdString();

        // The close step changes the status of the existing row, so closed rows are still found on
        // the tiles.
        const auto closed = [](const TStompNotificationAlarmMessage &aRow) { return IsAlarmClosed(aRow.Status()); };
        ASSERT_TRUE(WaitFor([&] { return tilesShowing(closed) == 4; }, 15000)) << ward.Log().toStdString();
        // The sound stops once no open alarm is left.
        EXPECT_FALSE(ward.Sound().SoundON());
    }
}

// A frame damaged in transit between alarms (the simulator's "malformed"
// step, forwarded by the broker as it is): the station drops it, keeps its
// sessions and shows the alarms sent right before and right behind it.
TEST(StationProgram, MalformedFrameBetweenAlarmsCostsNoAlarm)
{
    // The malformed frame and M2 share the same scripted time, so M2 follows directly behind the
    // damage.
    TStationWithWard ward(Options(),
                          QStringLiteral("1 alarm bed=BED01 kind=hr_high id=M1\n"
                                         "1.2 malformed\n"
                                         "1.2 alarm bed=BED02 kind=occlusion id=M2\n"
                                         "1.5 alarm bed=BED03 kind=spo2_low id=M3\n"),
                          kSimulatorKeepAliveMs);
    ASSERT_TRUE(ward.Show()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    ASSERT_TRUE(Registered(form)) << ward.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return AlarmsOf(form, "BED03") == 1; }, 20000)) << ward.Log().toStdString();
    EXPECT_EQ(AlarmsOf(form, "BED01"), 1);
    EXPECT_EQ(AlarmsOf(form, "BED02"), 1) << "the alarm sent right behind the damaged frame";
    // A dropped session would show as a resubscription, so zero means the damaged frame was
    // handled inside the session.
    EXPECT_EQ(form.ListenerResubscriptions(), 0) << "no session was dropped";
}

// An alarm session that stays open but receives nothing (a peer that answers
// the handshake, then keeps silent, as a frozen broker does) is given up by its
// own listener: it asks for a receipt that never comes and opens a fresh
// session, which brings the keep-alive, before the loss would show.
TEST(StationProgram, SilentListenerSessionIsReplacedBeforeTheLossShows)
{
    using halvora::test::FakeConnection;
    using halvora::test::FakePeer;
    // Confirms the subscription, then never says another word.
    FakePeer silent([](FakeConnection &aConnection) {
        // Completes the connection handshake so the session counts as open.
        FakePeer::handshake(aConnection);
        aConnection.readFrame(); // SUBSCRIBE
        // Answers one probe, then holds the connection open for up to 120 s without sending
        // anything.
        FakePeer::answerProbe(aConnection);
        aConnection.waitClosed(120000);
    });
    TStationWithWard ward(Options(), QString());
    // The alarm destination is the only one redirected; the other listeners use the real broker.
    const QString alarmTopic = ward.Folder.Destinations().at(QStringLiteral("ALARM_QUEUE"));
    // exchange(true) returns false only on its first call, so only the first alarm session goes to
    // the silent peer and its replacement goes to the real broker; the flag is held through a
    // shared pointer because copies of the factory lambda share it.
    auto silentGiven = std::make_shared<std::atomic<bool>>(false);
    TMainFormServices services;
    services.ListenerSessions = [alarmTopic, silentGiven, port = silent.port()](const TListenerEndpoint &aEndpoint) {
        TListenerEndpoint endpoint = aEndpoint;
        if (endpoint.Destination == alarmTopic && !silentGiven->exchange(true))
            endpoint.Port = port;
        // The default factory then builds the connection for the possibly redirected endpoint.
        return TListenerConnection::DefaultFactory()(endpoint);
    };
    ASSERT_TRUE(ward.Show(services)) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    ASSERT_TRUE(Registered(form)) << ward.Log().toStdString();
    bool lost = false;
    // Records every change to Lost as it happens, because polling ConnectionLost could miss a loss
    // restored between two polls.
    QObject::connect(&form.Link(), &TStationLink::StateChanged, [&](TLinkState aState) {
        lost = lost || aState == TLinkState::Lost;
    });
    ASSERT_TRUE(WaitFor([&] { return form.ListenerResubscriptions() >= 1; }, 15000))
        << "the silent alarm session was never replaced";
    // Lets keep-alives arrive through the fresh session before the link state is judged.
    WaitFor([] { return false; }, 3000); // keep-alives through the fresh session
    EXPECT_FALSE(form.ConnectionLost());
    EXPECT_FALSE(lost) << "the loss showed although the listener replaced its silent session in time";
}

TEST(StationProgram, LostKeepAliveShowsTheLossAndItsReturnRestores)
{
    TWardOptions pumps30;
    pumps30.SimArguments = QStringList{"--pumps-below-minutes", "30"};
    // Pumps below 30 minutes, so the pumps panel has tiles to show.
    TStationWithWard ward(Options(), QString(), pumps30);
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Show()) << sim.Log().toStdString();
    TMainForm &form = ward.Form();
    ASSERT_TRUE(Registered(form));
    // Waits until the worker timers are on or the pager-list timer has stopped, so the start-up
    // requests are done.
    ASSERT_TRUE(WaitFor([&] { return form.WorkerTimersOn() || !form.Link().TimerPagerList.isActive(); }, 5000));
    WaitFor([] { return false; }, 3000); // keep-alives seen
    const TPumpsPanel &pumps = form.PumpsPanel();
    // Asked every second; the bound leaves room for a machine busy starting many tests at once.
    ASSERT_TRUE(WaitFor([&] { return pumps.isVisible() && !pumps.ShownTiles().empty(); }, 20000));
    // Distance from the right edge of the pumps panel to the right edge of the form, in form
    // coordinates.
    const auto gapToRightEdge = [&] { return form.width() - pumps.mapTo(&form, QPoint(pumps.width(), 0)).x(); };
    const int connectedGap = gapToRightEdge();

    QElapsedTimer lost;
    lost.start();
    // The simulator is signalled to stop its keep-alives; the elapsed time bounds how long the
    // station takes to notice.
    sim.Signal(SIGUSR1);
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
    EXPECT_LE(lost.elapsed(), 12500) << "ten missed checks plus one";
    EXPECT_TRUE(form.ErrorPanelHtml().contains("Cannot connect to Corvane Server"))
        << form.ErrorPanelHtml().toStdString();
    EXPECT_TRUE(form.ErrorPanelHtml().contains("Ip:" + halvora::test::brokerHost()));
    EXPECT_TRUE(ward.Sound().SoundON()) << "the disconnection sound plays";
    EXPECT_FALSE(form.GridPanel()->isVisible());
    EXPECT_TRUE(pumps.isVisible());
    // The gap must stay as it was while connected, even though the grid is hidden.
    EXPECT_EQ(gapToRightEdge(), connectedGap) << "the pumps stay at the right edge without the grid";
    EXPECT_FALSE(form.WorkerTimersOn());
    EXPECT_FALSE(form.Registered());

    // The second signal resumes keep-alives; the station must recover within 6 s.
    sim.Signal(SIGUSR2);
    ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 6000));
    EXPECT_TRUE(form.GridPanel()->isVisible());
    EXPECT_FALSE(ward.Sound().SoundON());
    EXPECT_TRUE(form.WorkerTimersOn());
    EXPECT_TRUE(form.Registered());
    // The bound is far under the 30 s refresh, so only an immediate request passes.
    EXPECT_TRUE(WaitFor([&] { return !pumps.ShownTiles().empty(); }, 5000))
        << "the pumps are asked for again at once, not after the 30 s refresh";
}

// With TIMER_BEDLIST set, the alarm timer asks for the bed list again once
// it has ticked more than that many times (seconds).
TEST(StationProgram, BedListIsAskedForAgainAfterTimerBedListTicks)
{
    TStationWithWard ward(Options(), QString());
    ASSERT_TRUE(ward.Start({}, [](TConfiguration &aConfiguration) {
        // A value of 2 means the list is asked for again once the timer has ticked three times,
        // which gives the 3000 ms interval checked below.
        aConfiguration.WriteIntValue("LAYOUT", "TIMER_BEDLIST", 2);
        aConfiguration.LoadFromFile(false);
    })) << ward.Log().toStdString();
    // Five lists leave at least three gaps measured from index 2 on.
    ASSERT_TRUE(WaitFor([&] { return LinesWith(ward.Log(), "RX bed list").size() >= 5; }, 20000))
        << ward.Log().toStdString();
    const QStringList lists = LinesWith(ward.Log(), "RX bed list");
    // The first is the start-up request; the refresh's count began before it.
    for (qsizetype i = 2; i < lists.size(); ++i)
        EXPECT_NEAR(double(LogLineTime(lists[i]) - LogLineTime(lists[i - 1])), 3000.0, 600.0) << i;
}

TEST(StationProgram, WrongServerVersionFreezesTheStationUntilOk)
{
    // The simulator expects 9.9.9 while the station reports 2.4.1, the two versions the message
    // must show.
    TStationWithWard ward(Options(), QString(), ExpectingVersion("9.9.9"));
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Show()) << sim.Log().toStdString();
    TStation &station = *ward.Station;
    ASSERT_TRUE(WaitFor([&] { return station.Form().WrongVersion(); }, 15000));
    TWrongVersionForm *wrong = station.Form().findChild<TWrongVersionForm *>();
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->isVisible());
    EXPECT_TRUE(wrong->MessageText().contains("HLV: 2.4.1")) << wrong->MessageText().toStdString();
    EXPECT_TRUE(wrong->MessageText().contains("Corvane: 9.9.9"));
    EXPECT_FALSE(station.Form().WorkerTimersOn());
    EXPECT_FALSE(station.Form().Link().TimerEchoToLisketServer.isActive());
    // The number of echoes so far; a 6 s wait, longer than the 5 s echo period, must add none.
    const int echoes = int(LinesWith(sim.Log(), "RX echo").size());
    WaitFor([] { return false; }, 6000);
    EXPECT_EQ(LinesWith(sim.Log(), "RX echo").size(), echoes) << "nothing more is sent";
    EXPECT_FALSE(station.Terminated());
    // Only the OK button ends the station; before it the station stays frozen but alive.
    QTest::mouseClick(wrong->btnOK, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return station.Terminated(); }, 2000));
}

TEST(StationProgram, EmptyServerVersionIsIgnored)
{
    // An empty expected version must not count as a mismatch.
    TStationWithWard ward(Options(), QString(), ExpectingVersion(""));
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Show());
    TStation &station = *ward.Station;
    ASSERT_TRUE(Registered(station.Form()));
    ASSERT_TRUE(WaitFor(
        [&] {
            // Waits until the simulator logs sending an f=12 frame on the alarm queue, then 2.5 s
            // more so any version reaction would have shown.
            return !LinesWith(sim.Log(), "TX " + ward.Folder.Destinations().at("ALARM_QUEUE") + " f=12|").isEmpty();
        },
        10000));
    WaitFor([] { return false; }, 2500);
    EXPECT_FALSE(station.Form().WrongVersion());
    EXPECT_TRUE(station.Form().WorkerTimersOn());
    EXPECT_EQ(station.Form().findChild<TWrongVersionForm *>(), nullptr);
}

TEST(StationProgram, FailedRegistrationShowsInTheHeaderAndIsRetried)
{
    const TStationFolder folder(Options());
    RecordingPrompts prompts;
    TMainFormServices services;
    // A 1 s retry keeps the test short; no simulator is running yet, so the first registration
    // fails.
    services.RegistrationRetryMs = 1000;
    TStation station(folder, prompts, services);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 10000)) << "no server answers yet";
    EXPECT_EQ(form.ListenerCount(), 0);
    EXPECT_TRUE(form.ErrorPanelHtml().contains("Cannot connect to Corvane Server"));
    EXPECT_TRUE(form.findChild<QWidget *>("btnMenu")->isEnabled()) << "the menu stays usable";
    // A failure may only show in the header, not through a blocking prompt.
    EXPECT_TRUE(prompts.Messages.filter("Please check").isEmpty()) << "no modal message blocks the station";

    // The simulator starts only now, so registration succeeds only through a retry.
    TWardsim sim(folder.WardsimDestinations() + QStringList{"--quiet", "--keepalive-ms", "1000"});
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    ASSERT_TRUE(Registered(form, 20000));
    EXPECT_FALSE(form.ConnectionLost());
    EXPECT_TRUE(form.GridPanel()->isVisible());
}

// A new station without a server address asks for it at start and registers
// with the address given, in that same run.
TEST(StationProgram, AddressGivenAtTheFirstStartIsTheOneConnectedTo)
{
    TStationOptions options = Options();
    // With no host, the station has to ask for the server address at start.
    options.Host.clear();
    TStationWithWard ward(options, QString());
    // The prompt's answer is the test broker's host, which must end up in the ini file.
    ward.Prompts.ServerAddress = halvora::test::brokerHost();
    ASSERT_TRUE(ward.Show()) << ward.Log().toStdString();
    ASSERT_TRUE(Registered(ward.Form(), 20000)) << ward.Prompts.Messages.join('|').toStdString();
    EXPECT_TRUE(ward.Folder.IniText().contains("IP=" + halvora::test::brokerHost()))
        << ward.Folder.IniText().toStdString();
}

// The failure of one send (here the first bed-list request) shows the loss,
// and the keep-alive that keeps flowing brings the station back.
TEST(StationProgram, FailedSendShowsTheLossUntilKeepAlivesAreSeen)
{
    TStationWithWard ward(Options(), QString());
    TMainFormServices services;
    TStompSenderSettings settings;
    settings.Port = halvora::test::brokerPort();
    settings.Login = settings.Passcode = QStringLiteral("guest");
    auto failedOnce = std::make_shared<std::atomic<bool>>(false);
    // Wraps the real sender: the first request with a non-empty bed header fails once with a
    // connection error and a null frame, and every other request is sent normally.
    services.Send = [settings, failedOnce](const TOutgoingRequest &aRequest, QString &aError) -> StompFramePtr {
        if (aRequest.Headers && !aRequest.Headers->Value("bed").isEmpty() && !failedOnce->exchange(true)) {
            aError = QStringLiteral("Connection reset by peer");
            return nullptr;
        }
        return TStompSender::SendMessage(settings,
                                         halvora::test::brokerHost(),
                                         aRequest.Topic,
                                         aRequest.ReplyTopic,
                                         aRequest.Body,
                                         aRequest.Headers,
                                         aError,
                                         aRequest.TimeoutMs);
    };
    ASSERT_TRUE(ward.Show(services)) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    // Told as it happens: a keep-alive may restore the station before a poll.
    bool shownLost = false;
    bool timersOffWhileLost = false;
    // Declared after the flags, so it is destroyed first; that breaks the connection, and the
    // lambda can no longer write to destroyed flags.
    QObject watching; // gone before the flags: the link may still report while it stops
    QObject::connect(&form.Link(), &TStationLink::StateChanged, &watching, [&](TLinkState aState) {
        if (aState != TLinkState::Lost)
            return;
        shownLost = true;
        // Records the timer state at the moment of the loss, since later polls could already see
        // it restored.
        timersOffWhileLost = !form.WorkerTimersOn();
    });
    ASSERT_TRUE(Registered(form)) << ward.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return shownLost; }, 6000)) << "the failed bed list shows the loss\n"
                                                          << ward.Log().toStdString();
    EXPECT_TRUE(timersOffWhileLost);
    // Keep-alives keep arriving despite the failed send, and they alone bring the station back.
    ASSERT_TRUE(WaitFor([&] { return !form.ConnectionLost(); }, 6000)) << "keep-alives restore it";
    EXPECT_TRUE(form.WorkerTimersOn());
    EXPECT_TRUE(form.GridPanel()->isVisible());
}

TEST(StationProgram, ListenersResubscribeAfterEachOfFiveBrokerRestarts)
{
    // A separate broker on its own port can be stopped and started without disturbing the shared
    // test broker; the environment variable can choose the port.
    const int port = qEnvironmentVariableIntValue("HALVORA_RESTART_BROKER_PORT") > 0
                         ? qEnvironmentVariableIntValue("HALVORA_RESTART_BROKER_PORT")
                         : halvora::test::brokerPort() + 1001;
    station_test::PrivateBroker broker(port);
    ASSERT_TRUE(broker.Start());
    TStationOptions options = Options();
    options.BrokerPort = port;
    const TStationFolder folder(options);
    // Held in a unique pointer so it can be reset before the broker stops at the end.
    auto sim = std::make_unique<TWardsim>(folder.WardsimDestinations() + QStringList{"--quiet"}, port);
    ASSERT_TRUE(sim->WaitListening()) << sim->Log().toStdString();
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    form.show();
    ASSERT_TRUE(Registered(form));
    // AlarmsOf gives -1 until BED01 has a tile, so 0 proves the bed list came.
    ASSERT_TRUE(WaitFor([&] { return AlarmsOf(form, "BED01") == 0; }, 10000)) << "bed list arrived";

    const QString alarms = folder.Destinations().at("ALARM_QUEUE");
    // Builds the alarm with the simulator's message builder and publishes it straight to the
    // broker, outside the simulator's script.
    auto publishAlarm = [&](const QString &aId) {
        WardDestinations destinations;
        destinations.alarm = alarms;
        WardAlarm alarm;
        alarm.guid = "G-" + aId;
        alarm.id = aId;
        alarm.bedName = "BED01";
        alarm.description = "Occlusion";
        alarm.startTime = "2026/12/13 10:00:00";
        const WardMessage message = WardMessages::alarmNotification(destinations, alarm);
        StompHeadersPtr headers = StompUtils::NewHeaders();
        for (const auto &[key, value] : message.headers)
            headers->Add(key, value);
        station_test::Publisher(options.Host, port)->Send(message.destination, message.body, headers);
    };
    for (int round = 1; round <= 5; ++round) {
        ASSERT_TRUE(broker.Stop());
        ASSERT_TRUE(broker.Start());
        // Each restart makes all four listeners resubscribe, so the total must reach four times
        // the round: at least 12 after round 3.
        ASSERT_TRUE(WaitFor([&] { return form.ListenerResubscriptions() >= 4 * round; }, 20000)) << "round " << round;
        const QString id = QStringLiteral("R%1").arg(round);
        // Publishes again on every 300 ms attempt until BED01 shows round alarms, because a send
        // made while the listeners are still resubscribing may not be delivered.
        ASSERT_TRUE(WaitFor(
            [&] {
                publishAlarm(id);
                return WaitFor([&] { return AlarmsOf(form, "BED01") == round; }, 300);
            },
            10000))
            << "round " << round;
    }
    // Order of teardown: the station goes first, then the simulator, and the broker is stopped
    // last.
    station.Destroy();
    sim.reset();
    EXPECT_TRUE(broker.Stop());
}

// ShutDown asks the password and a confirmation, then starts the supervisor
// in its stop form; closing the window any other way restarts the station.
TEST(StationProgram, ShutDownStopsAndCloseRestartsThroughTheSupervisor)
{
    // password is what the password prompt returns, or nothing; confirm is the answer to the
    // question; stopped is the expected outcome.
    struct Case {
        std::optional<QString> password;
        bool confirm;
        bool stopped;
    };
    const QString defaultPassword = QStringLiteral("403172");
    // Only the right password together with a confirmation stops the station; missing or wrong
    // passwords and a declined confirmation leave it running.
    for (const Case &c : {Case{std::nullopt, true, false},
                          Case{QStringLiteral("wrong"), true, false},
                          Case{defaultPassword, false, false},
                          Case{defaultPassword, true, true}}) {
        const TStationFolder folder(Options());
        RecordingPrompts prompts;
        prompts.Password = c.password;
        prompts.ConfirmAnswer = c.confirm;
        TStation station(folder, prompts);
        station.Form().ShutDown();
        // Waits longer only where the supervisor is expected to be started; in the other cases a
        // short wait shows that it was not.
        WaitFor([&] { return !folder.SupervisorArguments().isEmpty(); }, c.stopped ? 5000 : 500);
        EXPECT_EQ(station.Terminated(), c.stopped);
        // The confirmation question is asked only after the right password.
        EXPECT_EQ(prompts.Questions.size(), c.password == defaultPassword ? 1 : 0);
        if (c.stopped)
            EXPECT_EQ(folder.SupervisorArguments(), "halvora\nDIR=" + folder.Path() + "\n");
        else
            EXPECT_TRUE(folder.SupervisorArguments().isEmpty());
    }

    const TStationFolder folder(Options());
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    station.Form().show();
    station.Form().close();
    ASSERT_TRUE(WaitFor([&] { return !folder.SupervisorArguments().isEmpty(); }, 5000));
    EXPECT_EQ(folder.SupervisorArguments(), "halvora\nrestart\nDIR=" + folder.Path() + "\n");
    // The restart also writes a line into the fatal-error log.
    EXPECT_TRUE(folder.FatalLog().contains("AV:")) << "a restart leaves its line in the fatal-error log";
}

// Cancel on the server address prompt and the splash's terminate button end
// the station; the window's close that follows the end must not restart it.
TEST(StationProgram, EndingOnPurposeNeverRestarts)
{
    // Two ways of ending on purpose, each in its own folder.
    for (const bool byPrompt : {true, false}) {
        SCOPED_TRACE(byPrompt ? "address prompt cancelled" : "splash terminate button");
        TStationOptions options = Options();
        if (byPrompt)
            options.Host.clear();
        const TStationFolder folder(options);
        // With no address answer set, the prompt reports Cancel.
        RecordingPrompts prompts; // no address: Cancel
        TStation station(folder, prompts);
        TMainForm &form = station.Form();
        if (!byPrompt) {
            // Opens the splash, whose terminate button is then clicked.
            form.imgRefreshClick();
            auto *splash = form.findChild<TFormStatus *>();
            ASSERT_TRUE(splash && splash->isVisible());
            QTest::mouseClick(splash->sbTerminate, Qt::LeftButton);
        }
        EXPECT_TRUE(station.Terminated());
        EXPECT_TRUE(form.Ending());
        // Closing after the end must write nothing for the supervisor; one second is given for it
        // to show.
        form.close(); // what the application's quit does to its windows
        WaitFor([&] { return !folder.SupervisorArguments().isEmpty(); }, 1000);
        EXPECT_EQ(folder.SupervisorArguments(), "") << "neither restarted nor stopped through the supervisor";
    }
}

// The language set in the configuration is the one the station speaks from
// its start on.
TEST(StationProgram, SpeaksTheConfiguredLanguage)
{
    // The setting can be a language code or a language name; each case pairs it with the shutdown
    // question and the clear-all menu text expected in that language.
    const struct {
        const char *setting;
        const char *question;
        const char *menuEntry;
    } cases[] = {
        {"de", "Halvora wirklich schließen?", "Alle Alarme löschen"},
        {"日本語", "Halvoraを終了しますか?", "全アラームをクリア"},
        {"English", "Do you really want to close Halvora?", "Clear all alarms"},
    };
    for (const auto &c : cases) {
        TStationOptions options = Options();
        options.Language = QString::fromUtf8(c.setting);
        const TStationFolder folder(options);
        RecordingPrompts prompts;
        prompts.Password = QStringLiteral("403172");
        // The right password gets the question asked, and declining it keeps the station running
        // for the next case.
        prompts.ConfirmAnswer = false;
        TStation station(folder, prompts);
        const QAction *clearAll = station.Form().findChild<QAction *>(QStringLiteral("ClearAllAlarms"));
        ASSERT_NE(clearAll, nullptr);
        EXPECT_EQ(clearAll->text().toStdString(), c.menuEntry) << c.setting;
        station.Form().ShutDown();
        // Exactly one question, in the configured language.
        EXPECT_EQ(prompts.Questions.join(u'|').toStdString(), c.question) << c.setting;
    }
}

// Destroying the station while an alarm storm is being delivered: the monitor
// and the listeners stop before the tiles go, so nothing reaches a freed tile.
TEST(StationProgram, DestroyedInTheMiddleOfAnAlarmStorm)
{
    TWardOptions storm;
    storm.KeepAliveMs = kSimulatorKeepAliveMs;
    storm.LiveWard = true;
    // 400 alarms per second for 30 s, so delivery is still going on when the station is destroyed.
    storm.SimArguments = QStringList{"--storm", "400", "--storm-seconds", "30"};
    TStationWithWard ward(Options(), QString(), storm);
    ASSERT_TRUE(ward.Show()) << ward.Log().toStdString();
    TStation &station = *ward.Station;
    ASSERT_TRUE(Registered(station.Form()));
    ASSERT_TRUE(WaitFor([&] { return LinesWith(ward.Log(), "RX bed list").size() >= 1; }, 10000));
    // Two seconds of storm delivery before the station is destroyed.
    WaitFor([] { return false; }, 2000);
    QElapsedTimer destroy;
    destroy.start();
    station.Destroy();
    // Destroying the station must not wait for the storm to end.
    EXPECT_LT(destroy.elapsed(), 4000);
    WaitFor([] { return false; }, 500); // anything still queued would reach freed objects here
    EXPECT_FALSE(ConfigurationExists()) << "the configuration is released last";
}
