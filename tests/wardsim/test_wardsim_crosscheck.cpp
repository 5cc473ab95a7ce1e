// The simulator and the station were written apart; here each reads the
// other. The station's request catalogue feeds the simulator's request
// reader, and the simulator's messages go through the station's parser.
// Only this test links both sides; the wardsim program links neither.
#include "protocol/parser/uStompParser.h"
#include "protocol/routing/TileRouter.h"
#include "protocol/uKeepAlive.h"
#include "protocol/uMessaging.h"
#include "protocol/uStompHeadersFactory.h"
#include "wardsim/WardServer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

// ---- station side fakes -------------------------------------------------

struct FakeTile final : IRoutedTile {
    // Stands in for one bed tile and keeps the last message of each kind the router hands it.
    // BedID is always empty, and hint starts as "-".
    explicit FakeTile(QString name) : name(std::move(name)) {}
    QString BedName() const override { return name; }
    QString Hint() const override { return hint; }
    QString BedID() const override { return {}; }
    bool ListsAlarm(const QString &id) const override
    {
        // The router can route a message for an alarm id to this tile only while its alarms vector
        // holds an alarm with that id.
        return std::any_of(alarms.begin(), alarms.end(), [&](const auto &a) { return a->AlarmId() == id; });
    }
    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage>) override {}
    void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage>, bool) override {}
    void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime>) override {}
    void OnStompBedList(std::unique_ptr<TStompBedList> r) override { bedList = std::move(r); }
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> r) override { status = std::move(r); }
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> r) override { taken = std::move(r); }
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> r) override { help = std::move(r); }
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> r) override { codeBlue = std::move(r); }
    // Keeps only the nurse name from a pager list.
    void OnStompPagerList(const QString &aNurseName) override { nurse = aNurseName; }

    QString name;
    QString hint = QStringLiteral("-");
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> alarms;
    std::unique_ptr<TStompBedList> bedList;
    std::unique_ptr<TStompStatusAlarmMessage> status;
    std::unique_ptr<TStompTakeInChargeAlarm> taken;
    std::unique_ptr<TStompHelpMeAlarm> help, codeBlue;
    QString nurse;
};

// The station's tiles and the taken-call notice its router hands it.
struct FakeMainWindow final {
    // A router over the tiles as they are now (hints change in these tests).
    std::unique_ptr<TTileRouter> router(TMessageManager &bus)
    {
        // The router gets raw pointers to the tiles, which the window keeps owning, so it must not
        // outlive the window. Building it anew on each call picks up hints the test has changed
        // since.
        TRoutedTiles routed;
        for (const auto &t : tiles)
            routed.push_back(t.get());
        TTileRouterHooks hooks;
        // Flattens a taken help call into six strings: GUID, id, "blue" or "help", bed, user info
        // and time. A later notice overwrites the earlier one.
        hooks.HelpTaken = [this](const THelpTaken &t) {
            popup = {t.AlarmGuid, t.AlarmId, t.CodeBlue ? "blue" : "help", t.BedName, t.UserInfo, t.DateTime};
        };
        return std::make_unique<TTileRouter>(bus, std::move(routed), std::move(hooks));
    }

    std::vector<std::unique_ptr<FakeTile>> tiles;
    QStringList popup;
};

struct FakeSettings final : IParserSettings {
    // The station's PIN is 7001, so commands for any other PIN are not this station's.
    QString PIN() const override { return pin; }
    bool SeeAllBeds() const override { return false; }
    bool AutoBedList() const override { return false; }
    QString IpAddress() const override { return QStringLiteral("127.0.0.1"); }
    QString TinToLettoServer() const override { return {}; }
    // Each queue comes from d, which is left at its defaults; deliver compares message
    // destinations against it too.
    QString AlarmQueue() const override { return d.alarm; }
    QString BedQueue() const override { return d.bed; }
    QString DeviceQueue() const override { return d.device; }
    QString DeviceDetailQueue() const override { return d.deviceDetail; }
    QString AlarmListQueue() const override { return d.alarmList; }
    QString PumpsListQueue() const override { return d.pumpsList; }
    // Filled with every bed name by the fixture. A test removes a name to hide a bed from the
    // station.
    QStringList PositionBeds() const override { return positions; }
    // Called by the parser on the SE-mode department answer, which the registration test checks.
    void HideBedStatus() override { showBedStatus = false; }

