/*
 * Checks the received-message record types on their own: how the alarm and department lists match
 * one element, how a system alarm takes its identity from its bed number, what each record holds
 * right after construction, how a pump's remaining time is built from its text parts, and that
 * copies outlive their originals. Each test builds records directly and reads them back through
 * their accessors, with no broker or parser involved.
 */
#include "protocol/uStompReceivedMessages.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ReceivedRecords, AlarmPinListMatchesWholeElementsOrEveryone)
{
    struct Case {
        const char *list;
        const char *pin;
        bool expected;
    };
    // The table fixes the matching rule: an empty list matches any pin, including an empty one;
    // otherwise the pin must equal a whole comma-separated element, so "3" misses "12,34" and "12"
    // misses "312,123". A space stays part of its element, so "12, 34" has no "34". A trailing
    // comma gives an empty element that an empty pin matches ("12,"), while "12" alone does not
    // match an empty pin.
    const Case cases[] = {
        {"", "1234", true},
        {"", "", true},
        {"12,34", "34", true},
        {"12,34", "12", true},
        {"12,34", "3", false},
        {"12,34", "12,34", true},
        {"12, 34", "34", false},
        {"1234,12", "12", true},
        {"312,123,12", "12", true},
        {"312,123", "12", false},
        {"12,", "", true},
        {"12", "", false},
    };
    for (const Case &c : cases) {
        // The first and third arguments stay fixed, so each outcome varies with the list and the
        // pin alone.
        const TStompAlarmMessage alarm("G", c.list, "A");
        EXPECT_EQ(alarm.Contains(c.pin), c.expected) << c.list << " / " << c.pin;
    }
}

TEST(ReceivedRecords, DepartmentListMatchesExactElements)
{
    // Department matching is exact per element: it is case-sensitive, the space after a comma is
    // not trimmed, a part of an element such as "CU" is no match, and a one-element list with no
    // comma still matches.
    EXPECT_TRUE(TStompDepartmentMessage("CARDIO,ICU").Contains("ICU"));
    EXPECT_FALSE(TStompDepartmentMessage("CARDIO, ICU").Contains("ICU"));
    EXPECT_FALSE(TStompDepartmentMessage("CARDIO,ICU").Contains("icu"));
    EXPECT_FALSE(TStompDepartmentMessage("CARDIO,ICU").Contains("CU"));
    EXPECT_TRUE(TStompDepartmentMessage("ICU").Contains("ICU"));
}

TEST(ReceivedRecords, SystemAlarmIsIdentifiedByItsBedNumber)
{
    // With bed number "SYS-BROKER" the reported alarm id is the bed number rather than the fifth
    // argument "A17"; the ordinary bed "Bed 4" below reports its fifth argument "A18". Both flags
    // start false.
    const TStompNotificationAlarmMessage system("G1", "12", "SYS-BROKER", "down", "A17");
    EXPECT_EQ(system.AlarmId(), "SYS-BROKER");
    EXPECT_EQ(system.BedNumber(), "SYS-BROKER");
    EXPECT_EQ(system.Description(), "down");
    EXPECT_FALSE(system.TakeCharge());
    EXPECT_FALSE(system.HelpMe());

    const TStompNotificationAlarmMessage bed("G2", "12", "Bed 4", "SpO2 low", "A18");
    EXPECT_EQ(bed.AlarmId(), "A18");
    EXPECT_EQ(bed.AlarmGUID(), "G2");
    EXPECT_EQ(bed.PinList(), "12");
}

TEST(ReceivedRecords, NewRecordsStartAsDescribed)
{
    const TStompBedList bed("B1", "Bed 1");
    // A new bed list starts with summary status 200 and with no patient or device.
    EXPECT_EQ(bed.SummaryStatus(), 200);
    EXPECT_TRUE(bed.PatientID().isEmpty());
    EXPECT_TRUE(bed.DeviceID().isEmpty());

    const TStompStatusAlarmMessage status("", "12", "A9", asSolved);
    EXPECT_EQ(status.Status(), asSolved);
    // asSolved is one of the statuses IsAlarmClosed treats as closed.
    EXPECT_TRUE(IsAlarmClosed(status.Status()));

    const TStompDeviceRealTime live("D1", "Pump", 100, "2", true);
    // The device info rebuilt from the same five arguments must compare equal, and both parameter
    // collections start empty.
    EXPECT_EQ(live.DeviceInfo(), TDeviceInfo("D1", "Pump", 100, "2", true));
    EXPECT_TRUE(live.ParameterValues().empty());
    EXPECT_TRUE(live.ParameterDevices().empty());

    const TStompHelpMeAlarm help("55", "Bed 2", "10:00", "nurse");
    EXPECT_EQ(help.RequestByPager(), "55");
    EXPECT_EQ(help.BedHelpMe(), "Bed 2");
    EXPECT_FALSE(help.BlueCode());
}

TEST(ReceivedRecords, PumpTimeKeepsPartsAsReceivedAndReplacesUnreadableOnes)
{
    struct Case {
        const char *h, *m, *s, *time, *withoutHours;
    };
    // Minutes are checked and hours are checked, but seconds are not. Unreadable hours ("ab" or
    // empty) replace the whole time with "24:00:00". Unreadable minutes (empty, or "3.5") become
    // 59 with seconds 00, and the hours are kept: "2","3.5","30" gives "2:59:00". Readable parts
    // keep their text unpadded, so "1","5","7" gives "1:5:7".
    const Case cases[] = {
        {"1", "5", "7", "1:5:7", "5:7"},
        {"01", "05", "x", "01:05:x", "05:x"}, // seconds are not checked
        {"ab", "10", "10", "24:00:00", "00:00"},
        {"", "10", "10", "24:00:00", "00:00"},
        {"1", "", "30", "1:59:00", "59:00"},
        {"2", "3.5", "30", "2:59:00", "59:00"},
    };
    for (const Case &c : cases) {
        TStompPump pump;
        pump.SetRemaining_Hours(c.h);
        pump.SetRemaining_Minutes(c.m);
        pump.SetRemaining_Seconds(c.s);
        EXPECT_EQ(pump.Time(), c.time) << c.h << "|" << c.m << "|" << c.s;
        EXPECT_EQ(pump.TimeWithoutHours(), c.withoutHours) << c.h << "|" << c.m << "|" << c.s;
        // The stored values are left as received.
        EXPECT_EQ(pump.Remaining_Hours(), c.h);
    }
}

TEST(ReceivedRecords, CopyForAnotherTileIsIndependent)
{
    auto original = std::make_unique<TStompTakeInChargeAlarm>("", "12", "A5");
    original->SetUserTakeInCharge("Anna");
    // The copy is taken from the pointee and the original is then destroyed, so the values read
    // afterwards must be held by the copy itself.
    auto copy = std::make_unique<TStompTakeInChargeAlarm>(*original);
    original.reset();
    EXPECT_EQ(copy->UserTakeInCharge(), "Anna");
    EXPECT_EQ(copy->AlarmId(), "A5");

    TStompDeviceRealTime live("D1", "Monitor", 100, "", false);
    TParameterDevices groups;
    AddParameterToGroup(groups, "Monitor", {"HR", "80", "bpm"});
    live.SetParameterDevices(std::move(groups));
    // Clearing the source's groups after the copy must leave the copy's single "Monitor" group
    // with its "HR" value "80".
    TStompDeviceRealTime kept = live;
    live.ParameterDevices().clear();
    ASSERT_EQ(kept.ParameterDevices().size(), 1u);
    EXPECT_EQ(kept.ParameterDevices()[0].Parameters()[0].Value(), "80");
}
