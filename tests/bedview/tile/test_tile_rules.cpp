// The tile's alarm rules on literal records, without painting.
#include "TileTestKit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tile_test;

namespace {

// Collects each row's alarm id in row order, from index 0. The trimming and repeat tests compare
// this list with a newest-first order, so row 0 holds the newest row.
QStringList Ids(const TBedTileState &aState)
{
    QStringList ids;
    for (int i = 0; i < aState.RowCount(); ++i)
        ids << aState.Row(i).AlarmId();
    return ids;
}

// Each case builds a fresh tile for bed "B1" and sends one high alarm with the given bed and
// comma-separated pin list. An accepted alarm adds one row and yields a receipt confirmation for
// "G-A1" followed by the alarm sound. A refused one leaves the tile empty and asks for nothing.
// With Settings() as given, "101" in the list is accepted and "202" alone is refused. An empty
// list or SeeAllBeds also accepts. "1010" is refused, so pins match whole.
TEST(TileRules, AcceptanceByPinAndBed)
{
    struct Case {
        const char *pins;
        bool seeAll;
        const char *bed;
        bool accepted;
    } cases[] = {
        {"101", false, "B1", true},
        {"202,101", false, "B1", true},
        {"202", false, "B1", false},
        {"202", true, "B1", true},
        {"", false, "B1", true},
        {"101", false, "B2", false},
        {"101", false, "SYS-LINK", true},
        {"101", false, "b1", false},
        {"1010", false, "B1", false},
    };
    for (const Case &c : cases) {
        TTileSettings s = Settings();
        s.SeeAllBeds = c.seeAll;
        TBedTileState state(s, QStringLiteral("B1"));
        const QStringList actions = Describe(state.OnStompNotificationAlarmMessage(
            Alarm(QStringLiteral("A1"), asHigh, QString::fromLatin1(c.bed), QString::fromLatin1(c.pins)), Noon()));
        // The loop has no case names, so the trace labels any failure with the case's pins and
        // bed.
        SCOPED_TRACE(std::string(c.pins) + " " + c.bed);
        EXPECT_EQ(state.RowCount(), c.accepted ? 1 : 0);
        EXPECT_EQ(actions, c.accepted ? QStringList({"confirm G-A1", "play alarm alarm.wav"}) : QStringList());
    }
}

// A tile capped at three rows gets A1, A2 and A3, has some of them taken in charge, and then
// receives A4. With all rows open, the oldest (A1) is dropped. With A2 taken, A2 is dropped even
// though A1 is older. With A2 and A3 taken, the older answered row, A2, is dropped.
TEST(TileRules, TrimmingKeepsAtMostTheLimitAndDropsAnsweredRowsFirst)
{
    struct Case {
        const char *name;
        QStringList taken;    // rows taken in charge before the new alarm
        QStringList expected; // newest first
    } cases[] = {
        {"all open: the oldest goes", {}, {"A4", "A3", "A2"}},
        {"a taken row goes before open ones", {"A2"}, {"A4", "A3", "A1"}},
        {"the oldest of the answered rows goes", {"A2", "A3"}, {"A4", "A3", "A1"}},
    };
    for (const Case &c : cases) {
        TTileSettings s = Settings();
        s.MaxAlarmsPerBed = 3;
        TBedTileState state(s, QStringLiteral("B1"));
        for (const char *id : {"A1", "A2", "A3"})
            state.OnStompNotificationAlarmMessage(Alarm(QString::fromLatin1(id)), Noon());
        for (const QString &id : c.taken)
            state.OnStompTakeInChargeAlarm(TakeCharge(id));
        state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A4")), Noon());
        EXPECT_EQ(Ids(state), c.expected) << c.name;
    }

    // With a cap of two, a code blue row C1 comes first and is followed by three alarms. The
    // expected A3, C1 shows the open call is kept while A1 and A2 are pushed out in turn.
    TTileSettings s = Settings();
    s.MaxAlarmsPerBed = 2;
    TBedTileState state(s, QStringLiteral("B1"));
    state.OnStompCodeBlueAlarm(HelpCall(QStringLiteral("C1"), QStringLiteral("B1")), Noon());
    for (const char *id : {"A1", "A2", "A3"})
        state.OnStompNotificationAlarmMessage(Alarm(QString::fromLatin1(id)), Noon());
    EXPECT_EQ(Ids(state), (QStringList{"A3", "C1"})) << "an open call outlives a flood of alarms";
}

// The router asks a tile whether it lists an alarm id without looking at
// its rows: the answer must follow every row that comes and goes, those the
// tile drops by itself included.
TEST(TileRules, TheListedAlarmIdsFollowEveryRowThatComesAndGoes)
{
    TTileSettings s = Settings();
    s.MaxAlarmsPerBed = 3;
    TBedTileState state(s, QStringLiteral("B1"));
    const QStringList ids{"A1", "A2", "A3", "A4", "A5", "C1", "SYS-NET"};
    // For every id in the list, ListsAlarm must answer yes exactly when FindAlarm finds a row
    // (index >= 0). This keeps the router's quick lookup from drifting away from the rows.
    const auto agrees = [&](const char *aStep) {
        for (const QString &id : ids)
            EXPECT_EQ(state.ListsAlarm(id), state.FindAlarm(id) >= 0) << aStep << " " << id.toStdString();
    };
    struct Step {
        const char *name;
        std::function<void()> run;
    };
    // The steps run in order on one shared tile, each starting from the rows the previous step
    // left. The repeat of A2 keeps three rows, so A4 then drops A1. Age-closing and clearing are
    // checked the same way, and A5 arrives on an emptied tile.
    const Step steps[] = {
        {"three alarms",
         [&] {
             for (const char *id : {"A1", "A2", "A3"})
                 state.OnStompNotificationAlarmMessage(Alarm(QString::fromLatin1(id)), Noon());
         }},
        {"a repeat keeps one row", [&] { state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2")), Noon()); }},
        {"a fourth pushes the oldest out",
         [&] { state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A4")), Noon()); }},
        {"a code blue's row",
         [&] { state.OnStompCodeBlueAlarm(HelpCall(QStringLiteral("C1"), QStringLiteral("B1")), Noon()); }},
        {"a system alarm",
         [&] {
             state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("SYS-NET"), asHigh, QStringLiteral("SYS")),
                                                   Noon());
         }},
        {"taken in charge stays listed", [&] { state.OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("A4"))); }},
        {"closed by age", [&] { state.CloseOldAlarms(Noon().addDays(1)); }},
        {"cleared", [&] { state.ClearAlarms(); }},
        {"after clearing", [&] { state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A5")), Noon()); }},
    };
    // After each step the listing is compared with the rows, and the comparison is labelled with
    // the step's name.
    for (const Step &step : steps) {
        step.run();
        agrees(step.name);
    }
    // The end state: A5 arrived after the clear and is listed, while A1 was pushed out long before
    // and stays unlisted.
    EXPECT_TRUE(state.ListsAlarm(QStringLiteral("A5")));
    EXPECT_FALSE(state.ListsAlarm(QStringLiteral("A1")));
}

// Sets up A1 (high) and A2 (low, taken in charge) on a tile capped at two. CloseOldAlarms at 61 s
// then closes both rows, whatever their take-in-charge state.
TEST(TileRules, RepeatKeepsItsRowAndFirstRecordAndIsArmedAgain)
{
    TTileSettings s = Settings();
    s.MaxAlarmsPerBed = 2;
    TBedTileState state(s, QStringLiteral("B1"));
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1"), asHigh), Noon());
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2"), asLow), Noon());
    state.OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("A2")));
    state.CloseOldAlarms(Noon().addSecs(61));
    // Keeps the address of row 0, which is A2 as the newest. This lets the test show that the
    // repeat updates the same record in place instead of replacing it.
    const TAlarmRecord *first = &state.Row(0);
    ASSERT_TRUE(IsAlarmClosed(first->Status()));

    // The repeat changes severity, description and receipt time. The checks below show the row
    // takes the new severity and receipt time, keeps its first description, reopens to asNormal,
    // and loses the user, pin and time of the earlier take-in-charge.
    auto repeat = Alarm(QStringLiteral("A2"), asMedium);
    repeat->SetDescription(QStringLiteral("second text"));
    repeat->SetTimeAlarmReceived(Noon().addSecs(90));
    const QStringList actions = Describe(state.OnStompNotificationAlarmMessage(std::move(repeat), Noon().addSecs(90)));

    // The list is full at two rows, yet nothing is dropped: a repeat adds no row, so no trim is
    // needed.
    EXPECT_EQ(Ids(state), (QStringList{"A2", "A1"})) << "a repeat on a full list pushes nothing out";
    const TAlarmRecord &kept = state.Row(0);
    EXPECT_EQ(&kept, first);
    EXPECT_EQ(kept.Description(), "ASYSTOLE");
    EXPECT_EQ(kept.Severity(), asMedium);
    EXPECT_EQ(kept.Status(), asNormal);
    EXPECT_FALSE(kept.TakeCharge());
    EXPECT_TRUE(kept.TakeInChargeUser().isEmpty() && kept.TakeInChargePin().isEmpty() &&
                kept.TakeInChargeTime().isEmpty());
    EXPECT_EQ(kept.TimeAlarmReceived(), Noon().addSecs(90));
    EXPECT_EQ(actions, (QStringList{"confirm G-A2", "play alarm alarm.wav"}));
    // Counted from the new 90 s receipt, the row is 50 s old at 140 s, below the 61 s that closed
    // it before. Counted from the old receipt it would have been 140 s old.
    EXPECT_TRUE(state.CloseOldAlarms(Noon().addSecs(140)).empty()) << "the refreshed receipt time counts";
    EXPECT_EQ(kept.Status(), asNormal);

    // The solved record is built first but sent second, so it arrives as a repeat of SYS1. Its row
    // stays asNormal even though the record says solved.
    auto noConnection = Alarm(QStringLiteral("SYS1"), asNoConnection);
    noConnection->SetStatus(asSolved);
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("SYS1"), asNoConnection), Noon());
    state.OnStompNotificationAlarmMessage(std::move(noConnection), Noon());
    EXPECT_EQ(state.Row(0).Status(), asNormal) << "a no-connection repeat is always open";
}

