/*
 * Tests WardServer directly, without a broker: header pairs go through readWardRequest into
 * handle, and the tests check the header fields of the messages it returns. The fixture pairs a
 * six-bed WardState with a server built on it, so a request's effect shows either in the ward
 * state or in a later bed list. raiseAlarm and changeStatus set up open alarms that later requests
 * act on, and takeNotes returns the server's notes about requests it turned down. readFields is
 * always given how many fields the test goes on to read.
 */
#include "FieldReader.h"
#include "wardsim/WardServer.h"

#include <gtest/gtest.h>

using wardtest::nextField;
using wardtest::readFields;

namespace {

class WardServerTest : public ::testing::Test {
protected:
    // Six beds, so bed indices 0 to 5 are valid throughout these tests.
    WardState ward{WardOptions{.beds = 6}};
    // Declared after ward, so ward is fully constructed before the server is built from it.
    WardServer server{ward, WardServerOptions{}};

    // Keys are converted from Latin-1 in the order given. An empty result means the server sent no
    // reply. The body defaults to "echo", which ordinary requests carry; the confirmation test
    // passes "alarm" instead.
    QList<WardMessage> ask(std::initializer_list<std::pair<const char *, QString>> pairs, const QString &body = "echo")
    {
        QList<QPair<QString, QString>> headers;
        for (const auto &[k, v] : pairs)
            headers.append({QString::fromLatin1(k), v});
        return server.handle(readWardRequest(headers, body));
    }
    // Bed-list item i of a fresh bed list.
    QStringList bedItem(int i)
    {
        // Asks for the whole ICU bed list on each call, so the item reflects every change made so
        // far. value(0) avoids indexing an empty list if the server did not answer.
        const auto out = ask({{"bed", "1"}, {"dep", "ICU"}, {"showAllBed", "1"}});
        return readFields(out.value(0).header(QStringLiteral("bed%1").arg(i)), 17);
    }
};

} // namespace

TEST_F(WardServerTest, RegistrationHandsOutOneStablePinPerStation)
{
    // Step one (ip "1") answers with the department list in field 2.
    const auto step1 = ask({{"ip", "1"}, {"mac", "GUID-A"}});
    ASSERT_EQ(step1.size(), 1);
    EXPECT_EQ(readFields(step1[0].header("f"), 3)[2], "ICU,CARDIO,SURGERY");

    // Step two (ip "2") names a department and gets the station's PIN back in field 2.
    auto pinOf = [&](const char *guid) {
        const auto out = ask({{"ip", "2"}, {"mac", guid}, {"dep", "ICU"}});
        return readFields(out.value(0).header("f"), 3)[2];
    };
    const QString a = pinOf("GUID-A");
    const QString b = pinOf("GUID-B");
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    // Asking again with the first GUID must return the PIN it already had, not a new one.
    EXPECT_EQ(pinOf("GUID-A"), a);
}

TEST_F(WardServerTest, VersionIsAnsweredForThatStationOnly)
{
    // The station sends a four-part version, but field 44 of the 45-field answer is checked
    // against the three-part "2.4.1". The device name is stored on the station record for pager
    // 7001.
    const auto out = ask({{"vers", "2.4.1.0"}, {"pager", "7001"}, {"Device", "HLV - [DESK1]"}});
    ASSERT_EQ(out.size(), 1);
    const auto f = readFields(out[0].header("f"), 45);
    EXPECT_EQ(f[0], "12");
    EXPECT_EQ(f[1], "7001");
    EXPECT_EQ(f[44], "2.4.1");
    EXPECT_EQ(ward.station("7001")->deviceName, "HLV - [DESK1]");
    // With an empty pager the version request gets no answer at all.
    EXPECT_TRUE(ask({{"vers", "2.4.1.0"}, {"pager", ""}}).isEmpty());
}

TEST_F(WardServerTest, PatientSaveAndDischargeShowInTheNextBedList)
{
    const QString bedName = ward.beds()[2].name;
    // A patient save (ch "11") produces no reply. Its effect only shows in the next bed list.
    EXPECT_TRUE(ask({{"ch", "11"},
                     {"pager", "7001"},
                     {"bedname", bedName},
                     {"patientname", "Tecla"},
                     {"patientsurname", "Rondelli"},
                     {"patientid", "PT-NEW"},
                     {"patientnotes", "Fall risk"},
                     {"patientmsgex", ""},
                     {"patientapplastupd", "hlv"}})
                    .isEmpty());
    auto item = bedItem(2);
    EXPECT_EQ(item[1], bedName);
    EXPECT_EQ(item[4], "Tecla");
    EXPECT_EQ(item[5], "Rondelli");
    EXPECT_EQ(item[12], "PT-NEW");
    EXPECT_EQ(item[13], "Fall risk");

    // The same patient id cannot lie in a second bed.
    ask({{"ch", "11"},
         {"pager", "7001"},
         {"bedname", ward.beds()[0].name},
         {"patientname", "X"},
         {"patientsurname", "Y"},
         {"patientid", "PT-NEW"},
         {"patientnotes", ""}});
    // The second save reuses "PT-NEW" on bed 0. Bed 0 must not take that id, and the refusal is
    // left as a note starting "patient not saved:".
    EXPECT_NE(bedItem(0)[12], "PT-NEW");
    EXPECT_EQ(server.takeNotes().value(0).left(18), "patient not saved:");

    // Saving all-empty fields onto the same bed clears the patient shown there.
    ask({{"ch", "11"},
         {"pager", "7001"},
         {"bedname", bedName},
         {"patientname", ""},
         {"patientsurname", ""},
         {"patientid", ""},
         {"patientnotes", ""}});
    item = bedItem(2);
    EXPECT_EQ(item[4], "");
    EXPECT_EQ(item[12], "");
}