    WardDestinations d;
    QString pin = QStringLiteral("7001");
    QStringList positions;
    bool showBedStatus = true;
};

struct FakePictures final : IParserPictures {
    // A name is a known picture when an alarm kind's non-empty image equals it, ignoring case.
    bool ContainsPicture(const QString &n) const override
    {
        for (const auto &k : wardAlarmKinds())
            if (!k.image.isEmpty() && k.image.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

struct FakeLog final : IParserLog {
    // Errors are collected here, and the fixture's destructor fails the test if any were logged.
    void Error(const QString &t) override { errors << t; }
    void Debug(const QString &) override {}
    QStringList errors;
};

StompFramePtr frameOf(const WardMessage &m)
{
    // The headers are added in reverse of the simulator's order, the destination last, and the
    // body copied unchanged.
    auto frame = StompUtils::NewFrame();
    frame->SetCommand(QStringLiteral("MESSAGE"));
    // The broker reorders headers; the parser must not care, so neither do we.
    for (auto it = m.headers.crbegin(); it != m.headers.crend(); ++it)
        frame->Headers()->Add(it->first, it->second);
    frame->Headers()->Add(QStringLiteral("destination"), m.destination);
    frame->SetBody(m.body);
    return frame;
}

class CrossCheck : public ::testing::Test {
protected:
    CrossCheck()
    {
        // One tile per bed in ward order, so tile(i) belongs to beds()[i], and every bed is a
        // shown position.
        for (const auto &bed : ward.beds()) {
            window.tiles.push_back(std::make_unique<FakeTile>(bed.name));
            settings.positions << bed.name;
        }
        // Bed updates are appended to alarms in arrival order; each other subscription keeps only
        // the latest value.
        bus.SubscribeToMessage<TBedUpdateMessage>([this](TBedUpdateMessage &m) { alarms.push_back(m.TakeValue()); });
        bus.SubscribeToMessage<TDevicesForBed>([this](TDevicesForBed &m) { devices = m.TakeValue(); });
        bus.SubscribeToMessage<TParamFromDevice>([this](TParamFromDevice &m) { realTime = m.TakeValue(); });
        bus.SubscribeToMessage<TAppTerminate>([this](TAppTerminate &m) { version = m.Value(); });
        bus.SubscribeToMessage<TConfigurationMessage>([this](TConfigurationMessage &m) { config = m.TakeValue(); });
        bus.SubscribeToMessage<TPumpListMessage>([this](TPumpListMessage &m) { pumps = m.Value(); });
    }
    // Runs after each test body, so a parser error fails that test.
    ~CrossCheck() override { EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join('\n').toStdString(); }

    // Delivers as the station does: on the destination it subscribed to
    // (real-time answers are parsed with the destination without PIN).
    void deliver(const QList<WardMessage> &messages)
    {
        // The router exists only while these messages are parsed.
        const std::unique_ptr<TTileRouter> router = window.router(bus);
        for (const auto &m : messages) {
            QString queue = m.destination;
            // Real-time answers go to the device-detail destination with the PIN appended. Here
            // they are parsed under the bare destination, as the station does.
            if (queue == settings.d.deviceDetail + settings.pin)
                queue = settings.d.deviceDetail;
            parser.ParseMessageWithEvent(frameOf(m), queue);
        }
    }
    QList<WardMessage> ask(const StompHeadersPtr &headers, const QString &body = QStringLiteral("echo"))
    {
        // Keeps the station's header order, unlike the catalogue test.
        QList<QPair<QString, QString>> list;
        for (int i = 0; i < headers->Count(); ++i)
            list.append({headers->GetAt(i).Key, headers->GetAt(i).Value});
        return server.handle(readWardRequest(list, body));
    }
    FakeTile &tile(int i) { return *window.tiles[size_t(i)]; }

    WardState ward{WardOptions{.beds = 6}};
    WardServer server{ward, WardServerOptions{}};
    FakeMainWindow window;
    FakeSettings settings;
    FakePictures pictures;
    FakeLog log;
    TMessageManager bus;
    // Declared after settings, pictures, bus and log, so all four are constructed before the
    // parser that refers to them.
    TStompParser parser{TStompParserTargets{settings, pictures, bus, log}};

    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> alarms;
    std::unique_ptr<TStompDeviceListMessage> devices;
    std::unique_ptr<TStompDeviceRealTime> realTime;
    QString version;
    std::unique_ptr<TStompConfigurationMessage> config;
    std::vector<TStompPump> pumps;
};

} // namespace

TEST_F(CrossCheck, EveryCatalogueRequestIsRecognised)
{
    using F = TStompHeadersFactory;
    using K = WardRequestKind;
    // One builder from the station's catalogue per request kind, with the bed-list variants
    // covering all beds, some beds and a filter.
    const std::pair<StompHeadersPtr, K> cases[] = {
        {F::NewInstallationHeaders("1", "G"), K::RegistrationStep1},
        {F::NewDepartmentHeaders("2", "G", "ICU"), K::RegistrationStep2},
        {F::HLVVersionToSend("2.4.1.0", "HLV - [DESK]", "Linux", "7001"), K::StationVersion},
        {F::NewEchoHeaders("7001", "2026/12/13 01:00:00"), K::Echo},
        {F::NewBedListRequest("ICU", false, {}), K::BedList},
        {F::NewBedListRequest("ICU", true, {}), K::BedList},
        {F::NewBedListRequest("ICU", false, TBedListFilter{true, "ICU,CARDIO"}), K::BedList},
        {F::NewAlarmListRequest("ICU", "7001"), K::AlarmList},
        {F::NewPagerListRequest("", "7001"), K::PagerList},
        {F::NewPumpsListRequest("ICU", "7001"), K::PumpsList},
        {F::TakeInChargeAlarmRequest("G", "7001"), K::TakeInCharge},
        {F::CodeBlueRequest("1001", "7001"), K::CodeBlue},
        {F::HelpMeRequest("G", "7001"), K::HelpMe},
        {F::TakeInChargeHelpMeRequest("G", "7001"), K::TakeHelpMeInCharge},
        {F::PatientInfoRequest("BED01", "7001", "A", "B", "C", "D", ""), K::PatientInfo},
        {F::NewDeviceListRequest("1001", "7001"), K::DeviceList},
        {F::NewDeviceRealtime("1001", "101", "7001", ""), K::DeviceRealTime},
    };
    for (const auto &[headers, kind] : cases) {
        QList<QPair<QString, QString>> list;
        for (int i = headers->Count() - 1; i >= 0; --i) // in the broker's order, not the station's
            list.append({headers->GetAt(i).Key, headers->GetAt(i).Value});
        // On a mismatch the station's rendering of the headers is printed.
        EXPECT_EQ(readWardRequest(list, "echo").kind, kind) << headers->Output().toStdString();
    }
    // A confirmation carries datereceive and guid with body "alarm" and has no catalogue builder,
    // so it is checked by hand.
    EXPECT_EQ(readWardRequest({{"datereceive", "x"}, {"guid", "G"}}, "alarm").kind, K::TechConfirmation);
}

TEST_F(CrossCheck, RegistrationAnswersParse)
{
    WardServerOptions se;
    // An SE-mode server's department answer must also make the station hide bed status.
    se.seMode = true;
    WardServer seServer(ward, se);
    auto deps = parser.ParseMessageWithResponse(
        frameOf(seServer.handle(readWardRequest({{"ip", "1"}, {"mac", "G"}}, "echo")).value(0)));
    auto *list = dynamic_cast<TStompDepartmentMessage *>(deps.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Contains("CARDIO"));
    EXPECT_FALSE(settings.showBedStatus);

    auto pin = parser.ParseMessageWithResponse(
        frameOf(ask(TStompHeadersFactory::NewDepartmentHeaders("2", "G", "ICU")).value(0)));
    auto *pinMessage = dynamic_cast<TStompPINMessage *>(pin.get());
    ASSERT_NE(pinMessage, nullptr);
    // Relies on registerStation giving back the PIN already held by GUID "G" in ICU rather than a
    // new one.
    EXPECT_EQ(pinMessage->PIN(), ward.registerStation("G", "ICU"));
}

TEST_F(CrossCheck, KeepAliveResetsTheCounterAndNothingElse)
{
    // Starts from a non-zero counter, so a reset to 0 is visible.
    TKeepAlive::ResetCounterTo(7);
    deliver({server.keepAlive()});
    EXPECT_EQ(TKeepAlive::GetCounter(), 0);
    EXPECT_TRUE(alarms.empty());
}

TEST_F(CrossCheck, BedListReachesEveryTile)
{
    // Changes a device's status so the counts below are not all in one group.
    ward.flipRandomDeviceStatus();
    deliver(ask(TStompHeadersFactory::NewBedListRequest("ICU", false, {})));
    for (int i = 0; i < ward.beds().size(); ++i) {
        const WardBed &bed = ward.beds()[i];
        ASSERT_TRUE(tile(i).bedList) << bed.name.toStdString();
        const TStompBedList &r = *tile(i).bedList;
        EXPECT_EQ(r.BedID(), bed.id);
        EXPECT_EQ(r.PatientFirstName(), bed.patient.firstName);
        EXPECT_EQ(r.PatientLastName(), bed.patient.lastName);
        EXPECT_EQ(r.PatientID(), bed.patient.id);
        EXPECT_EQ(r.PatientNotes(), bed.patient.notes);
        EXPECT_EQ(r.DeviceID(), bed.monitorId());
        EXPECT_EQ(r.SummaryStatus(), bed.summaryStatus());
        // Every device of the bed falls into exactly one of the four status counts.
        EXPECT_EQ(r.DeviceConnected() + r.DeviceDisconnected() + r.DeviceCommunicationError() + r.DeviceNotEnabled(),
                  bed.devices.size());
    }
}

TEST_F(CrossCheck, AlarmsAndAlarmListReachTheBus)
{
    // Each alarm is expected on the bus as one notification carrying the kind's description,
    // severity, picture and parameter.
    deliver(server.raiseAlarm("occlusion", ward.beds()[1].name, {{"id", "X1"}}));
    ASSERT_EQ(alarms.size(), 1u);
    const auto &a = *alarms[0];
    EXPECT_EQ(a.BedNumber(), ward.beds()[1].name);
    EXPECT_EQ(a.AlarmId(), "X1");
    EXPECT_EQ(a.Description(), "Occlusion");
    EXPECT_EQ(a.Severity(), asHigh);
    EXPECT_EQ(a.Status(), asNormal);
    EXPECT_EQ(a.ImageAlarm(), "occlusion_06");
    EXPECT_EQ(a.ParameterName(), "Pressure");
    EXPECT_EQ(a.ParameterValue(), "900 mmHg");
    EXPECT_EQ(a.Ward(), "ICU");
    EXPECT_FALSE(a.AlarmGUID().isEmpty());

    deliver(server.raiseAlarm("comm_lost", ward.beds()[2].name, {{"id", "X2"}}));
    // The comm_lost kind must map to the no-connection severity.
    EXPECT_EQ(alarms.back()->Severity(), asNoConnection);

    alarms.clear();
    // The alarm list reproduces both open alarms on the bus, in the order they were raised.
    deliver(ask(TStompHeadersFactory::NewAlarmListRequest("ICU", "7001")));
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0]->AlarmId(), "X1");
    EXPECT_EQ(alarms[0]->Description(), "Occlusion");
    EXPECT_EQ(alarms[1]->AlarmId(), "X2");
    EXPECT_EQ(alarms[1]->Description(), "Communication lost");
}