// A repeat that names the user who took charge marks the existing row as taken by that user. It
// plays no sound, and the header falls to asNone because nothing is left open.
TEST(TileRules, AnAlarmListedAgainTakenInChargeIsShownTakenAndNotHeard)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1"), asHigh), Noon());
    // The same alarm, taken on another station while this one was away.
    auto listed = Alarm(QStringLiteral("A1"), asHigh);
    listed->SetUserCharge(QStringLiteral("Nurse Ada"));
    const QStringList actions = Describe(state.OnStompNotificationAlarmMessage(std::move(listed), Noon()));
    EXPECT_EQ(Ids(state), QStringList{"A1"});
    EXPECT_TRUE(state.Row(0).TakeCharge());
    EXPECT_EQ(state.Row(0).TakeInChargeUser(), "Nurse Ada");
    // No action may mention "play". On failure the actions are printed comma-joined.
    EXPECT_FALSE(actions.join(u' ').contains("play")) << actions.join(u',').toStdString();
    EXPECT_EQ(state.Header().Severity, asNone);

    // Never seen before and already taken: listed, silent.
    auto missed = Alarm(QStringLiteral("A2"), asMedium);
    // An alarm seen for the first time but already taken is still listed, at the top, and stays
    // silent.
    missed->SetUserCharge(QStringLiteral("Nurse Ada"));
    EXPECT_FALSE(
        Describe(state.OnStompNotificationAlarmMessage(std::move(missed), Noon())).join(u' ').contains("play"));
    EXPECT_EQ(Ids(state), (QStringList{"A2", "A1"}));
    EXPECT_TRUE(state.Row(0).TakeCharge());
}

