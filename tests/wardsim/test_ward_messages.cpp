/*
 * Builds each server message with WardMessages and reads its "f" header and item headers back with
 * the separate FieldReader, so fields are checked by position rather than by comparing whole
 * strings. One default WardDestinations and one sample alarm feed most tests, and generated
 * WardState wards supply the beds, devices and pumps. The tests fix the type code in field 0 and
 * the topic, which is often suffixed with a PIN. They also fix the item counts and the rule that
 * '|' and line breaks inside texts become blanks, so a later field cannot move.
 */
#include "FieldReader.h"
#include "wardsim/WardMessages.h"

#include <gtest/gtest.h>

using wardtest::nextField;
using wardtest::readFields;

namespace {

// The default destinations fix the topics expected below, e.g. "/topic/alarm" for keep-alives and
// "/topic/install" for PIN answers.
const WardDestinations kDest;

// Each field is given a distinct value so a field read at the wrong position shows up as a
// mismatch. The two parameters fill the first two parameter blocks of the notification.
WardAlarm sampleAlarm()
{
    WardAlarm a;
    a.guid = "G-1";
    a.id = "A17";
    a.bedName = "BED03";
    a.description = "SpO2 Low";
    a.image = "Occlusion_06";
    a.startTime = "2026/12/13 01:02:03";
    a.ward = "ICU";
    a.severity = 2;
    a.status = 4;
    a.userCharge = "Station 7001";
    a.action = "check line";
    a.parameters = {{"SpO2", "84 %", 255}, {"IMG", "x", 0}};
    return a;
}

} // namespace

TEST(WardMessages, KeepAliveAndRegistrationAnswers)
{
    const WardMessage k = WardMessages::keepAlive(kDest);
    EXPECT_EQ(k.destination, "/topic/alarm");
    // The keep-alive is a fixed text: type 1, empty fields, then "-1" and "0" followed by five
    // empty fields.
    EXPECT_EQ(k.header("f"), "1||||-1|0|||||");

    // The departments are joined by commas into field 2, and the last argument lands in field 3.
    const auto deps = readFields(WardMessages::departmentList(kDest, {"ICU", "CARDIO"}, "SE").header("f"), 4);
    EXPECT_EQ(deps[0], "10");
    EXPECT_EQ(deps[2], "ICU,CARDIO");
    EXPECT_EQ(deps[3], "SE");
    // With no value for the last argument, field 3 is still present but empty.
    EXPECT_EQ(readFields(WardMessages::departmentList(kDest, {"ICU"}, {}).header("f"), 4)[3], "");

    const WardMessage pin = WardMessages::pinAnswer(kDest, "7001");
    EXPECT_EQ(pin.destination, "/topic/install");
    const auto p = readFields(pin.header("f"), 3);
    EXPECT_EQ(p[0], "11");
    EXPECT_EQ(p[2], "7001");
}

TEST(WardMessages, AlarmNotificationFieldsAtTheirPositions)
{
    const WardMessage m = WardMessages::alarmNotification(kDest, sampleAlarm());
    EXPECT_EQ(m.header("alert"), "SpO2 Low");
    const auto f = readFields(m.header("f"), 43); // type + 42 fields, all read: the list ends with "|"
    EXPECT_EQ(f[0], "0");
    EXPECT_EQ(f[2], "G-1");
    EXPECT_EQ(f[3], "BED03");
    EXPECT_EQ(f[4], "2026/12/13 01:02:03");
    // The image name is written with a leading '@'.
    EXPECT_EQ(f[6], "@Occlusion_06");
    EXPECT_EQ(f[7], "SpO2");
    EXPECT_EQ(f[8], "84 %");
    // The parameter blocks are five fields wide from field 7: SpO2 fills 7 to 11 and IMG fills 12
    // to 16. Each ends with "1" whatever the third value (255 or 0).
    EXPECT_EQ(f[10], "255");
    EXPECT_EQ(f[11], "1");
    EXPECT_EQ(f[12], "IMG");
    EXPECT_EQ(f[16], "1");
    EXPECT_EQ(f[21], ""); // third block not shown
    EXPECT_EQ(f[27], "ICU");
    EXPECT_EQ(f[28], "2");
    EXPECT_EQ(f[30], "4");
    EXPECT_EQ(f[33], "Station 7001");
    EXPECT_EQ(f[37], "check line");
    EXPECT_EQ(f[38], "A17");
}