TEST_F(CrossCheck, StatusChangeAndTakeInChargeReachTheTileListingTheAlarm)
{
    deliver(server.raiseAlarm("spo2_low", ward.beds()[0].name, {{"id", "T1"}}));
    // Handing the alarm to tile 0 makes it the tile listing T1, so status and take-in-charge for
    // T1 are routed there.
    tile(0).alarms.push_back(std::move(alarms.at(0)));
    // Status 2 must reach the tile as silence.
    deliver(server.changeStatus("T1", 2));
    ASSERT_TRUE(tile(0).status);
    EXPECT_EQ(tile(0).status->Status(), asSilence);

    deliver(ask(TStompHeadersFactory::TakeInChargeAlarmRequest(tile(0).alarms[0]->AlarmGUID(), "7002")));
    ASSERT_TRUE(tile(0).taken);
    EXPECT_EQ(tile(0).taken->AlarmId(), "T1");
    EXPECT_EQ(tile(0).taken->PINTakeInCharge(), "7002");
    // The user taking charge is shown as "Station" followed by the PIN.
    EXPECT_EQ(tile(0).taken->UserTakeInCharge(), "Station 7002");
    EXPECT_FALSE(tile(1).taken);
}

TEST_F(CrossCheck, HelpMeCodeBlueAndTheirInChargeNotices)
{
    deliver(server.raiseAlarm("hr_high", ward.beds()[3].name));
    tile(3).hint = ward.beds()[3].name; // as after a bed list
    // The help request names the alarm by the GUID taken from the bus.
    deliver(ask(TStompHeadersFactory::HelpMeRequest(alarms.at(0)->AlarmGUID(), "7002")));
    ASSERT_TRUE(tile(3).help);
    const TStompHelpMeAlarm &h = *tile(3).help;
    EXPECT_EQ(h.BedHelpMe(), ward.beds()[3].name);
    EXPECT_EQ(h.RequestByPager(), "7002");
    EXPECT_EQ(h.UserHelpMe().section(' ', 1, 1), "7002") << "the tile reads the requester's PIN here";
    EXPECT_FALSE(h.BlueCode());
    EXPECT_FALSE(h.AlarmId().isEmpty());

    // Taking a help call in charge reaches the window's hook rather than a tile. The user info's
    // first comma field is the taker's PIN.
    deliver(ask(TStompHeadersFactory::TakeInChargeHelpMeRequest(h.AlarmGUID(), "7001")));
    ASSERT_EQ(window.popup.size(), 6);
    EXPECT_EQ(window.popup[0], h.AlarmGUID());
    EXPECT_EQ(window.popup[1], h.AlarmId());
    EXPECT_EQ(window.popup[2], "help");
    EXPECT_EQ(window.popup[3], ward.beds()[3].name);
    EXPECT_EQ(window.popup[4].section(',', 0, 0), "7001");

    deliver(ask(TStompHeadersFactory::CodeBlueRequest(ward.beds()[3].id, "7002")));
    ASSERT_TRUE(tile(3).codeBlue);
    EXPECT_TRUE(tile(3).codeBlue->BlueCode());
    // A code blue taken in charge is flagged so, and the popup reads "blue".
    deliver(ask(TStompHeadersFactory::TakeInChargeHelpMeRequest(tile(3).codeBlue->AlarmGUID(), "7001")));
    EXPECT_EQ(window.popup.value(2), "blue");
}