// Medium arriving after High leaves the header at High, with High's colour and picture. A tile
// holding only the medium alarm shows the medium colours with black text.
TEST(TileRules, HighStaysHighUntilNothingIsOpen)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1"), asHigh), Noon());
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2"), asMedium), Noon());
    EXPECT_EQ(state.Header().Severity, asHigh);
    EXPECT_EQ(state.Header().TileColor, "#CC0000");
    EXPECT_EQ(state.Header().Picture, "ALARM_HIGH_ON");

    TBedTileState medium(Settings(), QStringLiteral("B1"));
    medium.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2"), asMedium), Noon());
    EXPECT_EQ(medium.Header().TileColor, "#FF6D09");
    EXPECT_EQ(medium.Header().TextColor, "clBlack");
    EXPECT_EQ(medium.Header().Background, "#FF6D09");

    // After ClearAlarms a low alarm sets the severity to Low, so the earlier High is held only
    // while something stays open.
    state.ClearAlarms();
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A3"), asLow), Noon());
    EXPECT_EQ(state.Header().Severity, asLow) << "a quiet tile starts over";
}

// Each case gives a fresh tile one open alarm A1 and answers it a different way. Every way yields
// exactly one "stop" and resets the header to severity asNone, black tile, "empty" picture and no
// alarm template. The age case uses 61 s, which the timer test shows is just past the limit.
TEST(TileRules, AnsweringTheLastOpenAlarmTurnsTheTileBlackAndStopsTheSound)
{
    struct Case {
        const char *name;
        std::function<TTileActions(TBedTileState &)> answer;
    } cases[] = {
        {"taken in charge", [](TBedTileState &t) { return t.OnStompTakeInChargeAlarm(TakeCharge("A1")); }},
        {"solved", [](TBedTileState &t) { return t.OnStompStatusAlarm(Status("A1", asSolved)); }},
        {"switched off", [](TBedTileState &t) { return t.OnStompStatusAlarm(Status("A1", asAlarmOff)); }},
        {"closed by age", [](TBedTileState &t) { return t.CloseOldAlarms(Noon().addSecs(61)); }},
        {"cleared", [](TBedTileState &t) { return t.ClearAlarms(); }},
    };
    for (const Case &c : cases) {
        TBedTileState state(Settings(), QStringLiteral("B1"));
        state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")), Noon());
        EXPECT_EQ(Describe(c.answer(state)), QStringList{"stop"}) << c.name;
        EXPECT_EQ(state.Header().Severity, asNone) << c.name;
        EXPECT_EQ(state.Header().TileColor, "#000000") << c.name;
        EXPECT_EQ(state.Header().Picture, "empty") << c.name;
        EXPECT_FALSE(state.Header().AlarmTemplate) << c.name;
    }
}