TEST(WardMessages, FieldSeparatorsAndLineBreaksInTextsCannotShiftFields)
{
    WardAlarm a = sampleAlarm();
    a.description = "line1\nline2";
    a.action = "a|b";
    const WardMessage m = WardMessages::alarmNotification(kDest, a);
    // The line break in the description must not reach the "alert" header either.
    EXPECT_FALSE(m.header("alert").contains('\n'));
    const auto f = readFields(m.header("f"), 43);
    // The '|' in the action becomes a blank, so field 38 still holds the alarm id.
    EXPECT_EQ(f[37], "a b");
    EXPECT_EQ(f[38], "A17");

    WardBed bed;
    bed.id = "1001";
    bed.name = "BED01";
    bed.patient = {"Ugo", "Vannozzi", "PT1", "notes|with\nbreak"};
    const auto b = readFields(WardMessages::bedList(kDest, {bed}, "1", "ICU").header("bed0"), 17);
    EXPECT_EQ(b[12], "PT1");
    // In a bed item, both the '|' and the line break of the notes become single blanks, so fields
    // 14 and 15 keep their places.
    EXPECT_EQ(b[13], "notes with break");
    EXPECT_EQ(b[15], "200");
}

TEST(WardMessages, AlarmListItemsStartWithTheirDescription)
{
    const WardAlarm a = sampleAlarm();
    // The same alarm is passed twice; both copies are counted, and the topic is "/topic/al"
    // followed by the PIN.
    const WardMessage m = WardMessages::alarmList(kDest, "7001", "ICU", {&a, &a});
    EXPECT_EQ(m.destination, "/topic/al7001");
    EXPECT_EQ(readFields(m.header("f"), 5)[4], "2");
    QString item = m.header("al1");
    // Item al1 is the second copy, since items are numbered from 0.
    EXPECT_EQ(nextField(item, '|'), "SpO2 Low");
    const auto f = readFields(item, 42);
    EXPECT_EQ(f[1], "G-1");  // field 2 of the notification layout
    EXPECT_EQ(f[37], "A17"); // field 38
}

TEST(WardMessages, BedListCountAndItems)
{
    // A generated ward of three beds, whose names and patients come from WardState.
    WardState ward(WardOptions{.beds = 3});
    const WardMessage m = WardMessages::bedList(kDest, ward.beds(), "1", "ICU");
    EXPECT_EQ(m.destination, "/topic/bed");
    EXPECT_EQ(readFields(m.header("f"), 5)[4], "3");
    // Items run bed0 to bed2, so bed3 must be absent.
    EXPECT_TRUE(m.header("bed3").isEmpty());
    const WardBed &bed = ward.beds()[1];
    const auto f = readFields(m.header("bed1"), 17);
    EXPECT_EQ(f[0], bed.id);
    EXPECT_EQ(f[1], bed.name);
    EXPECT_EQ(f[4], bed.patient.firstName);
    EXPECT_EQ(f[5], bed.patient.lastName);
    EXPECT_EQ(f[6].toInt(), bed.devices.size()); // all connected at start
    EXPECT_EQ(f[7], "0");
    EXPECT_EQ(f[9], "0");
    EXPECT_EQ(f[10], "0");
    EXPECT_EQ(f[12], bed.patient.id);
    EXPECT_EQ(f[14], bed.monitorId());
    // A generated bed gives "100" in field 15, while the hand-built bed earlier gives "200", so
    // this field follows the bed's data.
    EXPECT_EQ(f[15], "100");
    EXPECT_FALSE(bed.name.contains(' ')) << "bed names are cut at a blank by help-me and pager lists";
}

