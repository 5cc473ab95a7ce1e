// The central server's messages, as the ward simulator builds them, through
// the real broker and the station's frame reader into the parser: both
// sides read the same layouts the same way.

#include "ParserFakes.h"

#include "broker/BrokerAddress.h"
#include "protocol/uKeepAlive.h"
#include "transport/StompClient.h"
#include "wardsim/WardMessages.h"
#include "wardsim/WardState.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace parser_test;

namespace {

// Each test gets its own destination names, a listener subscribed to all of them and a second
// connection that sends; frames that arrive are handed to the parser rig, so a test checks the
// rig's fakes after Deliver returns.
class ParserThroughBroker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // BedList is reached through the class, so it outlives a single test; clearing it at both
        // ends keeps the beds of one test out of the next test's counts.
        TStompParser::BedList().Clear();
        // Every destination below is this base plus a suffix, so messages left on the broker under
        // other names are not received here.
        const QString base = halvora::test::uniqueDestination("parser");
        Destinations.alarm = base + ".alarm";
        Destinations.bed = base + ".bed";
        Destinations.device = base + ".dev";
        Destinations.deviceDetail = base + ".devDet";
        Destinations.alarmList = base + ".al";
        Destinations.pumpsList = base + ".pumps";
        Destinations.installation = base + ".inst";
        // The settings name the same destinations the listener subscribes to, which is how
        // Rig.Receive tells the layouts apart by the destination a frame came on.
        Rig.Settings.Alarm = Destinations.alarm;
        Rig.Settings.Bed = Destinations.bed;
        Rig.Settings.Device = Destinations.device;
        // Only DeviceDetail carries the PIN in the settings; Device, AlarmList and PumpsList are
        // subscribed with the PIN appended but configured without it.
        Rig.Settings.DeviceDetail = Destinations.deviceDetail + Pin; // the tile's answer destination
        Rig.Settings.AlarmList = Destinations.alarmList;
        Rig.Settings.PumpsList = Destinations.pumpsList;
        Rig.Settings.Pin = Pin;
        // Every ward bed gets a tile and a position, so bed, alarm and pump messages for any bed
        // of the ward have a tile to land on.
        for (const WardBed &bed : Ward.beds()) {
            Rig.MainWindow.AddTile(bed.name);
            Rig.Settings.Positions.append(bed.name);
        }