TEST(TileRules, WhatStaysOpenIsHeardAgainAfterAStop)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")), Noon());
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2")), Noon());
    // Taking A1 in charge while A2 stays open yields "stop" and then the alarm sound again,
    // because an open alarm remains.
    EXPECT_EQ(Describe(state.OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("A1")))),
              (QStringList{"stop", "play alarm alarm.wav"}));

    // Each case fills a fresh tile and names the one sound it should ask for. A code blue outranks
    // help, and a help call outranks an alarm. Once a call is dismissed, the sound falls back to
    // whatever else is open.
    struct Case {
        const char *name;
        std::function<void(TBedTileState &)> fill;
        QStringList sound;
    } cases[] = {
        {"quiet tile", [](TBedTileState &) {}, {}},
        {"open alarm",
         [](TBedTileState &t) { t.OnStompNotificationAlarmMessage(Alarm("A1"), Noon()); },
         {"play alarm alarm.wav"}},
        {"taken alarm",
         [](TBedTileState &t) {
             t.OnStompNotificationAlarmMessage(Alarm("A1"), Noon());
             t.OnStompTakeInChargeAlarm(TakeCharge("A1"));
         },
         {}},
        {"help call over an alarm",
         [](TBedTileState &t) {
             t.OnStompNotificationAlarmMessage(Alarm("A1"), Noon());
             t.OnStompHelpMeAlarm(HelpCall("H1", "B1"), Noon());
         },
         {"play help help.wav"}},
        {"code blue and help",
         [](TBedTileState &t) {
             t.OnStompHelpMeAlarm(HelpCall("H1", "B1"), Noon());
             t.OnStompCodeBlueAlarm(HelpCall("C1", "B1"), Noon());
         },
         {"play bluecode blue.wav"}},
        // A call dismissed at the station asks for no sound any more.
        {"dismissed call",
         [](TBedTileState &t) {
             t.OnStompHelpMeAlarm(HelpCall("H1", "B1"), Noon());
             // DismissCall takes the "G-" id, the same form the help-call actions use ("G-H1").
             t.DismissCall("G-H1");
         },
         {}},
        {"dismissed call over an alarm",
         [](TBedTileState &t) {
             t.OnStompNotificationAlarmMessage(Alarm("A1"), Noon());
             t.OnStompHelpMeAlarm(HelpCall("H1", "B1"), Noon());
             t.DismissCall("G-H1");
         },
         {"play alarm alarm.wav"}},
        {"dismissed call beside a code blue",
         [](TBedTileState &t) {
             t.OnStompHelpMeAlarm(HelpCall("H1", "B1"), Noon());
             t.OnStompCodeBlueAlarm(HelpCall("C1", "B1"), Noon());
             t.DismissCall("G-H1");
         },
         {"play bluecode blue.wav"}},
    };
    // The expected sound must come both from RequestSoundIfOpen and from the header redraw a pager
    // list triggers. HoldsOpenCall must be true exactly when some sound is expected, the
    // open-alarm case included.
    for (const Case &c : cases) {
        TBedTileState tile(Settings(), QStringLiteral("B1"));
        c.fill(tile);
        EXPECT_EQ(Describe(tile.RequestSoundIfOpen()), c.sound) << c.name;
        EXPECT_EQ(tile.HoldsOpenCall(), !c.sound.isEmpty()) << c.name;
        EXPECT_EQ(Describe(tile.OnStompPagerList(QStringLiteral("Anna"))), c.sound) << c.name << ": header drawn again";
    }
}

