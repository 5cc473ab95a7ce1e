// Messages of the alarm destination and the alarm list.

#include "ParserFakes.h"

#include "protocol/uKeepAlive.h"

#include <gtest/gtest.h>

using namespace parser_test;

namespace {

// Alarm list frames arrive on this queue instead of /topic/alarm.
const QString AlarmListQueue = QStringLiteral("/topic/al101");

// A notification with a SpO2 block shown first and an IMG block shown second.
QMap<int, QString> SpO2AndImgFields()
{
    // As the tests below read it, fields 7 to 10 are the SpO2 block (name, value, colour 255) and
    // 12 to 15 the IMG block (colour 7). Field 3 is the bed, 6 the picture field, 28 the severity,
    // 30 the status and 38 the alarm id.
    return {{1, "101,102"},
            {2, "GUID-1"},
            {3, "Bed1"},
            {4, "12/12 10.00.00"},
            {6, "@SpO2_Alarm.png"},
            {7, "SpO2"},
            {8, "85"},
            {10, "255"},
            {11, "1"},
            {12, "IMG"},
            {13, "pic"},
            {15, "7"},
            {16, "1"},
            {17, "HR"},
            {18, "140"},
            {20, "9"},
            {21, "0"},
            {27, "ICU"},
            {28, "1"},
            {30, "2"},
            {33, "nurse1"},
            {37, "act"},
            {38, "A-1"}};
}

// The fixture builds a fresh rig for each test, so tiles, log lines and bus records never carry
// over.
class ParserAlarms : public ::testing::Test {
protected:
    ParserRig Rig;
};

TEST_F(ParserAlarms, KeepAliveResetsCounterAndIsNoTakeInCharge)
{
    FakeTile &tile = Rig.MainWindow.AddTile("Bed1");
    // The tile lists an empty alarm id, which a take-in-charge with no id could reach; the test
    // checks that the keep-alive does not.
    tile.ListAlarm("");
    TKeepAlive::ResetCounterTo(7);
    // Only the exact text "1||||-1|0|||||" resets the counter to 0, and it is logged with the
    // prefix "RX KEEPALIVE:".
    Rig.Receive(Frame({{"f", "1||||-1|0|||||"}}));
    EXPECT_EQ(TKeepAlive::GetCounter(), 0);
    EXPECT_TRUE(tile.TakeInCharges.empty());
    ASSERT_FALSE(Rig.Log.Debugs.isEmpty());
    // The logged frame shows newlines as [LF] and keeps its trailing NUL.
    EXPECT_EQ(Rig.Log.Debugs.first(),
              "RX KEEPALIVE: MESSAGE[LF]destination:/topic/alarm[LF]f:1||||-1|0|||||[LF][LF]" + QString(QChar(0)));

    TKeepAlive::ResetCounterTo(7);
    // With one "|" fewer it is an ordinary type 1 frame: the counter stays at 7 and the frame is
    // logged under "RX:".
    Rig.Receive(Frame({{"f", "1||||-1|0||||"}}));
    EXPECT_EQ(TKeepAlive::GetCounter(), 7) << "only the exact keep-alive resets";
    EXPECT_TRUE(Rig.Log.Debugs.last().startsWith("RX: MESSAGE[LF]")) << Rig.Log.Debugs.last().toStdString();
    EXPECT_TRUE(Rig.Log.Errors.isEmpty());
}

TEST_F(ParserAlarms, NotificationFillsRecordAndSkipsImgBlock)
{
    // "0|" makes this a notification, and the alert header becomes its Description.
    Rig.Receive(Frame({{"f", "0|" + AlarmFields(SpO2AndImgFields())}, {"alert", "Desaturation"}}));
    ASSERT_EQ(Rig.Published.Alarms.size(), 1u);
    const TStompNotificationAlarmMessage &a = *Rig.Published.Alarms[0];
    EXPECT_EQ(a.AlarmGUID(), "GUID-1");
    EXPECT_EQ(a.PinList(), "101,102");
    EXPECT_EQ(a.BedNumber(), "Bed1");
    EXPECT_EQ(a.Description(), "Desaturation");
    EXPECT_EQ(a.AlarmId(), "A-1");
    EXPECT_EQ(a.TimeStart(), "12/12 10.00.00");
    EXPECT_EQ(a.ParameterName(), "SpO2");
    EXPECT_EQ(a.ParameterValue(), "85");
    EXPECT_EQ(a.ParameterColor(), 255);
    // Severity code "1" from field 28 gives asHigh, and status code "2" from field 30 gives
    // asSilence, as in the table of SeverityAndStatusCodes.
    EXPECT_EQ(a.Severity(), asHigh);
    EXPECT_EQ(a.Status(), asSilence);
    EXPECT_EQ(a.Ward(), "ICU");
    EXPECT_EQ(a.UserCharge(), "nurse1");
    EXPECT_EQ(a.Action(), "act");
    // "@SpO2_Alarm.png" becomes "spo2_alarm": the "@" and ".png" are dropped and the rest is
    // lower-cased.
    EXPECT_EQ(a.ImageAlarm(), "spo2_alarm");
    EXPECT_TRUE(a.TimeAlarmReceived().isValid());
    // The second debug line, after the "RX:" line, comes from the alarm parse.
    EXPECT_EQ(Rig.Log.Debugs[1].left(11), "ParseAlarm:");
}

// An alarm's moment is when its frame arrived, as the listener read it; only
// a frame without that moment is stamped with the time of parsing.
TEST_F(ParserAlarms, AlarmsAreStampedWithTheMomentTheirFrameArrived)
{
    // Ninety seconds in the past, so the arrival moment cannot be mistaken for the time of
    // parsing.
    const QDateTime arrived = QDateTime::currentDateTime().addSecs(-90);
    const QString item = "Desat|" + AlarmFields(SpO2AndImgFields());
    // Direct calls pass the arrival moment as the third argument; Receive passes none.
    Rig.Parser.ParseMessageWithEvent(Frame({{"f", "0|" + AlarmFields(SpO2AndImgFields())}}), "/topic/alarm", arrived);
    // The list header "3|ICU|101||1|" announces one item, and item al0 is the description followed
    // by the alarm fields.
    Rig.Parser.ParseMessageWithEvent(
        Frame({{"f", "3|ICU|101||1|"}, {"al0", item}}, AlarmListQueue), AlarmListQueue, arrived);
    const QDateTime before = QDateTime::currentDateTime();
    Rig.Receive(Frame({{"f", "0|" + AlarmFields(SpO2AndImgFields())}}));
    ASSERT_EQ(Rig.Published.Alarms.size(), 3u);
    EXPECT_EQ(Rig.Published.Alarms[0]->TimeAlarmReceived(), arrived);
    EXPECT_EQ(Rig.Published.Alarms[1]->TimeAlarmReceived(), arrived) << "a listed alarm too";
    // Without an arrival moment the stamp is taken during parsing, so it is no earlier than
    // before.
    EXPECT_GE(Rig.Published.Alarms[2]->TimeAlarmReceived(), before);
}

TEST_F(ParserAlarms, AlarmListTakesEveryShownBlockIncludingImg)
{
    // The blanks and the tab around the description are expected to be trimmed to "Desat".
    const QString item = "  Desat \t|" + AlarmFields(SpO2AndImgFields());
    // The header's count is 3, so keys al0 to al2 are looked up.
    Rig.Receive(Frame({{"f", "3|ICU|101||3|"}, {"al0", item}, {"al2", item}}), AlarmListQueue);
    ASSERT_EQ(Rig.Published.Alarms.size(), 2u) << "al1 is missing and skipped";
    for (const auto &a : Rig.Published.Alarms) {
        EXPECT_EQ(a->Description(), "Desat");
        // Unlike the notification, each listed alarm carries the IMG block's name, value and
        // colour 7.
        EXPECT_EQ(a->ParameterName(), "IMG");
        EXPECT_EQ(a->ParameterValue(), "pic");
        EXPECT_EQ(a->ParameterColor(), 7);
        EXPECT_EQ(a->AlarmId(), "A-1");
        EXPECT_EQ(a->Severity(), asHigh);
    }
    EXPECT_TRUE(Rig.Log.Debugs.last().startsWith("AlarmList: MESSAGE[LF]"));
}

TEST_F(ParserAlarms, AlarmListGapInTheNumberingLosesNoAlarm)
{
    const QString item = "Desat|" + AlarmFields(SpO2AndImgFields());
    // "x" in the fourth field does not matter; a count of 12 admits al0 to al11, so al12 is
    // ignored.
    Rig.Receive(Frame({{"f", "3|ICU|101|x|12|"}, {"al0", item}, {"al11", item}, {"al12", item}}), AlarmListQueue);
    EXPECT_EQ(Rig.Published.Alarms.size(), 2u) << "al0 and al11 are below the count of 12; al12 is not";
}

TEST_F(ParserAlarms, SeverityAndStatusCodes)
{
    struct Case {
        QString Code;
        TAlarmSeverity Severity;
        TAlarmStatus Status;
        TAlarmStatus StatusChange;
    };
    // Codes 1 to 5 map one to one. Code 6 is asNoConnection as a severity but no status. Anything
    // else, including empty, non-numeric and a number beyond int range, gives asNone and
    // asNoAlarm, and asSolved in a status change.
    const Case cases[] = {
        {"1", asHigh, asNormal, asNormal},
        {"2", asMedium, asSilence, asSilence},
        {"3", asLow, asSoundOff, asSoundOff},
        {"4", asTechnical, asPause, asPause},
        {"5", asNone, asAlarmOff, asAlarmOff},
        {"6", asNoConnection, asNoAlarm, asSolved},
        {"0", asNone, asNoAlarm, asSolved},
        {"", asNone, asNoAlarm, asSolved},
        {"x1", asNone, asNoAlarm, asSolved},
        {"99999999999", asNone, asNoAlarm, asSolved},
    };
    FakeTile &tile = Rig.MainWindow.AddTile("Bed1");
    // The tile lists A-1, so each type 7 frame for A-1 below reaches it.
    tile.ListAlarm("A-1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code.toStdString());
        Rig.Published.Alarms.clear();
        tile.Statuses.clear();
        // The same code goes into both field 28, the severity, and field 30, the status.
        Rig.Receive(Frame({{"f", "0|" + AlarmFields({{3, "Bed1"}, {28, c.Code}, {30, c.Code}, {38, "A-1"}})}}));
        ASSERT_EQ(Rig.Published.Alarms.size(), 1u);
        EXPECT_EQ(Rig.Published.Alarms[0]->Severity(), c.Severity);
        EXPECT_EQ(Rig.Published.Alarms[0]->Status(), c.Status);
        // A type 7 frame carries the PIN list, the alarm id and a status code.
        Rig.Receive(Frame({{"f", "7|101|A-1|" + c.Code + "|"}}));
        ASSERT_EQ(tile.Statuses.size(), 1u);
        EXPECT_EQ(tile.Statuses[0]->Status(), c.StatusChange);
    }
    EXPECT_TRUE(Rig.Log.Errors.isEmpty());
}

TEST_F(ParserAlarms, AlarmImageRule)
{
    struct Case {
        QString Field;
        QString Severity;
        QString Image;
    };
    // After the "@" and any ".png" are dropped, case-insensitively, "spo2_alarm" and "help" are
    // taken as picture names. An unknown name, an empty one or a field without a leading "@" falls
    // back to the picture for the severity: 1 high, 2 medium, 4 technical, 6 and 9 system.
    const Case cases[] = {
        {"@SpO2_Alarm.PNG", "3", "spo2_alarm"},
        {"@SPO2_ALARM", "3", "spo2_alarm"},
        {"@SpO2.png_Alarm", "3", "spo2_alarm"},
        {"@help", "1", "help"},
        {"@unknown.png", "2", "ALARM_MEDIUM_ON"},
        {"", "4", "ALARM_TECH_ON"},
        {"help", "1", "ALARM_HIGH_ON"},   // no "@": no picture name
        {"x@help", "1", "ALARM_HIGH_ON"}, // first character dropped, "@help" is no picture
        {"@.png", "6", "ALARM_SYS_ON"},
        {"@", "9", "ALARM_SYS_ON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field.toStdString());
        Rig.Published.Alarms.clear();
        Rig.Receive(Frame({{"f", "0|" + AlarmFields({{6, c.Field}, {28, c.Severity}})}}));
        ASSERT_EQ(Rig.Published.Alarms.size(), 1u);
        EXPECT_EQ(Rig.Published.Alarms[0]->ImageAlarm(), c.Image);
    }
}

TEST_F(ParserAlarms, StatusChangeReachesEveryListingTileWithOwnCopy)
{
    FakeTile &a = Rig.MainWindow.AddTile("Bed1");
    FakeTile &b = Rig.MainWindow.AddTile("Bed2");
    FakeTile &c = Rig.MainWindow.AddTile("Bed3");
    // Tile a lists an empty id and lists A-9 twice, b lists A-9 once, and c only A-8.
    a.ListAlarm(QString());
    a.ListAlarm("A-9");
    a.ListAlarm("A-9");
    b.ListAlarm("A-9");
    c.ListAlarm("A-8");
    // Across these tests, 101 is accepted as this station's PIN and 202 alone is not.
    Rig.Receive(Frame({{"f", "7|101,202|A-9|0|"}, {"alert", "Apnea"}}));
    ASSERT_EQ(a.Statuses.size(), 1u) << "once per tile, however often it lists the alarm";
    ASSERT_EQ(b.Statuses.size(), 1u);
    EXPECT_TRUE(c.Statuses.empty());
    // Different pointers: each tile owns its own status object.
    EXPECT_NE(a.Statuses[0].get(), b.Statuses[0].get());
    EXPECT_EQ(a.Statuses[0]->Status(), asSolved);
    EXPECT_EQ(a.Statuses[0]->AlarmId(), "A-9");
    // A type 7 frame carries no GUID.
    EXPECT_EQ(a.Statuses[0]->AlarmGUID(), "");
    EXPECT_EQ(a.Statuses[0]->PinList(), "101,202");

    Rig.Receive(Frame({{"f", "7|202|A-9|5|"}}));
    EXPECT_EQ(a.Statuses.size(), 1u) << "other station's alarm";
    Rig.Settings.SeeAll = true;
    // With SeeAll set, a PIN list without this station's PIN is accepted too.
    Rig.Receive(Frame({{"f", "7|202|A-9|5|"}}));
    EXPECT_EQ(a.Statuses.size(), 2u);
}

TEST_F(ParserAlarms, SysStatusChangeIsAddressedToThisStationByAlert)
{
    FakeTile &tile = Rig.MainWindow.AddTile("Bed1");
    tile.ListAlarm("SYSTEM01");
    // PIN 999 is not this station, yet an alert header equal to a listed alarm id addresses it.
    // The status then carries PIN 101 and that id in place of A-1.
    Rig.Receive(Frame({{"f", "7|999|A-1|5|"}, {"alert", "SYSTEM01"}}));
    ASSERT_EQ(tile.Statuses.size(), 1u);
    EXPECT_EQ(tile.Statuses[0]->PinList(), "101");
    EXPECT_EQ(tile.Statuses[0]->AlarmId(), "SYSTEM01");
    EXPECT_EQ(tile.Statuses[0]->Status(), asAlarmOff);
}

TEST_F(ParserAlarms, TakeInChargeFieldsAndFilters)
{
    FakeTile &a = Rig.MainWindow.AddTile("Bed1");
    FakeTile &b = Rig.MainWindow.AddTile("Bed2");
    a.ListAlarm("A-5");
    b.ListAlarm("A-5");
    // Type 1 fields: PIN list, an empty field, then "id^x^pin^user^time". The time keeps
    // everything after the fourth "^", so it is "12/12 10:00^01".
    Rig.Receive(Frame({{"f", "1|101||A-5^x^303^Mary Rossi^12/12 10:00^01|"}}));
    ASSERT_EQ(a.TakeInCharges.size(), 1u);
    ASSERT_EQ(b.TakeInCharges.size(), 1u);
    const TStompTakeInChargeAlarm &t = *a.TakeInCharges[0];
    EXPECT_EQ(t.AlarmId(), "A-5");
    EXPECT_EQ(t.AlarmGUID(), "");
    EXPECT_EQ(t.PINTakeInCharge(), "303");
    EXPECT_EQ(t.UserTakeInCharge(), "Mary Rossi");
    EXPECT_EQ(t.TimeTakeInCharge(), "12/12 10:00^01");

    const QString notDelivered[] = {
        "1|202||A-5^x^303^u^t|", // other station
        "1|101||^x^303^u^t|",    // no alarm id
        "1|101||A-6^x^303^u^t|", // alarm listed nowhere
    };
    for (const QString &f : notDelivered)
        Rig.Receive(Frame({{"f", f}}));
    EXPECT_EQ(a.TakeInCharges.size(), 1u);
    Rig.Receive(Frame({{"f", "1|||A-5^x^303^u^t|"}}));
    EXPECT_EQ(a.TakeInCharges.size(), 2u) << "an empty PIN list is for everyone";
}

TEST_F(ParserAlarms, HelpMeGoesToFirstTileWhoseHintIsAmongTheBeds)
{
    // The second argument of AddTile is the hint matched against the beds; "-" matches none.
    FakeTile &dash = Rig.MainWindow.AddTile("Bed0", "-");
    FakeTile &bed1 = Rig.MainWindow.AddTile("Bed1", "Bed1");
    FakeTile &bed1b = Rig.MainWindow.AddTile("Other", "Bed1");
    FakeTile &bed12 = Rig.MainWindow.AddTile("Bed12", "Bed12");
    // Type 3 fields: PIN list, "pager,user", then "guid^n^beds^time^n^alarm id", where the alarm
    // id keeps its own "^". "Bed1 East" matches hint Bed1 but not Bed12, and BedHelpMe is the
    // matched hint.
    Rig.Receive(Frame({{"f", "3|101,102|202,Anna|G-7^n^Bed1 East^10:00^n^AL^7|"}}));
    EXPECT_TRUE(dash.HelpMes.empty());
    EXPECT_TRUE(bed1b.HelpMes.empty()) << "only the first matching tile";
    EXPECT_TRUE(bed12.HelpMes.empty());
    ASSERT_EQ(bed1.HelpMes.size(), 1u);
    const TStompHelpMeAlarm &h = *bed1.HelpMes[0];
    EXPECT_EQ(h.RequestByPager(), "202");
    EXPECT_EQ(h.UserHelpMe(), "Anna");
    EXPECT_EQ(h.BedHelpMe(), "Bed1");
    EXPECT_EQ(h.TimeHelpMe(), "10:00");
    EXPECT_EQ(h.AlarmGUID(), "G-7");
    EXPECT_EQ(h.AlarmId(), "AL^7");
    EXPECT_FALSE(h.BlueCode());

    // Type 14 is the code-blue form, delivered through CodeBlues rather than HelpMes.
    Rig.Receive(Frame({{"f", "14||202,Anna|G-8^n^Bed12^10:01^n^A8|"}}));
    ASSERT_EQ(bed12.CodeBlues.size(), 1u);
    EXPECT_TRUE(bed12.CodeBlues[0]->BlueCode());
    EXPECT_TRUE(bed12.HelpMes.empty());
}

TEST_F(ParserAlarms, HelpMePinFilter)
{
    struct Case {
        QString PinList;
        bool SeeAll;
        bool Delivered;
    };
    // PINs are compared as whole list items: "1010,10" contains no item equal to 101, and an empty
    // list is for every station.
    const Case cases[] = {
        {"", false, true},
        {"101", false, true},
        {"55,101,66", false, true},
        {"1010,10", false, false},
        {"202", false, false},
        {"202", true, true},
    };
    FakeTile &tile = Rig.MainWindow.AddTile("Bed1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.PinList.toStdString());
        tile.HelpMes.clear();
        Rig.Settings.SeeAll = c.SeeAll;
        Rig.Receive(Frame({{"f", "3|" + c.PinList + "|202,Anna|G^n^Bed1^t^n^A|"}}));
        EXPECT_EQ(tile.HelpMes.size(), c.Delivered ? 1u : 0u);
    }
}

TEST_F(ParserAlarms, HelpMeInChargeOpensPopup)
{
    // Type 1 with "code_blue" or "help_me" in its third field opens the main window's popup. The
    // last field holds "guid^pager,user^time^x^bed^alarm id", and anything after the alarm id is
    // ignored.
    Rig.Receive(Frame({{"f", "1||code_blue||||G-1^303,Mary^12/12 10:00^x^Bed4^A-4^extra|"}}));
    Rig.Receive(Frame({{"f", "1||help_me||||G-2^304,Joe^t^x^Bed5^A-5|"}}));
    ASSERT_EQ(Rig.MainWindow.HelpMeInCharge.size(), 2u);
    const HelpMeInChargeCall &blue = Rig.MainWindow.HelpMeInCharge[0];
    EXPECT_EQ(blue.Guid, "G-1");
    EXPECT_EQ(blue.AlarmId, "A-4");
    EXPECT_TRUE(blue.CodeBlue);
    EXPECT_EQ(blue.BedName, "Bed4");
    EXPECT_EQ(blue.UserInfo, "303,Mary");
    EXPECT_EQ(blue.DateTime, "12/12 10:00");
    EXPECT_FALSE(Rig.MainWindow.HelpMeInCharge[1].CodeBlue);
    EXPECT_EQ(Rig.MainWindow.HelpMeInCharge[1].AlarmId, "A-5");
    // The debug line spells the flag as "True".
    EXPECT_TRUE(Rig.Log.Debugs.contains("ParseHelpMeInCharge AlarmGUID:G-1 AlarmId:A-4 BlueCode:True BedName:Bed4"));
}

TEST_F(ParserAlarms, PagerListSeparators)
{
    FakeTile &bed = Rig.MainWindow.AddTile("Bed");
    FakeTile &b1 = Rig.MainWindow.AddTile("B1");
    FakeTile &b2 = Rig.MainWindow.AddTile("B2");
    FakeTile &b3 = Rig.MainWindow.AddTile("B3");
    FakeTile &none = Rig.MainWindow.AddTile("B9");
    // Entries are separated by ",", and empty ones are skipped; each entry is "p^pager^x#beds",
    // with beds separated by "$". Each tile gets one comma-joined string of the pagers naming it.
    // "Bed 1 A" and "Bed 2" both reach tile Bed, so P7 appears twice.
    Rig.Receive(Frame({{"f", "8|x|x^P7^y#Bed 1 A$Bed 2,p^P8^#B1$B2,,p^P9^#B3|B1|"}}));
    EXPECT_EQ(bed.Pagers, QStringList{"P7,P7"});
    EXPECT_EQ(b1.Pagers, QStringList{"P8,P9"});
    EXPECT_EQ(b2.Pagers, QStringList{"P8"});
    EXPECT_EQ(b3.Pagers, QStringList{"P9"});
    EXPECT_TRUE(none.Pagers.isEmpty());

    b1.Pagers.clear();
    // A single bed name without "$" and without a trailing "|" still reaches its tile.
    Rig.Receive(Frame({{"f", "8|x|p^P5^#B1"}}));
    EXPECT_EQ(b1.Pagers, QStringList{"P5"}) << "a lone bed name is one bed";
}

TEST_F(ParserAlarms, StationCommandPublishesVersionBeforeConfiguration)
{
    // 49 fields: index 0 is the station PIN, 43 the version, and 45 to 48 the pump-list settings.
    QStringList fields(49);
    fields[0] = "101";
    // Blanks and the carriage return around the version are expected to be trimmed.
    fields[43] = " 2.4.1.0\r ";
    fields[45] = "1";
    fields[46] = "45";
    fields[47] = "x";
    fields[48] = "12";
    Rig.Receive(Frame({{"f", "12|" + fields.join('|') + "|"}}));
    // The version goes out in TAppTerminate before the configuration is published.
    EXPECT_EQ(Rig.Published.Order, (QStringList{"TAppTerminate", "TConfigurationMessage"}));
    EXPECT_EQ(Rig.Published.Versions, QStringList{"2.4.1.0"});
    ASSERT_EQ(Rig.Published.Configurations.size(), 1u);
    const TStompConfigurationMessage &c = *Rig.Published.Configurations[0];
    EXPECT_TRUE(c.ShowPumpsList());
    EXPECT_EQ(c.ShowPumpsListRefreshTime(), 45);
    EXPECT_EQ(c.PumpPerPageNumber(), 0) << "not a number: default 0";
    EXPECT_EQ(c.PumpPageFreezedSec(), 12);

    fields[0] = "102";
    Rig.Receive(Frame({{"f", "12|" + fields.join('|') + "|"}}));
    EXPECT_EQ(Rig.Published.Order.size(), 2) << "a command for another station";
}

TEST_F(ParserAlarms, ErrorGuardLogsAvLineAndKeepsWhatWasDelivered)
{
    FakeTile &a = Rig.MainWindow.AddTile("Bed1");
    FakeTile &b = Rig.MainWindow.AddTile("Bed2");
    FakeTile &c = Rig.MainWindow.AddTile("Bed3");
    a.ListAlarm("A-1");
    b.ListAlarm("A-1");
    c.ListAlarm("A-1");
    // Tile b throws when its status is delivered.
    b.ThrowOnStatus = true;
    Rig.Receive(Frame({{"f", "7|101|A-1|5|"}}));
    EXPECT_EQ(a.Statuses.size(), 1u);
    EXPECT_TRUE(c.Statuses.empty()) << "handling ends at the error";
    ASSERT_EQ(Rig.Log.Errors.size(), 1);
    // The error line is "AV tile failed" followed by the frame in the same [LF] form as the debug
    // log.
    EXPECT_EQ(Rig.Log.Errors[0],
              "AV tile failedFrame:MESSAGE[LF]destination:/topic/alarm[LF]f:7|101|A-1|5|[LF][LF]" + QString(QChar(0)));
}

TEST_F(ParserAlarms, OddFramesAreIgnoredQuietly)
{
    Rig.MainWindow.AddTile("Bed1").ListAlarm("");
    // A null frame must be taken without error.
    Rig.Parser.ParseMessageWithEvent(nullptr, "/topic/alarm");
    // Frames with no f header, an empty type, unknown or non-numeric types, and types with too few
    // fields.
    const std::vector<std::pair<QString, QString>> odd[] = {
        {},
        {{"f", ""}},
        {{"f", "0"}},
        {{"f", "0|"}},
        {{"f", "1"}},
        {{"f", "3"}},
        {{"f", "7"}},
        {{"f", "8"}},
        {{"f", "12"}},
        {{"f", "14"}},
        {{"f", "99|a|b"}},
        {{"f", "x|1|2"}},
        {{"f", "|||||"}},
    };
    for (const auto &headers : odd)
        Rig.Receive(Frame(headers));
    EXPECT_TRUE(Rig.Log.Errors.isEmpty()) << Rig.Log.Errors.join('\n').toStdString();
    EXPECT_EQ(Rig.Published.Alarms.size(), 1u) << "only \"0|\" is a type 0 (without fields)";
}

} // namespace
