// What the tile's rules did to its rows, as journal events: each step of a
// bed's alarm life on the real rules, compared before and after.
#include "TileTestKit.h"
#include "bedview/tile/TileJournal.h"

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// "kind guid detail actor" per event, for one comparison.
QStringList Told(const std::vector<TJournalEvent> &aEvents)
{
    // An empty field in the middle leaves two spaces between its neighbours, and trailing empty
    // fields are trimmed away, so "alarm_received G-A1" is an event whose detail and actor are
    // both empty.
    QStringList told;
    for (const TJournalEvent &e : aEvents)
        told << QStringList{JournalKindName(e.Kind), e.Guid, e.Detail, e.Actor}.join(u' ').trimmed();
    return told;
}

// Every step runs on the same state, in order, so each expectation depends on the rows the earlier
// steps left behind.
TEST(TileJournal, EachRuleIsToldAsTheEventsItCaused)
{
    TTileSettings settings = Settings();
    // With two rows per bed, A3 arriving beside A1 and A2 forces one out, and the journal names
    // A1, the row taken in charge.
    settings.MaxAlarmsPerBed = 2;
    // With TimerClose at 60, CloseOldAlarms at Noon plus 600 seconds finds A2 (renewed at Noon
    // plus 30) old enough, and its event is told with the "close timer" detail.
    settings.TimerClose = 60;
    TBedTileState state(settings, QStringLiteral("B1"));
    struct Step {
        const char *what;
        std::function<void()> rule;
        TTileChangeCause cause;
        QStringList expected;
    };
    const Step steps[] = {
        {"a new alarm",
         [&] { state.OnStompNotificationAlarmMessage(Alarm("A1"), Noon()); },
         TTileChangeCause::Server,
         {"alarm_received G-A1"}},
        {"taken in charge",
         [&] { state.OnStompTakeInChargeAlarm(TakeCharge("A1")); },
         TTileChangeCause::Server,
         {"taken_in_charge G-A1  202 Mary"}},
        {"a second alarm",
         [&] { state.OnStompNotificationAlarmMessage(Alarm("A2", asLow), Noon()); },
         TTileChangeCause::Server,
         {"alarm_received G-A2"}},
        {"a third pushes the answered one out",
         [&] { state.OnStompNotificationAlarmMessage(Alarm("A3"), Noon()); },
         TTileChangeCause::Server,
         {"alarm_received G-A3", "alarm_pushed_out G-A1"}},
        {"closed by the server",
         [&] { state.OnStompStatusAlarm(Status("A3", asSolved)); },
         TTileChangeCause::Server,
         {"alarm_closed G-A3 server"}},
        {"the repeat of an alarm",
         [&] {
             // The repeat carries a received time 30 seconds later than A2's first arrival, and
             // the journal tells it as "repeat" rather than as a second new alarm.
             auto repeat = Alarm("A2", asLow);
             repeat->SetTimeAlarmReceived(Noon().addSecs(30));
             state.OnStompNotificationAlarmMessage(std::move(repeat), Noon().addSecs(30));
         },
         TTileChangeCause::Server,
         {"alarm_received G-A2 repeat"}},
        {"closed by age",
         [&] { state.CloseOldAlarms(Noon().addSecs(600)); },
         TTileChangeCause::CloseTimer,
         {"alarm_closed G-A2 close timer"}},
        {"a help call",
         [&] { state.OnStompHelpMeAlarm(HelpCall("H1", "B1"), Noon()); },
         TTileChangeCause::Server,
         {"help_raised G-H1 Help-Me 202"}}, // the row it pushed out was closed
        {"clear all: only what was still open",
         [&] { state.ClearAlarms(); },
         TTileChangeCause::ClearAll,
         {"alarm_closed G-H1 clear all alarms"}},
    };
    // Each step snapshots the row marks, runs its rule, then diffs against that snapshot; the
    // cause passed in supplies details such as "server", "close timer" or "clear all alarms".
    for (const Step &step : steps) {
        const TTileRowMarks before = TileRowMarks(state);
        step.rule();
        EXPECT_EQ(Told(TileRowEvents(before, state, step.cause, Noon())), step.expected) << step.what;
    }
}

// The bed list is applied before the snapshot, so only the alarm shows up in the diff, while its
// device id still reaches the event.
TEST(TileJournal, AReceivedAlarmCarriesItsFields)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    auto bed = std::make_unique<TStompBedList>(QStringLiteral("7"), QStringLiteral("B1"));
    bed->SetDeviceID(QStringLiteral("MON-0007"));
    state.OnStompBedList(std::move(bed));
    const TTileRowMarks before = TileRowMarks(state);
    auto alarm = Alarm("A1", asMedium);
    alarm->SetParameterName("SpO2");
    alarm->SetParameterValue("84");
    alarm->SetDestination("/topic/ward3.alarm");
    state.OnStompNotificationAlarmMessage(std::move(alarm), Noon());
    // StationTime is the time handed to TileRowEvents (Noon plus 5 ms), not the alarm's own,
    // whereas ServerTime, Severity and Description come from the alarm.
    const auto events = TileRowEvents(before, state, TTileChangeCause::Server, Noon().addMSecs(5));
    ASSERT_EQ(events.size(), 1u);
    const TJournalEvent &e = events[0];
    EXPECT_EQ(e.StationTime, Noon().addMSecs(5));
    EXPECT_EQ(e.ServerTime, "13/12 10.40.00");
    EXPECT_EQ(e.Bed, "B1");
    EXPECT_EQ(e.Severity, "medium");
    // The description is never set here, so it is the Alarm helper's own.
    EXPECT_EQ(e.Description, "ASYSTOLE");
    EXPECT_EQ(e.Parameter, "SpO2");
    EXPECT_EQ(e.Value, "84");
    EXPECT_EQ(e.Destination, "/topic/ward3.alarm");
    EXPECT_EQ(e.Device, "MON-0007") << "the bed's device from the bed list";
}

} // namespace