// A call dismissed at the station stays on its tile, open, while a new call
// sounds (what it asks for otherwise is in the table above).
TEST(TileRules, DismissedCallStaysOnItsTileAndANewCallSounds)
{
    // After the dismiss, the call's row stays, open, and the tile keeps the help colour. A second
    // call H2 still plays the help sound and raises its received event.
    TBedTileState tile(Settings(), QStringLiteral("B1"));
    tile.OnStompHelpMeAlarm(HelpCall(QStringLiteral("H1"), QStringLiteral("B1")), Noon());
    tile.DismissCall(QStringLiteral("G-H1"));
    ASSERT_EQ(tile.RowCount(), 1);
    EXPECT_TRUE(IsOpenAlarm(tile.Row(0)));
    EXPECT_EQ(tile.Header().TileColor, "#020067");
    EXPECT_EQ(Describe(tile.OnStompHelpMeAlarm(HelpCall(QStringLiteral("H2"), QStringLiteral("B1")), Noon())),
              (QStringList{"play help help.wav", "helpme-received G-H2 help"}));
}

// A lone help call plays the help sound and then raises "helpme-received G-H1 help". The header
// takes the help colour, the "HELP" text and the alarm template, but no picture. The row's
// description, image and start time come from the call record that HelpCall builds.
TEST(TileRules, HelpCallAloneKeepsTheTileDarkBlueAndPlaysItsSoundOnEveryHeader)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    EXPECT_EQ(Describe(state.OnStompHelpMeAlarm(HelpCall(QStringLiteral("H1"), QStringLiteral("B1")), Noon())),
              (QStringList{"play help help.wav", "helpme-received G-H1 help"}));
    EXPECT_EQ(state.Header().TileColor, "#020067");
    EXPECT_EQ(state.Header().HelpText, "HELP");
    EXPECT_EQ(state.Header().Picture, "empty");
    EXPECT_TRUE(state.Header().AlarmTemplate);

    const TAlarmRecord &row = state.Row(0);
    EXPECT_EQ(row.Description(), "HelpMe from 202");
    EXPECT_EQ(row.ImageAlarm(), "HELP");
    EXPECT_EQ(row.TimeStart(), "13/12 10.41.07");
    EXPECT_EQ(row.TimeAlarmReceived(), Noon()) << "a call has its receipt time";

    // A pager list redraws the header and asks for the help sound again. An hour later
    // CloseOldAlarms still leaves the call open, where an alarm would close after 61 s.
    EXPECT_EQ(Describe(state.OnStompPagerList(QStringLiteral("Anna"))), QStringList{"play help help.wav"});
    EXPECT_EQ(state.Header().TileColor, "#020067");
    EXPECT_TRUE(state.CloseOldAlarms(Noon().addSecs(3600)).empty()) << "a call is never closed by age";
    EXPECT_EQ(state.RowCount(), 1);
    EXPECT_FALSE(IsAlarmClosed(state.Row(0).Status()));

    // Taking the call in charge stops the sound, turns the tile black and resets HelpKind to 0.
    EXPECT_EQ(Describe(state.OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("H1")))), QStringList{"stop"});
    EXPECT_EQ(state.Header().TileColor, "#000000");
    EXPECT_EQ(state.HelpKind(), 0);
}

