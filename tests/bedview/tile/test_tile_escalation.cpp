// Escalation on a bed tile: which rows the clocks follow, what a fired level
// makes the tile do, and the real widget counting down, flashing, raising its
// sound and sending its Help-Me on real timers.
#include "TileTestKit.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/TileEscalation.h"
#include "bedview/tile/TileFlash.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uMessaging.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

std::unique_ptr<TStompTakeInChargeAlarm> TakenAt(const QString &aId, const QString &aPin)
{
    auto taken = TakeCharge(aId);
    taken->SetPINTakeInCharge(aPin);
    return taken;
}

// Each case starts from a fresh tile for bed B1 holding one open alarm, A1, received at Noon(). It
// applies one follow-up message and compares the escalation rows, as (alarm id, open) pairs in
// order, with what it expects. Help calls, system alarms and unrelated messages leave A1's clock
// running.
TEST(TileEscalation, TheClocksFollowOpenAlarmsOnly)
{
    // name labels the failure through SCOPED_TRACE, then is the step applied after A1 arrives, and
    // rows is the expected escalation list in order.
    struct Case {
        const char *name;
        std::function<void(TBedTileState &)> then;
        std::vector<std::pair<QString, bool>> rows; // alarm id, open
    } cases[] = {
        {"an alarm received", [](TBedTileState &) {}, {{"A1", true}}},
        {"taken in charge here",
         [](TBedTileState &s) { s.OnStompTakeInChargeAlarm(TakenAt("A1", "101")); },
         {{"A1", false}}},
        {"taken in charge at another station",
         [](TBedTileState &s) { s.OnStompTakeInChargeAlarm(TakenAt("A1", "202")); },
         {{"A1", false}}},
        {"closed by the server",
         [](TBedTileState &s) { s.OnStompStatusAlarm(Status("A1", asAlarmOff)); },
         {{"A1", false}}},
        {"closed by the close timer", [](TBedTileState &s) { s.CloseOldAlarms(Noon().addSecs(61)); }, {{"A1", false}}},
        {"cleared: gone", [](TBedTileState &s) { s.ClearAlarms(); }, {}},
        {"a help call is no alarm to escalate",
         [](TBedTileState &s) { s.OnStompHelpMeAlarm(HelpCall("H1", "B1"), Noon()); },
         {{"A1", true}}},
        {"a system alarm is no bed's",
         [](TBedTileState &s) { s.OnStompNotificationAlarmMessage(Alarm("SYS-GW", asHigh, "SYS-GW"), Noon()); },
         {{"A1", true}}},
        {"listed again taken by a nurse elsewhere",
         [](TBedTileState &s) {
             // A1 arrives again with a user charge set, and nothing else changes: the row stays
             // listed but is no longer open.
             auto again = Alarm("A1");
             again->SetUserCharge(QStringLiteral("Mary"));
             s.OnStompNotificationAlarmMessage(std::move(again), Noon());
         },
         {{"A1", false}}},
    };
    // A new state per case keeps one case's follow-up from leaking into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBedTileState state(Settings(), QStringLiteral("B1"));
        // Every case needs this arrival at Noon(). The close-timer case then moves the clock to 61
        // s after it, which closes the row under the kit's settings.
        state.OnStompNotificationAlarmMessage(Alarm("A1"), Noon());
        c.then(state);
        std::vector<std::pair<QString, bool>> rows;
        // The rows are collected as plain pairs so that a mismatch prints the whole list, not just
        // the first differing row.
        for (const TEscalationRow &row : EscalationRows(state))
            rows.emplace_back(row.AlarmId, row.Open);
        EXPECT_EQ(rows, c.rows);
    }
}