TEST(WardMessages, DeviceListAndRealTime)
{
    WardState ward(WardOptions{.beds = 2});
    const WardBed &bed = ward.beds()[0];
    const WardMessage list = WardMessages::deviceList(kDest, "7001", bed);
    EXPECT_EQ(list.destination, "/topic/dev7001");
    // Field 4 of the device list is the item count, one dev%1 header per device of the bed.
    EXPECT_EQ(readFields(list.header("f"), 5)[4].toInt(), bed.devices.size());
    for (int i = 0; i < bed.devices.size(); ++i) {
        const auto f = readFields(list.header(QStringLiteral("dev%1").arg(i)), 14);
        EXPECT_EQ(f[0], bed.id);
        EXPECT_EQ(f[2], bed.devices[i].id);
        EXPECT_EQ(f[4], "100");
        // Field 11 is "Y" for a gateway and "N" for any other device.
        EXPECT_EQ(f[11], bed.devices[i].isGateway() ? "Y" : "N");
        EXPECT_EQ(f[12], bed.devices[i].pumpNumber);
    }

    // Real time: eight fixed fields, then groups of name, value, device, type, unused.
    auto groupsOf = [&](const QString &deviceId) {
        QString f = WardMessages::deviceRealTime(kDest, "7001", &bed, deviceId, ward.random()).header("f");
        // Field 1 carries the bed id and field 3 the requested device id; the first nine fields
        // are the type and the eight fixed fields.
        const auto head = readFields(f, 9);
        EXPECT_EQ(head[1], bed.id);
        EXPECT_EQ(head[3], deviceId);
        for (int i = 0; i < 9; ++i)
            nextField(f, '|');
        int values = 0;
        // Each pass reads two fields and counts one value, then, if text remains, reads three more
        // and counts again. A tail of a single name|value pair therefore yields 1.
        while (!f.isEmpty()) {
            nextField(f, '|');
            nextField(f, '|');
            ++values;
            if (!f.isEmpty()) {
                nextField(f, '|');
                nextField(f, '|');
                nextField(f, '|');
                ++values;
            }
        }
        return values;
    };
    // The loop keeps the last pump of the bed; ASSERT stops the test if the generated bed has
    // none.
    const WardDevice *pump = nullptr;
    for (const auto &d : bed.devices)
        if (d.isPump())
            pump = &d;
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(groupsOf(pump->id), 1) << "a simple device shows one value";
    EXPECT_GE(groupsOf(bed.monitorId()), 8) << "a monitor shows several parameter groups";
    // Without a bed, field 1, which holds the bed id elsewhere, is empty, and building the message
    // does not fail.
    const WardMessage none = WardMessages::deviceRealTime(kDest, "7001", nullptr, "9", ward.random());
    EXPECT_EQ(readFields(none.header("f"), 2)[1], "");
}

TEST(WardMessages, StationCommandCarriesVersionAndPumpSettings)
{
    // The pump settings {true, 45, 8, 12} fill fields 46 to 49, with the flag written as "1"; the
    // version sits in field 44.
    const WardMessage m = WardMessages::stationCommand(kDest, "7001", "2.4.1", {true, 45, 8, 12});
    const auto f = readFields(m.header("f"), 50);
    EXPECT_EQ(f[0], "12");
    EXPECT_EQ(f[1], "7001");
    EXPECT_EQ(f[44], "2.4.1");
    EXPECT_EQ(f[46], "1");
    EXPECT_EQ(f[47], "45");
    EXPECT_EQ(f[48], "8");
    EXPECT_EQ(f[49], "12");
}

