// The station's link with no window at all, on the real broker with the ward
// simulator as the central server: it registers, hears an alarm, shows the
// loss when the server's keep-alive stops and comes back when it returns.
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"

#include "broker/BrokerAddress.h"
#include "parser/ParserTargetFakes.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"
#include "station/link/RequestSessions.h"
#include "station/link/StationLink.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include <gtest/gtest.h>

using namespace station_harness;
using station_test::Scenario;
using station_test::WaitFor;

namespace {

// Answers "ICU" to every department question, the same department SettingsFor puts in the
// settings, so registration never stops to ask a person.
class AnswerDepartment final : public IDepartmentPrompt {
public:
    std::optional<QString> ChooseDepartment(const QString &) override { return QStringLiteral("ICU"); }
};

// Builds link settings for the test broker with guest credentials for both the listeners and the
// sender, which shares the listeners' port; every queue name is taken from the station folder's
// destinations.
TLinkSettings SettingsFor(const TStationFolder &aFolder, const QString &aPin)
{
    // Looks a destination up by its key with at(), so each key used below has to be among the
    // folder's destinations.
    const auto topic = [&](const char *aKey) { return aFolder.Destinations().at(QString::fromLatin1(aKey)); };
    TLinkSettings s;
    s.Host = halvora::test::brokerHost();
    s.Port = halvora::test::brokerPort();
    s.Login = s.Passcode = QStringLiteral("guest");
    s.Sender.Login = s.Sender.Passcode = QStringLiteral("guest");
    s.Sender.Port = s.Port;
    s.InstallationQueue = topic("INSTALLATION_QUEUE");
    s.EchoQueue = topic("ECHO_QUEUE");
    s.EchoMessage = QStringLiteral("HLV");
    s.Guid = QStringLiteral("link-test");
    s.Department = QStringLiteral("ICU");
    s.Pin = aPin;
    s.DeviceQueue = topic("DEVICE_QUEUE");
    s.AlarmQueue = topic("ALARM_QUEUE");
    s.BedQueue = topic("BED_QUEUE");
    s.AlarmListQueue = topic("ECHO_ALARMLIST");
    s.PumpsListQueue = topic("PUMPSLIST_QUEUE");
    s.FileVersion = QStringLiteral("2.4.1.0");
    s.ComputerName = QStringLiteral("test");
    return s;
}

// What registration needs to read the server's answers: a parser over fakes.
struct TRegistrationParser {
    parser_fakes::FakeSettings Settings;
    parser_fakes::FakePictures Pictures;
    parser_fakes::RecordingLog Log;
    TMessageManager Bus;
    // Parser is declared after Settings, Pictures, Bus and Log because it is built from references
    // to them, and members are constructed in declaration order.
    TStompParser Parser{TStompParserTargets{Settings, Pictures, Bus, Log}};
    AnswerDepartment Prompt;

    TLinkServices Services()
    {
        TLinkServices services;
        services.Prompt = &Prompt;
        // The lambda captures this and Services() hands out &Prompt, so the struct must outlive
        // the link and stay where it is once Services() has been called.
        services.ParseRegistration = [this](const StompFramePtr &aFrame) {
            return Parser.ParseMessageWithResponse(aFrame);
        };
        return services;
    }
};

// A station's folder with the ward simulator as its server (quiet, with a
// keep-alive every 500 ms), and the link's settings and registration parser.
struct TQuietWard {
    // Folder is declared before Settings and Sim, so it already exists when SettingsFor and the
    // simulator's arguments read its destinations.
    explicit TQuietWard(const QString &aPin) : Folder(WithPin(aPin)), Settings(SettingsFor(Folder, aPin)) {}
    static TStationOptions WithPin(const QString &aPin)
    {
        TStationOptions options;
        options.Pin = aPin;
        return options;
    }
    TStationFolder Folder;
    // The simulator runs quietly with a keep-alive every 500 ms.
    TWardsim Sim{Folder.WardsimDestinations() + QStringList{"--quiet", "--keepalive-ms", "500"}};
    const TLinkSettings Settings;
    TRegistrationParser Registration;
};

} // namespace