// Checks three parts of escalation. First, the actions fired levels turn into. Second, how
// escalation changes a list of sound actions. Third, the journal row written for one escalation.
TEST(TileEscalation, LevelsBecomeTheNextSoundUpAndAHelpMeMarkedAsEscalation)
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    state.OnStompNotificationAlarmMessage(Alarm("A1"), Noon());
    // Each entry is (alarm id, GUID, level, number). The fourth number ends up in the journal
    // row's Value, as the EscalationEvent check below shows with 41.
    const TTileActions actions =
        EscalationActions({{"A1", "G-A1", 1, 20}, {"A1", "G-A1", 2, 40}, {"A1", "G-A1", 3, 60}}, state);
    // Level 1 becomes the help sound. Levels 2 and 3 each become a Help-Me request ("hl1") for the
    // alarm's GUID.
    EXPECT_EQ(Describe(actions), QStringList({"play help help.wav", "request hl1 G-A1", "request hl1 G-A1"}));
    // Indices 1 and 2 are levels 2 and 3, so the log text must end with "level i + 1". For
    // example, i = 1 expects "...by escalation, level 2".
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_EQ(actions[i].Request.Kind, TRequestKind::Nurse) << "ahead of the storm's receipts";
        EXPECT_TRUE(actions[i].Request.LogText.endsWith(QStringLiteral("by escalation, level %1").arg(i + 1)));
        ASSERT_TRUE(actions[i].Nurse);
        EXPECT_EQ(actions[i].Nurse->What, TNurseRequest::HelpMe);
    }

    // Brace order is kind, sound file, sound event, request, nurse request. This list holds an
    // alarm sound, a blue-code sound and a stop.
    const TTileActions asked{{TTileAction::TKind::PlaySound, "alarm.wav", TSoundEvent::Alarm, {}, {}},
                             {TTileAction::TKind::PlaySound, "blue.wav", TSoundEvent::BlueCode, {}, {}},
                             {TTileAction::TKind::StopSound, {}, {}, {}, {}}};
    // With escalation raised, only the alarm sound is swapped for the help sound. The blue code
    // and the stop pass through unchanged, and with false the list comes back as it was.
    EXPECT_EQ(Describe(RaiseEscalatedSound(asked, true, Settings())),
              QStringList({"play help help.wav", "play bluecode blue.wav", "stop"}));
    EXPECT_EQ(Describe(RaiseEscalatedSound(asked, false, Settings())), Describe(asked));

    // The 41 passed as the fourth field comes back as the row's Value text "41". Level 2 comes
    // back as Detail "level 2".
    const TJournalEvent row = EscalationEvent({"A1", "G-A1", 2, 41}, "B1", Noon());
    EXPECT_EQ(JournalKindName(row.Kind), "alarm_escalated");
    EXPECT_EQ(row.Guid, "G-A1");
    EXPECT_EQ(row.Detail, "level 2");
    EXPECT_EQ(row.Value, "41");
}

// Stores every request and at once calls its completion with a null reply and empty text. Code
// waiting on that completion therefore goes on without a server.
struct RecordingPoster final : IRequestPoster {
    void Post(TOutgoingRequest aRequest, TRequestDone aDone) override
    {
        Posted.push_back(std::move(aRequest));
        if (aDone)
            aDone(nullptr, QString());
    }
    // Counts the Help-Me requests: those whose headers carry an "hl" entry.
    int HelpMes() const
    {
        return int(std::count_if(Posted.begin(), Posted.end(), [](const TOutgoingRequest &r) {
            return r.Headers && r.Headers->IndexOf(QStringLiteral("hl")) >= 0;
        }));
    }
    std::vector<TOutgoingRequest> Posted;
};

struct RecordingSound final : ITileSound {
    void PlaySound(const QString &aSoundFile, TSoundEvent aEvent, TSoundStarted) override
    {
        Calls << QStringLiteral("play %1 %2").arg(SoundEventName(aEvent), aSoundFile);
    }
    void StopSound() override { Calls << QStringLiteral("stop"); }
    QStringList Calls;
};

// On the real clock: one second to the first level, one between levels.
class TileEscalationFrame : public ::testing::Test {
protected:
    // Builds a shown frame for bed B1 with a 2 s silence period. aWard goes into the escalation
    // settings, and the test that expects a Help-Me post passes true. The short alarm header keeps
    // the ▲ countdown text easy to search.
    std::unique_ptr<TBedFrame> Make(bool aWard)
    {
        TTileSettings s = Settings();
        s.Escalation = TEscalationSettings{1, 60, 0, 0, 1, true, aWard, false};
        s.SilencePeriod = 2;
        s.BedAlarmHtml = QStringLiteral("%BEDNAME%%HELP%");
        auto frame = std::make_unique<TBedFrame>(
            nullptr, QStringLiteral("B1"), 3, Common, TBedFrameServices{s, Poster, Sound, Bus});
        frame->resize(600, 300);
        frame->show();
        return frame;
    }
    // Stamps the alarm with the wall-clock time, because these tests run on real timers. The
    // countdown then starts at its full delay: "▲ in 1 s" right after arrival.
    static std::unique_ptr<TAlarmRecord> Now(const QString &aId, TAlarmSeverity aSeverity = asHigh)
    {
        auto alarm = Alarm(aId, aSeverity);
        alarm->SetTimeAlarmReceived(QDateTime::currentDateTime());
        return alarm;
    }
    static QString Header(TBedFrame &aFrame) { return aFrame.HTMLHeader()->HTMLText(); }
    bool HeardHelp() const { return Sound.Calls.contains(QStringLiteral("play help help.wav")); }