TEST(WardMessages, TakeInChargeAndHelpCalls)
{
    WardAlarm a = sampleAlarm();
    // With an empty PIN list, the take-in-charge message still has to be built.
    a.pinList.clear();
    const QString take = WardMessages::takeInCharge(kDest, a, "7001", "Station 7001", "T").header("f");
    // The take-in-charge must not reuse the help-me or code-blue texts, nor the empty tail of a
    // keep-alive.
    EXPECT_FALSE(take.contains("help_me") || take.contains("code_blue") || take.contains("|||-1|0|||||"));
    // Field 3 is a '^' record: alarm id, an unchecked part, PIN, user, and finally the time.
    QString charge = readFields(take, 4)[3];
    EXPECT_EQ(nextField(charge, '^'), "A17");
    nextField(charge, '^');
    EXPECT_EQ(nextField(charge, '^'), "7001");
    EXPECT_EQ(nextField(charge, '^'), "Station 7001");
    EXPECT_EQ(charge, "T");

    // With its last member true, the call produces type 14; the same call with false produces type
    // 3, as checked just below.
    const WardHelpCall call{"HG", "HM5", "BED02", "7002", "Station 7002", "TIME", true};
    const auto f = readFields(WardMessages::helpMeRequest(kDest, call, {}).header("f"), 4);
    EXPECT_EQ(f[0], "14");
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(f[2], "7002,Station 7002");
    EXPECT_EQ(f[2].section(',', 1).section(' ', 1, 1), "7002") << "the requester's PIN is the user's second word";
    // The record is guid^^bed^time^^help id, with two parts left empty.
    EXPECT_EQ(f[3], "HG^^BED02^TIME^^HM5");
    EXPECT_EQ(
        readFields(WardMessages::helpMeRequest(kDest, {"HG", "HM5", "BED02", "7", "u", "t", false}, {}).header("f"),
                   1)[0],
        "3");

    const QString inCharge = WardMessages::helpMeInCharge(kDest, call, "7001", "Station 7001", "NOW").header("f");
    EXPECT_TRUE(inCharge.startsWith("1|"));
    EXPECT_TRUE(inCharge.contains("code_blue"));
    // Field 6 is a '^' record: guid, then "PIN,user" of the station taking it, time, an unchecked
    // part, bed and help id.
    QString rec = readFields(inCharge, 7)[6];
    EXPECT_EQ(nextField(rec, '^'), "HG");
    EXPECT_EQ(nextField(rec, '^'), "7001,Station 7001");
    EXPECT_EQ(nextField(rec, '^'), "NOW");
    nextField(rec, '^');
    EXPECT_EQ(nextField(rec, '^'), "BED02");
    EXPECT_EQ(rec, "HM5");
}

TEST(WardMessages, PagerListNamesEveryBedOfEveryNurse)
{
    const QList<WardNurse> nurses{{"500", "Anna R.", {"BED01", "BED06"}}, {"501", "Marco T.", {"BED02"}}};
    // After the type "8" and one skipped field, the rest is a comma-separated list. Each entry
    // skips one '^' part, takes the pager name, skips to '#', and then lists the bed names joined
    // by '$'.
    QString f = WardMessages::pagerList(kDest, nurses).header("f");
    EXPECT_EQ(nextField(f, '|'), "8");
    nextField(f, '|');
    QMap<QString, QString> pagerOfBed;
    for (QString entry : f.split(',')) {
        nextField(entry, '^');
        const QString pager = nextField(entry, '^');
        nextField(entry, '#');
        const QStringList beds = entry.contains('$') ? entry.split('$') : QStringList{entry};
        for (const auto &b : beds)
            pagerOfBed[b] = pager;
    }
    EXPECT_EQ(pagerOfBed.value("BED01"), "Anna R.");
    EXPECT_EQ(pagerOfBed.value("BED06"), "Anna R.");
    EXPECT_EQ(pagerOfBed.value("BED02"), "Marco T.");
}

TEST(WardMessages, PumpsListItemsHaveSevenParts)
{
    WardState ward(WardOptions{.beds = 4});
    // 24 * 3600 is one day in seconds, the same unit as remainingSeconds.
    const auto pumps = ward.pumpsBelow(24 * 3600);
    ASSERT_FALSE(pumps.isEmpty());
    const WardMessage m = WardMessages::pumpsList(kDest, "7001", "ICU", pumps);
    EXPECT_EQ(m.destination, "/topic/pumpslist7001");
    EXPECT_EQ(readFields(m.header("f"), 5)[4].toInt(), pumps.size());
    // Exactly seven parts means the item carries no trailing '|'.
    const QStringList items = m.header("pump0").split('|');
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[1], pumps[0].bed->name);
    const int s = pumps[0].pump->remainingSeconds;
    // Parts 4 to 6 are hours, minutes and seconds, e.g. 1, 30, 15 gives 3600 + 1800 + 15 = 5415
    // seconds.
    EXPECT_EQ(items[4].toInt() * 3600 + items[5].toInt() * 60 + items[6].toInt(), s);
}