        Listener = Connect();
        for (const QString &d : {Destinations.alarm,
                                 Destinations.bed,
                                 Destinations.device + Pin,
                                 Destinations.deviceDetail + Pin,
                                 Destinations.alarmList + Pin,
                                 Destinations.pumpsList + Pin})
            Listener->Subscribe(d);
        // The subscriptions are in place once the broker has answered the
        // receipt of the last one.
        auto receipt = StompUtils::NewHeaders();
        // The "receipt" header asks the broker to answer with a RECEIPT frame carrying this id.
        receipt->Add(QStringLiteral("receipt"), QStringLiteral("subscribed"));
        Listener->Subscribe(Destinations.installation, amAuto, receipt);
        QElapsedTimer waited;
        waited.start();
        bool confirmed = false;
        // Receipt is polled for at most five seconds; a message sent before the subscriptions
        // exist would not be delivered, and Deliver would then time out.
        while (!confirmed && waited.elapsed() < 5000)
            confirmed = Listener->Receipt(QStringLiteral("subscribed"));
        ASSERT_TRUE(confirmed);
        // The sender connects only after the subscriptions are confirmed.
        Sender = Connect();
    }
    void TearDown() override { TStompParser::BedList().Clear(); }

    static StompClientPtr Connect()
    {
        // STOMP 1.0 with the guest login and an empty third argument; both connections are opened
        // the same way.
        return StompUtils::NewStomp(halvora::test::brokerHost(),
                                    halvora::test::brokerPort(),
                                    {},
                                    QStringLiteral("guest"),
                                    QStringLiteral("guest"),
                                    STOMP_Version_1_0);
    }

    // Sends the messages, then hands each frame that arrives to the parser
    // with the destination it was subscribed on.
    void Deliver(const QList<WardMessage> &aMessages)
    {
        // All messages go out before any is read, in the given order, so the listener receives
        // them as one batch.
        for (const WardMessage &m : aMessages) {
            auto headers = StompUtils::NewHeaders();
            for (const auto &kv : m.headers)
                headers->Add(kv.first, kv.second);
            Sender->Send(m.destination, m.body, headers);
        }
        QElapsedTimer waited;
        waited.start();
        int received = 0;
        // Each Receive waits up to 500 ms; failed or empty reads and frames other than MESSAGE,
        // such as a late RECEIPT, are skipped without counting, and the whole loop gives up after
        // ten seconds.
        while (received < aMessages.size() && waited.elapsed() < 10000) {
            StompFramePtr frame;
            if (!Listener->Receive(frame, 500) || !frame)
                continue;
            if (frame->Command() != u"MESSAGE")
                continue;
            ++received;
            // The installation destination carries the registration answers, which go through
            // ParseMessageWithResponse and are kept in arrival order; every other frame is routed
            // by Rig.Receive.
            const QString destination = frame->Headers()->Value(QStringLiteral("destination"));
            if (destination == Destinations.installation)
                Answers.push_back(Rig.Parser.ParseMessageWithResponse(frame));
            else
                Rig.Receive(frame, destination);
        }
        // Only MESSAGE frames are counted, so a message that never arrived fails here rather than
        // as a later, less clear expectation.
        ASSERT_EQ(received, aMessages.size());
        EXPECT_TRUE(Rig.Log.Errors.isEmpty()) << Rig.Log.Errors.join('\n').toStdString();
    }

    FakeTile &Tile(const QString &aBedName)
    {
        for (auto &tile : Rig.MainWindow.Tiles)
            if (tile->BedName() == aBedName)
                return *tile;
        // A reference cannot be empty, so an unknown bed name ends the test with an exception.
        throw std::runtime_error("no tile");
    }

    const QString Pin = QStringLiteral("7001");
    WardState Ward;
    WardDestinations Destinations;
    ParserRig Rig;
    StompClientPtr Listener;
    StompClientPtr Sender;
    // Owns the registration answers, in the order their frames arrived.
    std::vector<std::unique_ptr<TStompMessage>> Answers;
};

// The alarm test expects severity 2 as asMedium and status 3 as asSoundOff; of the two parameter
// blocks, the notification reports the first (SpO2, colour 255), while the alarm-list test expects
// the second (IMG).
WardAlarm SampleAlarm(const QString &aBedName)
{
    WardAlarm a;
    a.guid = "6f1c2a9e-0001";
    a.id = "A42";
    a.bedName = aBedName;
    a.description = "SpO2 low: 84 %";
    a.image = "help";
    a.startTime = "13/12 01:00:00";
    a.ward = "ICU";
    a.pinList = "7001,7002";
    a.severity = 2;
    a.status = 3;
    a.userCharge = "nurse";
    a.action = "check";
    a.parameters = {{"SpO2", "84", 255}, {"IMG", "x", 1}};
    return a;
}