// A code blue over an open medium alarm sounds the code blue, raises its received event and shows
// "BLUE_CODE" as help text. The tile colour expected here is the high one, not the colour a lone
// medium alarm gives.
TEST(TileRules, CallOverAnOpenAlarmKeepsTheAlarmLookButSoundsTheCall)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1"), asMedium), Noon());
    EXPECT_EQ(Describe(state.OnStompCodeBlueAlarm(HelpCall(QStringLiteral("C1"), QStringLiteral("B1")), Noon())),
              (QStringList{"play bluecode blue.wav", "helpme-received G-C1 blue"}));
    EXPECT_EQ(state.Header().TileColor, "#CC0000");
    EXPECT_EQ(state.Header().HelpText, "BLUE_CODE");

    // The call answered, the alarm still open: the bed shows and sounds its alarm.
    EXPECT_EQ(Describe(state.OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("C1")))),
              (QStringList{"play alarm alarm.wav", "stop", "play alarm alarm.wav"}));
    // Once the call is answered, the actions are alarm sound, stop, alarm sound, in that order.
    // HelpKind and help text are cleared, and the open alarm sounds again.
    EXPECT_EQ(state.HelpKind(), 0);
    EXPECT_TRUE(state.Header().HelpText.isEmpty());
}

// A code blue from "101", the pin the acceptance cases take as this tile's own, yields only the
// sound, without the "helpme-received" event other code blues raise. Sending the same call again
// keeps a single row.
TEST(TileRules, OwnCodeBlueShowsWithoutRaisingTheHelpEvent)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    const QStringList actions = Describe(state.OnStompCodeBlueAlarm(
        HelpCall(QStringLiteral("C1"), QStringLiteral("B1"), QStringLiteral("101")), Noon()));
    EXPECT_EQ(actions, QStringList{"play bluecode blue.wav"});
    ASSERT_EQ(state.RowCount(), 1);
    EXPECT_EQ(state.Row(0).ImageAlarm(), "BLUE_CODE");
    EXPECT_EQ(state.Row(0).Description(), "CodeBlue from 101");

    state.OnStompCodeBlueAlarm(HelpCall(QStringLiteral("C1"), QStringLiteral("B1"), QStringLiteral("101")), Noon());
    EXPECT_EQ(state.RowCount(), 1) << "the same call again keeps its row";
}