    // Make passes these four members to every frame it builds. The frames themselves are locals of
    // each test body, so they are destroyed before the fixture's members.
    Tdm_CommonData Common;
    RecordingPoster Poster;
    RecordingSound Sound;
    TMessageManager Bus;
};

TEST_F(TileEscalationFrame, UnansweredItCountsDownFlashesSoundsHigherAndCallsTheWard)
{
    auto frame = Make(true);
    frame->OnStompNotificationAlarmMessage(Now("A1"));
    // Right after arrival, the header and the row both show the full one-second countdown.
    EXPECT_TRUE(Header(*frame).contains(QStringLiteral("▲ in 1 s"))) << Header(*frame).toStdString();
    EXPECT_TRUE(frame->AlarmsListBox()->itemText(0).contains(QStringLiteral("▲ in 1 s")));

    // Level 1 fires after about a second and plays the help sound. The 3 s wait leaves room for a
    // slow event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeardHelp(); }, 3000));
    // With one second between levels, the first Help-Me to the ward is level 2's, not level 1's.
    EXPECT_EQ(Poster.HelpMes(), 0) << "the ward only a level later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Header(*frame).contains(QStringLiteral("▲ level 1")); }, 1000));
    // The header goes light and back: the tile's colour flashes.
    const bool lit = frame->FlashLit();
    const QColor before = frame->BedPanel()->palette().color(QPalette::Window);
    // Waits for the flash to change phase. The 50 ms pause then lets the panel repaint before its
    // colour is compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->FlashLit() != lit; }, 1500));
    QTest::qWait(50);
    EXPECT_NE(frame->BedPanel()->palette().color(QPalette::Window), before);
    // Its row flashes with it, lit and dark again.
    const auto rowLit = [&] { return frame->AlarmsListBox()->itemText(0).contains(kFlashRowBackground); };
    // Follows three flash phases in turn: lit, dark, lit. In each one, the tile's flash state and
    // its row's flash background must agree.
    for (const bool phase : {true, false, true})
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->FlashLit() == phase && rowLit() == phase; }, 1500)) << phase;

    // Level 2 posts exactly one Help-Me through the poster.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Poster.HelpMes() == 1; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Header(*frame).contains(QStringLiteral("▲ level 2")); }, 1000));

    // Taken in charge at another station: the flashing stops and nothing follows.
    frame->OnStompTakeInChargeAlarm(TakenAt("A1", "202"));
    EXPECT_FALSE(frame->FlashLit());
    // 1.5 s is longer than the one second between levels, so a level 3 would have fired if the
    // clock were still running.
    QTest::qWait(1500);
    EXPECT_FALSE(frame->FlashLit());
    EXPECT_EQ(Poster.HelpMes(), 1);
    EXPECT_FALSE(Header(*frame).contains(QStringLiteral("▲")));
}

// The alarm is taken in charge before its one-second delay ends. The 2.5 s wait covers level 1 and
// level 2, yet no sound, Help-Me or flash may follow.
TEST_F(TileEscalationFrame, TakenInChargeBeforeItsDelayNothingHappens)
{
    auto frame = Make(true);
    frame->OnStompNotificationAlarmMessage(Now("A1"));
    frame->OnStompTakeInChargeAlarm(TakenAt("A1", "101"));
    QTest::qWait(2500);
    EXPECT_FALSE(HeardHelp());
    EXPECT_EQ(Poster.HelpMes(), 0);
    EXPECT_FALSE(frame->FlashLit());
}

// A station silence sent on the bus restarts the countdown from the 2 s silence period. Either 2
// or 1 is accepted, since a second may tick before the header is read.
TEST_F(TileEscalationFrame, SilencedItWaitsForTheSilencePeriodToEnd)
{
    auto frame = Make(false);
    frame->OnStompNotificationAlarmMessage(Now("A1"));
    Bus.SendMessage(TStationSilenced(QDateTime::currentDateTime()));
    EXPECT_TRUE(Header(*frame).contains(QStringLiteral("▲ in 2 s")) ||
                Header(*frame).contains(QStringLiteral("▲ in 1 s")));
    // At 1.5 s the silence still holds. Within a further 2 s, level 1's help sound must come.
    QTest::qWait(1500);
    EXPECT_FALSE(HeardHelp()) << "held for the 2 s of silence";
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeardHelp(); }, 2000));
}