TEST_F(WardServerTest, TakeInChargeOfAKnownAlarmIsAnnouncedToAll)
{
    // Addressed to two pins. Field 2 of the alarm holds its GUID and field 38 its id; later
    // requests need both.
    const auto raised = server.raiseAlarm("spo2_low", ward.beds()[0].name, {{"pins", "7001,7002"}});
    ASSERT_EQ(raised.size(), 1);
    const auto f = readFields(raised[0].header("f"), 39);
    const QString guid = f[2], id = f[38];

    // Taking in charge refers to the alarm by GUID. The answer's field 3 is a '^'-separated record
    // of the alarm id, one skipped field, then the PIN taking charge.
    const auto out = ask({{"ch", "1"}, {"guid", guid}, {"pager", "7002"}});
    ASSERT_EQ(out.size(), 1);
    const auto t = readFields(out[0].header("f"), 4);
    EXPECT_EQ(t[0], "1");
    EXPECT_EQ(t[1], "") << "to every station";
    QString charge = t[3];
    EXPECT_EQ(nextField(charge, '^'), id);
    nextField(charge, '^');
    EXPECT_EQ(nextField(charge, '^'), "7002");

    // An unknown GUID gets no reply, only a note naming that GUID.
    EXPECT_TRUE(ask({{"ch", "1"}, {"guid", "NO-SUCH"}, {"pager", "7002"}}).isEmpty());
    EXPECT_EQ(server.takeNotes(), QStringList{"no alarm with GUID 'NO-SUCH'"});
}

TEST_F(WardServerTest, HelpMeAndCodeBlueRoundTrip)
{
    const WardBed &bed = ward.beds()[1];
    // Raised with no pins.
    const auto raised = server.raiseAlarm("hr_high", bed.name);
    const QString alarmGuid = readFields(raised[0].header("f"), 3)[2];
    const QString alarmId = readFields(raised[0].header("f"), 39)[38];

    // A help-me (hl "1") names the alarm by GUID. The reply is type "3", and field 2 reads
    // "PIN,Station PIN" for the requester.
    const auto help = ask({{"guid", alarmGuid}, {"hl", "1"}, {"pager", "7001"}});
    ASSERT_EQ(help.size(), 1);
    const auto h = readFields(help[0].header("f"), 4);
    EXPECT_EQ(h[0], "3");
    EXPECT_EQ(h[2], "7001,Station 7001");
    QString rec = h[3];
    const QString callGuid = nextField(rec, '^');
    nextField(rec, '^');
    EXPECT_EQ(nextField(rec, '^'), bed.name);
    nextField(rec, '^');
    nextField(rec, '^');
    // After five '^' fields the remainder is the call's own id, which must differ from the alarm's
    // id.
    EXPECT_NE(rec, alarmId) << "the call is a row of its own on the tile";

    // chhl "1" takes the help call in charge by the call's GUID. The notice names the kind, pairs
    // the GUID with the taker's PIN, and ends with the bed name and the call id.
    const auto taken = ask({{"guid", callGuid}, {"chhl", "1"}, {"pager", "7002"}});
    ASSERT_EQ(taken.size(), 1);
    const QString tf = taken[0].header("f");
    EXPECT_TRUE(tf.contains("help_me"));
    EXPECT_FALSE(tf.contains("code_blue"));
    EXPECT_TRUE(tf.contains(callGuid + "^7002,"));
    EXPECT_TRUE(tf.endsWith("^" + bed.name + "^" + rec + "|"));

    // A code blue (hl "2") names the bed by id rather than an alarm, and is answered with type
    // "14".
    const auto blue = ask({{"hl", "2"}, {"pager", "7001"}, {"bedid", bed.id}});
    ASSERT_EQ(blue.size(), 1);
    EXPECT_EQ(readFields(blue[0].header("f"), 1)[0], "14");
    QString blueRec = readFields(blue[0].header("f"), 4)[3];
    const auto blueTaken = ask({{"guid", nextField(blueRec, '^')}, {"chhl", "1"}, {"pager", "7001"}});
    ASSERT_EQ(blueTaken.size(), 1);
    EXPECT_TRUE(blueTaken[0].header("f").contains("code_blue"));

    // A bed id that matches no bed gets no answer.
    EXPECT_TRUE(ask({{"hl", "2"}, {"pager", "7001"}, {"bedid", "no bed"}}).isEmpty());
}