// The bed list is split on '|' and each part is compared whole with the tile's bed. "AB" and "A B"
// do not reach tile "A", and an empty list reaches no tile. A "-" part does not reach even a tile
// named "-".
TEST(TileRules, HelpCallReachesEveryBedItNamesAndNoOther)
{
    struct Case {
        const char *beds;
        const char *tile;
        bool accepted;
    } cases[] = {
        {"A|B", "A", true},
        {"A|B", "B", true},
        {"A|B", "C", false},
        {"AB", "A", false},
        {"A", "A", true},
        {"-|A", "-", false},
        {"", "A", false},
        {"A B|C", "A", false},
    };
    for (const Case &c : cases) {
        TBedTileState state(Settings(), QString::fromLatin1(c.tile));
        state.OnStompHelpMeAlarm(HelpCall(QStringLiteral("H1"), QString::fromLatin1(c.beds)), Noon());
        EXPECT_EQ(state.RowCount(), c.accepted ? 1 : 0) << c.beds << " on " << c.tile;
    }
}

// With Settings() as given, an alarm is closed to asAlarmOff at 61 s but not at 60 s or 0 s. Being
// taken in charge does not protect a row from this age limit.
TEST(TileRules, TimerCloseClosesWhatIsOlderThanItsSeconds)
{
    struct Case {
        int ageSeconds;
        bool taken;
        bool closed;
    } cases[] = {{61, false, true}, {60, false, false}, {0, false, false}, {61, true, true}, {3600, true, true}};
    for (const Case &c : cases) {
        TBedTileState state(Settings(), QStringLiteral("B1"));
        state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")), Noon());
        if (c.taken)
            state.OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("A1")));
        state.CloseOldAlarms(Noon().addSecs(c.ageSeconds));
        EXPECT_EQ(state.Row(0).Status() == asAlarmOff, c.closed) << c.ageSeconds << (c.taken ? " taken" : "");
    }

    // With TimerClose set to 0, age-closing is off, and the alarm stays asNormal even a day later.
    TTileSettings off = Settings();
    off.TimerClose = 0;
    TBedTileState state(off, QStringLiteral("B1"));
    state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")), Noon());
    state.CloseOldAlarms(Noon().addDays(1));
    EXPECT_EQ(state.Row(0).Status(), asNormal);
}