// Beds escalated at different moments flash together: lit and dark at the
// same time, header colours alike; the last one answered stops the clock.
TEST_F(TileEscalationFrame, EscalatedBedsFlashInStep)
{
    // Two frames whose alarms arrive 700 ms apart, so their escalations start out of phase.
    auto first = Make(false);
    auto second = Make(false);
    first->OnStompNotificationAlarmMessage(Now("A1"));
    QTest::qWait(700); // a phase apart on timers of their own
    second->OnStompNotificationAlarmMessage(Now("A2"));
    const auto flashed = [](TBedFrame &aFrame) { return QTest::qWaitFor([&] { return aFrame.FlashLit(); }, 3000); };
    ASSERT_TRUE(flashed(*first));
    ASSERT_TRUE(flashed(*second));
    const auto colour = [](TBedFrame &aFrame) { return aFrame.BedPanel()->palette().color(QPalette::Window); };
    // 24 samples 50 ms apart, about 1.2 s in all. At every sample both tiles must be lit or dark
    // together and show the same panel colour.
    for (int sample = 0; sample < 24; ++sample) {
        SCOPED_TRACE(sample);
        EXPECT_EQ(first->FlashLit(), second->FlashLit());
        EXPECT_EQ(colour(*first), colour(*second));
        QTest::qWait(50);
    }
    // The flash clock is shared by all tiles. It keeps running while any tile still flashes, and
    // it stops only when the last escalated alarm is answered.
    first->OnStompTakeInChargeAlarm(TakenAt("A1", "101"));
    EXPECT_TRUE(TFlashClock::Shared().Running()) << "the second bed still flashes";
    second->OnStompTakeInChargeAlarm(TakenAt("A2", "101"));
    EXPECT_FALSE(TFlashClock::Shared().Running());
    EXPECT_FALSE(first->FlashLit() || second->FlashLit());
}

// Two rows received half a second apart: each row's countdown drops on its
// own second, not on the other's a second late.
TEST_F(TileEscalationFrame, EachRowCountsDownOnItsOwnSecond)
{
    // Medium alarms count down from 60 s. M1 arrives half a second before M2, and the newer M2 is
    // listed as row 0.
    auto frame = Make(false);
    frame->OnStompNotificationAlarmMessage(Now("M1", asMedium));
    QTest::qWait(500);
    frame->OnStompNotificationAlarmMessage(Now("M2", asMedium));
    const auto shows = [&](int aRow, int aSeconds) {
        return frame->AlarmsListBox()->itemText(aRow).contains(QStringLiteral("▲ in %1 s").arg(aSeconds));
    };
    ASSERT_TRUE(shows(0, 60) && shows(1, 60));
    // M1, in row 1, reaches 59 first because its second started earlier.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(1, 59); }, 2000)) << "M1 first";
    EXPECT_TRUE(shows(0, 60)) << "M2 still has half a second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(0, 59); }, 2000));
    // Once M2 reaches 59, M1 must still show 59: its next drop to 58 is due about half a second
    // later.
    EXPECT_TRUE(shows(1, 59)) << "M1 drops to 58 only half a second later";
}

// The countdown's tick shows at once but holds nothing back: an alarm right
// after it is on the list at once, not a refresh interval later.
TEST_F(TileEscalationFrame, ACountdownTickDoesNotHoldBackTheNextAlarm)
{
    // The test first waits for a countdown tick to be drawn ("▲ in 59 s"). An alarm arriving right
    // after that tick must be listed at once, at the top, with its full 60 s.
    auto frame = Make(false);
    frame->OnStompNotificationAlarmMessage(Now("M1", asMedium));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Header(*frame).contains(QStringLiteral("▲ in 59 s")); }, 2000));
    frame->OnStompNotificationAlarmMessage(Now("M2", asMedium));
    EXPECT_EQ(frame->AlarmsListBox()->count(), 2);
    EXPECT_TRUE(frame->AlarmsListBox()->itemText(0).contains(QStringLiteral("▲ in 60 s")));
}

} // namespace