TEST_F(WardServerTest, AlarmListHoldsOpenAlarmsAddressedToTheStation)
{
    // "other" goes to pin 70011, which begins with 7001, so the list must match whole pins and not
    // prefixes. "all" has no pins, and "closed" gets status 5, which the list leaves out.
    server.raiseAlarm("spo2_low", ward.beds()[0].name, {{"id", "mine"}, {"pins", "7001"}});
    server.raiseAlarm("spo2_low", ward.beds()[0].name, {{"id", "other"}, {"pins", "70011"}});
    server.raiseAlarm("spo2_low", ward.beds()[0].name, {{"id", "all"}});
    server.raiseAlarm("spo2_low", ward.beds()[0].name, {{"id", "closed"}});
    server.changeStatus("closed", 5);
    const auto out = ask({{"al", "3"}, {"dep", "ICU"}, {"pager", "7001"}, {"showAllAl", "1"}});
    ASSERT_EQ(out.size(), 1);
    // Field 4 holds the count, and the expected ids "mine" then "all" keep the order in which the
    // alarms were raised.
    EXPECT_EQ(readFields(out[0].header("f"), 5)[4], "2");
    QStringList ids;
    for (int i = 0; i < 2; ++i)
        ids << readFields(out[0].header(QStringLiteral("al%1").arg(i)), 39)[38];
    EXPECT_EQ(ids, (QStringList{"mine", "all"}));
}

TEST_F(WardServerTest, EchoesAndConfirmationsAreRecordedPerStation)
{
    // The station was never registered; these requests alone create its record. Requests with opz
    // and body "echo" count as echoes.
    ask({{"datereceive", "2026/12/13 01:00:00"}, {"guid", "t"}, {"pager", "7001"}, {"opz", ""}}, "echo");
    ask({{"datereceive", "2026/12/13 01:00:05"}, {"guid", "t"}, {"pager", "7001"}, {"opz", ""}}, "echo");
    // Body "alarm" with no opz counts as a technical confirmation and is recorded by its GUID.
    ask({{"datereceive", "2026/12/13 01:00:06"}, {"guid", "ALARM-G"}, {"pager", "7001"}}, "alarm");
    ASSERT_NE(ward.station("7001"), nullptr);
    EXPECT_EQ(ward.station("7001")->echoes, 2);
    EXPECT_EQ(ward.station("7001")->confirmations, QStringList{"ALARM-G"});
}

TEST_F(WardServerTest, PumpsCountDownIntoTheNearlyEmptyList)
{
    const auto all = ward.pumpsBelow(24 * 3600);
    ASSERT_FALSE(all.isEmpty());
    const QString first = all[0].pump->id;
    // all[0] is taken as the pump with the least time left. Advancing by its time minus 30 leaves
    // it exactly 30 seconds short.
    ward.advanceSeconds(all[0].pump->remainingSeconds - 30);
    const auto pumps = ward.pumpsBelow(3600);
    ASSERT_FALSE(pumps.isEmpty());
    EXPECT_EQ(pumps[0].pump->id, first);
    EXPECT_EQ(pumps[0].pump->remainingSeconds, 30);
    // The nearly-empty list must be ordered by time left, shortest first.
    for (int i = 1; i < pumps.size(); ++i)
        EXPECT_LE(pumps[i - 1].pump->remainingSeconds, pumps[i].pump->remainingSeconds);
    // ch "103" asks for the pumps list; its count in field 4 must match the one-hour list.
    const auto out = ask({{"ch", "103"}, {"dep", "ICU"}, {"pager", "7001"}});
    EXPECT_EQ(readFields(out.value(0).header("f"), 5)[4].toInt(), pumps.size());
}

TEST_F(WardServerTest, LiveWardRaisesSilencesAndClosesAlarms)
{
    WardServerOptions busy;
    busy.liveAlarmsPerMinute = 60; // one per second
    WardServer live(ward, busy);
    // Recording a version for 7001 makes it a station the live ward addresses alarms to.
    ward.recordVersion("7001", "2.4.1", "HLV - [DESK1]");
    QSet<QString> types;
    QSet<QString> alarmPins;
    qint64 now = 1'000'000;
    // 600 ticks one simulated second apart cover ten minutes. Field 0 of each message is its type,
    // and for type "0" field 1 is the addressed pin, empty for every station.
    for (int s = 0; s < 600; ++s, now += 1000)
        for (const auto &m : live.liveTick(now)) {
            const auto f = readFields(m.header("f"), 2);
            types << f[0];
            if (f[0] == "0")
                alarmPins << f[1];
        }
    EXPECT_TRUE(types.contains("0"));
    EXPECT_EQ(alarmPins, (QSet<QString>{"", "7001"})) << "alarms for everyone and for the listening station";
    EXPECT_TRUE(types.contains("7"));
    EXPECT_TRUE(types.contains("3") || types.contains("14")) << "an occasional help-me from another station";
}