TEST_F(ParserThroughBroker, AlarmDestinationMessages)
{
    const WardBed &bed = Ward.beds()[0];
    const WardAlarm alarm = SampleAlarm(bed.name);
    // The tile lists the alarm before delivery; the take-in-charge and status for this alarm id
    // are then expected on this tile.
    Tile(bed.name).ListAlarm(alarm.id);
    // A help call on the second bed, requested by pager 7002; its in-charge message is expected on
    // the main window rather than on a tile.
    WardHelpCall call{"G-9", "A43", Ward.beds()[1].name, "7002", "Anna", "01:02", true};
    // The keep-alive message must bring the counter from 5 back to 0.
    TKeepAlive::ResetCounterTo(5);
    Deliver({WardMessages::keepAlive(Destinations),
             WardMessages::alarmNotification(Destinations, alarm),
             WardMessages::takeInCharge(Destinations, alarm, "7002", "Mary", "01:03"),
             WardMessages::alarmStatus(Destinations, alarm),
             WardMessages::helpMeRequest(Destinations, call, ""),
             WardMessages::helpMeInCharge(Destinations, call, "7003", "Joe", "01:04"),
             WardMessages::pagerList(Destinations, Ward.nurses()),
             WardMessages::stationCommand(Destinations, Pin, "2.4.1", {true, 40, 6, 10})});

    EXPECT_EQ(TKeepAlive::GetCounter(), 0);
    // Of the alarm-destination messages only the notification is published as an alarm;
    // take-in-charge and status go to the bed's tile.
    ASSERT_EQ(Rig.Published.Alarms.size(), 1u);
    const TStompNotificationAlarmMessage &a = *Rig.Published.Alarms[0];
    EXPECT_EQ(a.AlarmGUID(), alarm.guid);
    EXPECT_EQ(a.AlarmId(), alarm.id);
    EXPECT_EQ(a.BedNumber(), bed.name);
    EXPECT_EQ(a.Description(), alarm.description);
    EXPECT_EQ(a.Severity(), asMedium);
    EXPECT_EQ(a.Status(), asSoundOff);
    EXPECT_EQ(a.ParameterName(), "SpO2");
    EXPECT_EQ(a.ParameterColor(), 255);
    EXPECT_EQ(a.ImageAlarm(), "help");
    EXPECT_EQ(a.Ward(), "ICU");

    FakeTile &tile = Tile(bed.name);
    ASSERT_EQ(tile.TakeInCharges.size(), 1u);
    EXPECT_EQ(tile.TakeInCharges[0]->UserTakeInCharge(), "Mary");
    EXPECT_EQ(tile.TakeInCharges[0]->TimeTakeInCharge(), "01:03");
    ASSERT_EQ(tile.Statuses.size(), 1u);
    EXPECT_EQ(tile.Statuses[0]->Status(), asSoundOff);

    FakeTile &helped = Tile(call.bedName);
    ASSERT_EQ(helped.CodeBlues.size(), 1u);
    EXPECT_EQ(helped.CodeBlues[0]->AlarmId(), call.alarmId);
    EXPECT_EQ(helped.CodeBlues[0]->RequestByPager(), "7002");
    ASSERT_EQ(Rig.MainWindow.HelpMeInCharge.size(), 1u);
    EXPECT_EQ(Rig.MainWindow.HelpMeInCharge[0].AlarmId, call.alarmId);
    EXPECT_EQ(Rig.MainWindow.HelpMeInCharge[0].BedName, call.bedName);
    // UserInfo joins the pager and the name of whoever took the help call in charge, as
    // "7003,Joe".
    EXPECT_EQ(Rig.MainWindow.HelpMeInCharge[0].UserInfo, "7003,Joe");

    // The second "^" field of an entry is what the tile shows: the nurse.
    for (const WardNurse &nurse : Ward.nurses()) {
        for (const QString &bedName : nurse.beds) {
            if (bedName.contains(u' '))
                continue; // cut at the blank: another bed name
            // A nurse may hold several beds; each bed name without a blank must show that nurse
            // among its tile's pagers.
            EXPECT_TRUE(Tile(bedName).Pagers.join(',').contains(nurse.name)) << bedName.toStdString();
        }
    }

    // mid(1) skips the first published entry, so only the station command's results are checked:
    // an app termination followed by a configuration.
    EXPECT_EQ(Rig.Published.Order.mid(1), (QStringList{"TAppTerminate", "TConfigurationMessage"}));
    ASSERT_EQ(Rig.Published.Configurations.size(), 1u);
    // The second value of the station command's settings, 40, arrives as the pumps list refresh
    // time.
    EXPECT_EQ(Rig.Published.Configurations[0]->ShowPumpsListRefreshTime(), 40);
}