TEST_F(CrossCheck, DeviceListAndRealTimeValues)
{
    const WardBed &bed = ward.beds()[0];
    deliver(ask(TStompHeadersFactory::NewDeviceListRequest(bed.id, "7001")));
    ASSERT_TRUE(devices);
    EXPECT_EQ(devices->BedID(), bed.id);
    EXPECT_EQ(devices->BedName(), bed.name);
    ASSERT_EQ(devices->DeviceList().size(), size_t(bed.devices.size()));
    for (size_t i = 0; i < devices->DeviceList().size(); ++i) {
        const auto &d = devices->DeviceList()[i];
        EXPECT_EQ(d.Id(), bed.devices[int(i)].id);
        EXPECT_EQ(d.IsGateway(), bed.devices[int(i)].isGateway());
        EXPECT_EQ(d.Pump_Number(), bed.devices[int(i)].pumpNumber);
        // Every device is expected with status 100.
        EXPECT_EQ(d.Status(), 100);
    }

    // The monitor's real-time answer holds several values, grouped by device.
    deliver(ask(TStompHeadersFactory::NewDeviceRealtime(bed.id, bed.monitorId(), "7001", "")));
    ASSERT_TRUE(realTime);
    EXPECT_EQ(realTime->BedID(), bed.id);
    EXPECT_GT(realTime->ParameterValues().size(), 1u);
    EXPECT_GE(realTime->ParameterDevices().size(), 4u) << "ECG, SpO2, NIBP, Resp, Temp groups";

    const WardDevice *pump = nullptr;
    // Keeps the last pump among the bed's devices.
    for (const auto &d : bed.devices)
        if (d.isPump())
            pump = &d;
    ASSERT_NE(pump, nullptr);
    // A pump is asked for with its pump number and answers with a single row named after its drug.
    deliver(ask(TStompHeadersFactory::NewDeviceRealtime(bed.id, pump->id, "7001", pump->pumpNumber)));
    ASSERT_TRUE(realTime);
    EXPECT_EQ(realTime->ParameterValues().size(), 1u) << "a simple device shows one row";
    EXPECT_EQ(realTime->ParameterValues()[0].Name(), pump->drug);
}