TEST(StationLink, RegistersHearsAnAlarmAndShowsTheLossAndTheReturnWithoutAWindow)
{
    const QString pin = QStringLiteral("7301");
    TStationOptions options;
    options.Pin = pin;
    TStationFolder folder(options);
    const Scenario scenario(QStringLiteral("1.0 alarm bed=BED01 kind=spo2_low id=LINK1 pins=%1\n").arg(pin));
    TWardsim sim(folder.WardsimDestinations() + scenario.Arguments() +
                 QStringList{"--scenario-after-stations", "1", "--keepalive-ms", "200"});
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();

    TRegistrationParser registration;
    TLinkServices services = registration.Services();
    services.MonitorIntervalMs = 100; // the loss after a second without keep-alive
    TStationLink link(SettingsFor(folder, pin), services);
    QList<TLinkState> seen;
    // Only changes are recorded: the starting Registering state is never emitted, so the list
    // begins at the first change after Start().
    QObject::connect(&link, &TStationLink::StateChanged, [&](TLinkState aState) { seen << aState; });
    QStringList alarms;
    QObject::connect(&link,
                     &TStationLink::FrameReceived,
                     [&](const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &) {
                         // Counts only frames on the alarm queue whose "f" field starts with "0|"
                         // and names BED01, so other traffic on that queue is ignored.
                         const QString fields = aFrame->Headers()->Value(QStringLiteral("f"));
                         if (aDestination == link.Settings().AlarmQueue && fields.startsWith(u"0|") &&
                             fields.contains(u"|BED01|"))
                             alarms << fields;
                     });

    EXPECT_EQ(link.State(), TLinkState::Registering);
    link.Start();
    ASSERT_TRUE(WaitFor([&] { return link.State() == TLinkState::Online && link.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();
    EXPECT_EQ(link.ListenerCount(), 4);
    ASSERT_TRUE(WaitFor([&] { return !alarms.isEmpty(); }, 15000)) << sim.Log().toStdString();

    // SIGSTOP freezes the simulator process without closing its connections, so its keep-alives
    // stop while the broker stays up; SIGCONT lets it go on.
    sim.Signal(SIGSTOP);
    EXPECT_TRUE(WaitFor([&] { return link.State() == TLinkState::Lost; }, 10000));
    EXPECT_FALSE(link.PollTimersOn()) << "nothing is polled while the server is away";
    sim.Signal(SIGCONT);
    EXPECT_TRUE(WaitFor([&] { return link.State() == TLinkState::Online; }, 10000));
    EXPECT_TRUE(link.PollTimersOn());

    // Exactly three changes: the link goes back to Online directly after Lost, with no second
    // registration in between.
    EXPECT_EQ(seen, (QList<TLinkState>{TLinkState::Online, TLinkState::Lost, TLinkState::Online}));
}

// The server answers the station's version on the alarm topic. When that
// listener could not subscribe at first, the version is asked again once it
// has: the configuration (the pumps list, the expected version) is not lost.
TEST(StationLink, TheVersionIsAskedAgainOnceALateAlarmListenerSubscribes)
{
    TQuietWard ward(QStringLiteral("7303"));
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    const TLinkSettings &settings = ward.Settings;
    TRegistrationParser &registration = ward.Registration;
    // Shared, so every copy of the factory lambda counts into one atomic counter that the test can
    // still read after the link has taken its copy.
    auto alarmAttempts = std::make_shared<std::atomic<int>>(0);
    TLinkServices services = registration.Services();
    services.ListenerSessions = [alarmAttempts, alarms = settings.AlarmQueue](const TListenerEndpoint &aEndpoint) {
        // fetch_add returns the value before the increment, so only the first attempt on the alarm
        // queue is refused; every later attempt, and each other queue, uses the default factory.
        if (aEndpoint.Destination == alarms && alarmAttempts->fetch_add(1) == 0)
            throw EStomp(QStringLiteral("refused by the test"));
        return TListenerConnection::DefaultFactory()(aEndpoint);
    };
    TStationLink link(settings, services);
    int configurations = 0;
    QObject::connect(&link,
                     &TStationLink::FrameReceived,
                     [&](const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &) {
                         // Frames on the alarm queue whose "f" field starts with "12|" are counted
                         // as the server's answer to the version.
                         if (aDestination == settings.AlarmQueue &&
                             aFrame->Headers()->Value(QStringLiteral("f")).startsWith(u"12|"))
                             ++configurations;
                     });
    link.Start();
    ASSERT_TRUE(WaitFor([&] { return link.ListenersRunning(); }, 30000)) << sim.Log().toStdString();
    EXPECT_TRUE(WaitFor([&] { return configurations > 0; }, 15000)) << sim.Log().toStdString();
    // At least two attempts shows that the alarm listener subscribed again after it was refused.
    EXPECT_GE(alarmAttempts->load(), 2);
}

// An echo that fails (every one, here) is the request's own affair: no
// listener leaves its session, none changes broker, the station stays online.
TEST(StationLink, FailedEchoesMoveNoListener)
{
    TQuietWard ward(QStringLiteral("7302"));
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    const TLinkSettings &settings = ward.Settings;
    TRegistrationParser &registration = ward.Registration;
    // Real request sessions on the one test broker with the sender's credentials, so requests
    // other than echoes still reach the server.
    auto sessions = std::make_shared<TRequestSessions>(
        std::vector<TBrokerAddress>{{settings.Host, settings.Port}}, nullptr, settings.Sender);
    const TRequestSend real = RequestSendOn(sessions);
    auto echoesFailed = std::make_shared<std::atomic<int>>(0);
    TLinkServices services = registration.Services();
    // Fails only the requests whose body is "echo", with an error and a null frame; every other
    // request is passed to the real sender.
    services.Send = [real, echoesFailed](const TOutgoingRequest &aRequest, QString &aError) -> StompFramePtr {
        if (aRequest.Body == u"echo") {
            ++*echoesFailed;
            aError = QStringLiteral("Connection refused");
            return nullptr;
        }
        return real(aRequest, aError);
    };
    TStationLink link(settings, services);
    link.Start();
    ASSERT_TRUE(WaitFor([&] { return link.State() == TLinkState::Online && link.ListenersRunning(); }, 30000))
        << sim.Log().toStdString();
    // Waits until all four listeners report a broker before it takes the snapshot that is compared
    // at the end.
    ASSERT_TRUE(WaitFor([&] { return link.ListenerBrokers().size() == 4; }, 10000));
    const QHash<QString, QString> before = link.ListenerBrokers();

    ASSERT_TRUE(WaitFor([&] { return echoesFailed->load() >= 3; }, 30000));
    // The predicate is never true, so this waits the full 1000 ms, which leaves the link time to
    // react to the failed echoes.
    WaitFor([] { return false; }, 1000);
    EXPECT_EQ(link.ListenerResubscriptions(), 0);
    EXPECT_EQ(link.ListenerBrokers(), before);
    EXPECT_EQ(link.State(), TLinkState::Online);
}

// A device's live values wait up to 3 s for their answer: on a worker of
// their own, so a take-in-charge or Code Blue posted behind them leaves at once.
TEST(StationLink, LiveValuesDoNotHoldUpANursesRequest)
{
    std::mutex lock;
    std::condition_variable answered;
    bool release = false;
    QStringList sent;
    TRegistrationParser registration;
    TLinkServices services = registration.Services();
    // Requests sent on their own worker are held here for up to 10 s, until release; the mutex
    // guards both sent and release, which the test thread reads and writes too.
    services.Send = [&](const TOutgoingRequest &aRequest, QString &) -> StompFramePtr {
        std::unique_lock guard(lock);
        sent << aRequest.Body;
        if (aRequest.OwnWorker)
            answered.wait_for(guard, std::chrono::seconds(10), [&] { return release; });
        return nullptr;
    };
    // Only the broker is set and Start() is never called, so this test uses the request queue
    // without registering.
    TLinkSettings settings;
    settings.Host = halvora::test::brokerHost();
    settings.Port = halvora::test::brokerPort();
    TStationLink link(settings, services);
    TOutgoingRequest live;
    live.Body = QStringLiteral("live values");
    live.Kind = TRequestKind::Nurse;
    live.OwnWorker = true;
    TOutgoingRequest take;
    take.Body = QStringLiteral("take in charge");
    take.Kind = TRequestKind::Nurse;
    link.Requests().Post(std::move(live));
    // The live-values request must already be held inside Send before the take-in-charge is
    // posted, otherwise both could be waiting in line together.
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard guard(lock);
            return sent.contains(QStringLiteral("live values"));
        },
        5000));
    bool taken = false;
    // The take-in-charge has no worker of its own; its callback runs with the null frame Send
    // returns, and it has to arrive while the live values are still held.
    link.Requests().Post(std::move(take), [&](const StompFramePtr &, const QString &) { taken = true; });
    EXPECT_TRUE(WaitFor([&] { return taken; }, 2000)) << "the take-in-charge waited for the live values";
    {
        // Setting release under the lock and then notifying lets the held live-values call return
        // at once instead of waiting out its 10 s before Stop().
        std::lock_guard guard(lock);
        release = true;
    }
    answered.notify_all();
    link.Stop();
}