TEST_F(ParserThroughBroker, ListDestinationsAndRegistration)
{
    QList<const WardAlarm *> alarms;
    WardAlarm first = SampleAlarm(Ward.beds()[2].name);
    WardAlarm second = SampleAlarm(Ward.beds()[3].name);
    second.id = "A44";
    // The list holds pointers to the locals first and second, which live until the end of the
    // test.
    alarms << &first << &second;
    // A fixed seed makes the generated real-time values the same on every run.
    QRandomGenerator random(7);
    const WardBed &bed = Ward.beds()[0];
    // pumpsBelow takes seconds: 24 * 3600 is one day.
    Deliver({WardMessages::bedList(Destinations, Ward.beds(), "5", "ICU"),
             WardMessages::deviceList(Destinations, Pin, bed),
             WardMessages::deviceRealTime(Destinations, Pin, &bed, bed.devices[0].id, random),
             WardMessages::alarmList(Destinations, Pin, "ICU", alarms),
             WardMessages::pumpsList(Destinations, Pin, "ICU", Ward.pumpsBelow(24 * 3600)),
             WardMessages::departmentList(Destinations, {"ICU", "CARDIO"}, "SE"),
             WardMessages::pinAnswer(Destinations, Pin)});

    for (const WardBed &b : Ward.beds()) {
        FakeTile &tile = Tile(b.name);
        ASSERT_EQ(tile.BedLists.size(), 1u) << b.name.toStdString();
        EXPECT_EQ(tile.BedLists[0]->BedID(), b.id);
        EXPECT_EQ(tile.BedLists[0]->PatientLastName(), b.patient.lastName);
        EXPECT_EQ(tile.BedLists[0]->SummaryStatus(), b.summaryStatus());
    }
    // The shared bed list gains exactly one entry per ward bed.
    EXPECT_EQ(TStompParser::BedList().Count(), Ward.beds().size());

    ASSERT_EQ(Rig.Published.DeviceLists.size(), 1u);
    EXPECT_EQ(Rig.Published.DeviceLists[0]->BedName(), bed.name);
    ASSERT_EQ(Rig.Published.DeviceLists[0]->DeviceList().size(), size_t(bed.devices.size()));
    EXPECT_EQ(Rig.Published.DeviceLists[0]->DeviceList()[0].Id(), bed.devices[0].id);

    ASSERT_EQ(Rig.Published.RealTimes.size(), 1u);
    EXPECT_EQ(Rig.Published.RealTimes[0]->BedName(), bed.name);
    EXPECT_FALSE(Rig.Published.RealTimes[0]->ParameterValues().empty());

    // Both published alarms come from the alarm list, in list order.
    ASSERT_EQ(Rig.Published.Alarms.size(), 2u);
    EXPECT_EQ(Rig.Published.Alarms[1]->AlarmId(), "A44");
    EXPECT_EQ(Rig.Published.Alarms[1]->Description(), second.description);
    EXPECT_EQ(Rig.Published.Alarms[1]->ParameterName(), "IMG") << "alarm list takes every shown block";

    ASSERT_EQ(Rig.Published.PumpLists.size(), 1u);
    EXPECT_EQ(Rig.Published.PumpLists[0].size(), size_t(Ward.pumpsBelow(24 * 3600).size()));

    // The department list was sent before the PIN answer, and Answers keeps arrival order.
    ASSERT_EQ(Answers.size(), 2u);
    auto *departments = dynamic_cast<TStompDepartmentMessage *>(Answers[0].get());
    ASSERT_NE(departments, nullptr);
    EXPECT_EQ(departments->DepartmentList(), "ICU,CARDIO");
    EXPECT_FALSE(Rig.Settings.ShowBedStatus);
    auto *pin = dynamic_cast<TStompPINMessage *>(Answers[1].get());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->PIN(), Pin);
}

} // namespace