TEST_F(CrossCheck, PumpsPagersAndStationCommand)
{
    // Three hours on, more pumps fall under the server's threshold.
    ward.advanceSeconds(3 * 3600);
    settings.positions.removeLast(); // a bed the station does not show
    deliver(ask(TStompHeadersFactory::NewPumpsListRequest("ICU", "7001")));
    size_t expected = 0;
    for (const auto &p : ward.pumpsBelow(server.options().pumpsBelowSeconds))
        expected += settings.positions.contains(p.bed->name) ? 1 : 0;
    EXPECT_EQ(pumps.size(), expected);
    for (const auto &p : pumps) {
        const WardBed *bed = ward.bedByName(p.Bed_Name());
        ASSERT_NE(bed, nullptr);
        EXPECT_EQ(p.Bed_id(), bed->id);
        // Time is hours of any width, then minutes and seconds of two digits each.
        EXPECT_TRUE(QRegularExpression("^\\d+:\\d\\d:\\d\\d$").match(p.Time()).hasMatch()) << p.Time().toStdString();
    }

    deliver(ask(TStompHeadersFactory::NewPagerListRequest("", "7001")));
    // Every tile whose bed a nurse covers must show that nurse's name.
    for (const auto &nurse : ward.nurses())
        for (const auto &bed : nurse.beds)
            for (const auto &t : window.tiles) {
                if (t->name == bed) {
                    EXPECT_EQ(t->nurse, nurse.name) << bed.toStdString();
                }
            }

    // A version request for this station's PIN answers with the expected version and a
    // configuration carrying the server's pump settings.
    deliver(ask(TStompHeadersFactory::HLVVersionToSend("2.4.1.0", "HLV - [DESK]", "Linux", "7001")));
    EXPECT_EQ(version, server.options().expectedVersion);
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->ShowPumpsList());
    EXPECT_EQ(config->ShowPumpsListRefreshTime(), server.options().pumps.refreshSeconds);
    EXPECT_EQ(config->PumpPerPageNumber(), server.options().pumps.perPage);
    EXPECT_EQ(config->PumpPageFreezedSec(), server.options().pumps.pageSeconds);

    version.clear();
    // 7999 is not this station's PIN, so the command must leave version empty.
    deliver(ask(TStompHeadersFactory::HLVVersionToSend("2.4.1.0", "HLV - [DESK]", "Linux", "7999")));
    EXPECT_TRUE(version.isEmpty()) << "another station's command";
}