// The cases show how anchors are read. The prefix chooses the request: "takecharge:" with kind
// "alarm" sends "ch1", and "helpme:" sends "hl1". The kinds "BLUE_CODE" and "HELP" send a
// helpme-confirm instead. The kind is case-sensitive ("help" does nothing). A missing or unknown
// kind, an unknown prefix or an empty anchor yields no action.
TEST(TileRules, AnchorsAndMenu)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    struct Case {
        const char *anchor;
        QStringList actions;
    } cases[] = {
        {"takecharge:G7|alarm", {"request ch1 G7"}},
        {"takecharge:G7|BLUE_CODE", {"helpme-confirm G7 blue"}},
        {"takecharge:G7|HELP", {"helpme-confirm G7 help"}},
        {"takecharge:G7|help", {}},
        {"takecharge:G7|other", {}},
        {"takecharge:G7", {}},
        {"helpme:G7|alarm", {"request hl1 G7"}},
        {"x-takecharge:G7|alarm", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Describe(state.AnchorClick(QString::fromLatin1(c.anchor))), c.actions) << c.anchor;

    // The take-charge request is checked field by field: echo topic and body, no reply topic, a
    // 3000 ms timeout, the "pager" header set to "101", and log text naming the id.
    const TTileActions sent = state.AnchorClick(QStringLiteral("takecharge:G7|alarm"));
    const TOutgoingRequest &request = sent.at(0).Request;
    EXPECT_EQ(request.Topic, "/topic/echo");
    EXPECT_EQ(request.Body, "echo");
    EXPECT_TRUE(request.ReplyTopic.isEmpty());
    EXPECT_EQ(request.TimeoutMs, 3000);
    EXPECT_EQ(request.Headers->Value(QStringLiteral("pager")), "101");
    EXPECT_EQ(request.LogText, "DoAlarmTakeCharge G7");

    // CodeBlue uses the bed id taken from the bed list, so it can name "ID-9" only after
    // OnStompBedList for this bed.
    auto bed = std::make_unique<TStompBedList>(QStringLiteral("ID-9"), QStringLiteral("B1"));
    state.OnStompBedList(std::move(bed));
    EXPECT_EQ(Describe(state.CodeBlue()), QStringList{"request hl2 ID-9"});

    // The nurse's requests go ahead of the automatic receipt confirmations.
    EXPECT_EQ(request.Kind, TRequestKind::Nurse);
    // Requests from the nurse's clicks carry the Nurse kind. The receipt confirmation a new alarm
    // sends, its first action, carries Automatic.
    EXPECT_EQ(state.AnchorClick(QStringLiteral("helpme:G7|alarm")).at(0).Request.Kind, TRequestKind::Nurse);
    EXPECT_EQ(state.CodeBlue().at(0).Request.Kind, TRequestKind::Nurse);
    EXPECT_EQ(state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")), Noon()).at(0).Request.Kind,
              TRequestKind::Automatic);
}

// Before any bed list arrives, the status image is "BED_ERROR".
TEST(TileRules, BedListAndPagerListFillTheHeader)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    EXPECT_EQ(state.ImageStatus(), "BED_ERROR");

    // A list for another bed is ignored, so BedID stays empty.
    auto other = std::make_unique<TStompBedList>(QStringLiteral("ID-2"), QStringLiteral("B2"));
    state.OnStompBedList(std::move(other));
    EXPECT_TRUE(state.BedID().isEmpty());

    auto bed = std::make_unique<TStompBedList>(QStringLiteral("ID-1"), QStringLiteral("B1"));
    bed->SetPatientLastName(QStringLiteral("Doe"));
    bed->SetPatientFirstName(QStringLiteral("Jane"));
    bed->SetPatientID(QStringLiteral("123"));
    bed->SetDeviceID(QStringLiteral("DEV-1"));
    // The matching list fills the ids and the device. With summary status 100 the status image
    // turns "BED_OK", and no sound is requested.
    bed->SetSummaryStatus(100);
    EXPECT_TRUE(state.OnStompBedList(std::move(bed)).empty()) << "a quiet bed asks for no sound";
    EXPECT_EQ(state.BedID(), "ID-1");
    EXPECT_EQ(state.DeviceID(), "DEV-1");
    EXPECT_EQ(state.ImageStatus(), "BED_OK");
    EXPECT_EQ(state.Header().StatusPicture, "BED_OK");

    // The pager list sets the nurse name. The patient header keeps the name from the bed list.
    state.OnStompPagerList(QStringLiteral("Anna"));
    EXPECT_EQ(state.NurseName(), "Anna");
    EXPECT_EQ(state.HeaderPatient().LastName, "Doe");

    // With ShowBedStatus off, the header's status picture is "empty" from the start.
    TTileSettings hidden = Settings();
    hidden.ShowBedStatus = false;
    TBedTileState noStatus(hidden, QStringLiteral("B1"));
    EXPECT_EQ(noStatus.Header().StatusPicture, "empty");
}

} // namespace
