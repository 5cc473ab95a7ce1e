// A nurse's request that was not sent stays on her tile until it is sent or
// she dismisses it: which request it was, how the notices are ordered and
// merged, and the tile's bar with real clicks.
#include "TileTestKit.h"

#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/NotSentBar.h"
#include "bedview/tile/TileNotSent.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uMessaging.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// Requests as the tile makes them: take in charge of A1 and A2, Help-Me for
// A1, a code blue for the bed.
struct TileRequests {
    // The bed list comes first so the tile knows B1; A2 gets APNEA so the two take-in-charge
    // subjects differ, while A1 keeps the helper's ASYSTOLE.
    TileRequests()
    {
        state.OnStompBedList(std::make_unique<TStompBedList>(QStringLiteral("ID-1"), QStringLiteral("B1")));
        state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")), Noon());
        auto second = Alarm(QStringLiteral("A2"));
        second->SetDescription(QStringLiteral("APNEA"));
        state.OnStompNotificationAlarmMessage(std::move(second), Noon());
    }
    // Takes the first action; at() throws if the rule produced none.
    TTileAction Only(const TTileActions &aActions) const { return aActions.at(0); }
    // Maps short names to clicks: "cb" is the code blue menu, "hm1" is Help-Me on A1, and any
    // other name uses its last character as the alarm number, so "tc2" clicks takecharge:G-A2.
    TTileAction Of(const char *aName) const
    {
        const QString name = QString::fromLatin1(aName);
        if (name == u"cb")
            return Only(state.CodeBlue());
        if (name == u"hm1")
            return Only(state.AnchorClick(QStringLiteral("helpme:G-A1|alarm")));
        return Only(state.AnchorClick(QStringLiteral("takecharge:G-A%1|alarm").arg(name.back())));
    }
    // Of is const, so one fixture serves every case and each case starts from the alarms the
    // constructor added.
    TBedTileState state{Settings(), QStringLiteral("B1")};
};

// "Not sent: take in charge (ASYSTOLE) – refused", with " [sending]" while
// sent again.
QStringList Shown(const TNotSentNotices &aNotices)
{
    // Each notice is rendered as NoticeText, with " [sending]" added while a resend is pending.
    QStringList out;
    for (const TNotSentNotice &n : aNotices.Notices())
        out << NoticeText(n) + (n.Sending ? QStringLiteral(" [sending]") : QString());
    return out;
}

} // namespace

TEST(TileNotSent, EachNurseRequestOfTheTileSaysWhatItIs)
{
    const TileRequests tile;
    const struct {
        const char *request;
        TNurseRequest what;
        const char *subject;
        const char *name;
    } cases[] = {
        {"tc1", TNurseRequest::TakeInCharge, "ASYSTOLE", "take in charge"},
        {"tc2", TNurseRequest::TakeInCharge, "APNEA", "take in charge"},
        {"hm1", TNurseRequest::HelpMe, "ASYSTOLE", "Help-Me"},
        {"cb", TNurseRequest::CodeBlue, "", "Code Blue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        const TTileAction action = tile.Of(c.request);
        EXPECT_EQ(action.Request.Kind, TRequestKind::Nurse);
        ASSERT_TRUE(action.Nurse.has_value());
        EXPECT_EQ(action.Nurse->What, c.what);
        EXPECT_EQ(action.Nurse->Subject, QString::fromLatin1(c.subject));
        EXPECT_EQ(NurseRequestName(c.what), QString::fromLatin1(c.name));
    }
    // A fresh tile with no bed list, used to check the request that the notification itself
    // produces.
    TBedTileState state(Settings(), QStringLiteral("B1"));
    const TTileActions automatic = state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")), Noon());
    EXPECT_FALSE(automatic.at(0).Nurse.has_value()) << "a receipt confirmation is nobody's to resend";
    // An anchor for a guid not on the tile still yields a nurse request, with an empty subject.
    EXPECT_EQ(state.AnchorClick(QStringLiteral("takecharge:G-X|alarm")).at(0).Nurse->Subject, "")
        << "an alarm no longer listed";
}

TEST(TileNotSent, NoticesAreOrderedMergedAndLeaveOnlyWhenSentOrDismissed)
{
    // Fail and Succeed both go through Outcome and differ only by the error, which stays empty for
    // a success because Step defaults it to "".
    enum Op { Fail, Succeed, Again, Dismiss };
    struct Step {
        Op op;
        const char *request;
        const char *error = "";
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        QStringList shown;
    };
    const QString tc1 = QStringLiteral("Not sent: take in charge (ASYSTOLE) \u2013 ");
    const QString tc2 = QStringLiteral("Not sent: take in charge (APNEA) \u2013 ");
    const QString hm1 = QStringLiteral("Not sent: Help-Me (ASYSTOLE) \u2013 ");
    const QString cb = QStringLiteral("Not sent: Code Blue \u2013 ");
    const Case cases[] = {
        {"a failure is shown with its reason", {{Fail, "cb", "refused"}}, {cb + "refused"}},
        {"a success shows nothing", {{Succeed, "cb"}}, {}},
        {"code blue above Help-Me above take in charge, each kind in the order it failed",
         {{Fail, "tc2", "e1"}, {Fail, "hm1", "e2"}, {Fail, "tc1", "e3"}, {Fail, "cb", "e4"}},
         {cb + "e4", hm1 + "e2", tc2 + "e1", tc1 + "e3"}},
        {"failing again renews the reason in place",
         {{Fail, "tc1", "e1"}, {Fail, "tc2", "e2"}, {Fail, "tc1", "e3"}},
         {tc1 + "e3", tc2 + "e2"}},
        {"a later identical request that is sent removes the notice",
         {{Fail, "tc1", "e1"}, {Fail, "tc2", "e2"}, {Succeed, "tc1"}},
         {tc2 + "e2"}},
        {"another request's success leaves it", {{Fail, "tc1", "e1"}, {Succeed, "hm1"}}, {tc1 + "e1"}},
        {"sent again: marked until its outcome", {{Fail, "cb", "e1"}, {Again, "cb"}}, {cb + "e1 [sending]"}},
        {"sent again and failed again", {{Fail, "cb", "e1"}, {Again, "cb"}, {Fail, "cb", "e2"}}, {cb + "e2"}},
        {"sent again and sent", {{Fail, "cb", "e1"}, {Again, "cb"}, {Succeed, "cb"}}, {}},
        {"dismissed", {{Fail, "cb", "e1"}, {Fail, "tc1", "e2"}, {Dismiss, "cb"}}, {tc1 + "e2"}},
        {"dismissed while sent again, and that failed too: back",
         {{Fail, "cb", "e1"}, {Again, "cb"}, {Dismiss, "cb"}, {Fail, "cb", "e2"}},
         {cb + "e2"}},
    };
    // The requests are built from one shared tile, but each case gets fresh notices, so cases
    // cannot leak into each other.
    const TileRequests tile;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNotSentNotices notices;
        for (const Step &s : c.steps) {
            const TTileAction action = tile.Of(s.request);
            // Finds the Id of the notice whose request is the same as this step's action, or 0 if
            // none is shown; that 0 then goes to SendAgain or Dismiss.
            const auto noticeOf = [&] {
                for (const TNotSentNotice &n : notices.Notices())
                    if (SameRequest(n.Request, action.Request))
                        return n.Id;
                return quint64(0);
            };
            switch (s.op) {
            case Fail:
            case Succeed:
                // An empty error removes a matching notice; a non-empty one adds it or renews its
                // reason in place, which is why tc1 stays above tc2 with "e3" after failing twice.
                notices.Outcome(*action.Nurse, action.Request, QString::fromLatin1(s.error));
                break;
            case Again: {
                // A resend hands back the notice's info and a request equal by SameRequest, but
                // with a Headers object of its own.
                const std::optional<TNotSentNotice> again = notices.SendAgain(noticeOf());
                ASSERT_TRUE(again.has_value());
                EXPECT_EQ(again->Info, *action.Nurse);
                EXPECT_TRUE(SameRequest(again->Request, action.Request));
                EXPECT_EQ(again->Request.Kind, TRequestKind::Nurse);
                EXPECT_NE(again->Request.Headers, action.Request.Headers) << "headers of its own";
                // While a resend is pending, asking again gives nothing until Outcome reports on
                // it.
                EXPECT_FALSE(notices.SendAgain(noticeOf()).has_value()) << "one resend at a time";
                break;
            }
            case Dismiss:
                // Dismiss returns true for a shown notice; if the resend of a dismissed notice
                // later fails, Outcome shows it again.
                EXPECT_TRUE(notices.Dismiss(noticeOf()));
                break;
            }
        }
        EXPECT_EQ(Shown(notices), c.shown);
    }
}

namespace {

// Holds each request's completion until the test gives its outcome.
struct PendingPoster final : IRequestPoster {
    // Nothing completes here: requests and completions pile up by index so the test picks each
    // outcome and its order.
    void Post(TOutgoingRequest aRequest, TRequestDone aDone) override
    {
        Posted.push_back(std::move(aRequest));
        Done.push_back(std::move(aDone));
    }
    // An empty error reports the request as sent, as the Outcomes recorder below reads it.
    void Finish(size_t aIndex, const QString &aError = {})
    {
        ASSERT_TRUE(Done.at(aIndex)) << "a nurse's request needs its outcome";
        Done.at(aIndex)(nullptr, aError);
    }
    std::vector<TOutgoingRequest> Posted;
    std::vector<TRequestDone> Done;
};

class TileNotSentBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed at Noon, and Confirm answers yes, so a click that asks for
        // confirmation, such as the code blue, goes on to post.
        TBedFrameServices services{Settings(), Poster, Sound, Bus, [] { return Noon(); }, {}, 0, {}, {}, {}};
        services.Confirm = [](const QString &) { return true; };
        Frame = std::make_unique<TBedFrame>(nullptr, QStringLiteral("B1"), 1, Common, std::move(services));
        // A fixed size keeps the checks on the bar's position and its wrapped text the same from
        // run to run.
        Frame->resize(420, 360);
        // Each nurse request's outcome is recorded as "LogText: sent" or "LogText: error", in the
        // order the completions run.
        QObject::connect(Frame.get(),
                         &TBedFrame::NurseRequestFinished,
                         Frame.get(),
                         [this](const TOutgoingRequest &aRequest, const QString &aError) {
                             Outcomes << aRequest.LogText + QStringLiteral(": ") +
                                             (aError.isEmpty() ? QStringLiteral("sent") : aError);
                         });
        // The frame must be exposed for isVisible and geometry to mean anything in the checks.
        Frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
        Frame->OnStompBedList(std::make_unique<TStompBedList>(QStringLiteral("ID-1"), QStringLiteral("B1")));
        // Four alarms give the tests A1 to A4 to take in charge.
        for (const char *id : {"A1", "A2", "A3", "A4"})
            Frame->OnStompNotificationAlarmMessage(Alarm(QString::fromLatin1(id)));
        Poster.Posted.clear(); // the receipt confirmations
        // After this, Posted index 0 is the first request a test makes.
        Poster.Done.clear();
    }

    TNotSentBar &Bar() const { return *Frame->NotSentBar(); }
    // The shown notices' texts, top to bottom.
    QStringList ShownTexts() const
    {
        QStringList out;
        // Only visible labels count, so notices beyond the room the bar has are left out.
        for (QLabel *label : Bar().findChildren<QLabel *>(QStringLiteral("NotSentText")))
            if (label->isVisible())
                out << label->text();
        return out;
    }
    // Rows are named NotSentRow0, NotSentRow1 and so on; row 0 is the notice shown first.
    QPushButton &SendAgainButton(int aRow) const
    {
        return *Bar()
                    .findChild<QWidget *>(QStringLiteral("NotSentRow") + QString::number(aRow))
                    ->findChild<QPushButton *>(QStringLiteral("SendAgain"));
    }
    QToolButton &DismissButton(int aRow) const
    {
        return *Bar()
                    .findChild<QWidget *>(QStringLiteral("NotSentRow") + QString::number(aRow))
                    ->findChild<QToolButton *>(QStringLiteral("DismissNotSent"));
    }
    // Joins topic, reply topic, printed headers and body, so two requests compare as they would be
    // sent.
    static QString Wire(const TOutgoingRequest &aRequest)
    {
        return aRequest.Topic + u'|' + aRequest.ReplyTopic + u'|' + aRequest.Headers->Output() + u'|' + aRequest.Body;
    }

    Tdm_CommonData Common;
    PendingPoster Poster;
    NoSound Sound;
    TMessageManager Bus;
    std::unique_ptr<TBedFrame> Frame;
    QStringList Outcomes;
};

} // namespace

TEST_F(TileNotSentBar, AFailedCodeBlueStaysInSightUntilSentAgain)
{
    EXPECT_FALSE(Bar().isVisible());
    // Posts request 0, the take in charge of A1; the code blue becomes request 1.
    Frame->AlarmsListBoxAnchorClick(QStringLiteral("takecharge:G-A1|alarm"));
    Frame->mnuCodeBlueClick();
    ASSERT_EQ(Poster.Posted.size(), 2u);
    Poster.Finish(0, QStringLiteral("No receipt from the broker"));
    Poster.Finish(1, QStringLiteral("Connection refused"));

    ASSERT_TRUE(Bar().isVisible());
    // The code blue failed last and is shown first.
    EXPECT_EQ(ShownTexts(),
              (QStringList{"Not sent: Code Blue \u2013 Connection refused",
                           "Not sent: take in charge (ASYSTOLE) \u2013 No receipt from the broker"}));
    EXPECT_EQ(SendAgainButton(0).text(), "Send again");
    // A label shorter than its heightForWidth at its current width would cut wrapped lines;
    // qWaitFor allows up to 2000 ms for the layout to settle.
    const auto wholeTextsShown = [&] {
        for (QLabel *label : Bar().findChildren<QLabel *>(QStringLiteral("NotSentText")))
            if (label->isVisible() && label->height() < label->heightForWidth(label->width()))
                return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(wholeTextsShown, 2000)) << "every wrapped line in sight";
    const QRect bar = Bar().geometry();
    EXPECT_LE(bar.bottom(), Frame->AlarmsListBox()->geometry().top()) << "above the alarm list";
    EXPECT_GE(bar.top(), Frame->BedPanel()->geometry().bottom()) << "under the header";

    QTest::mouseClick(&SendAgainButton(0), Qt::LeftButton);
    ASSERT_EQ(Poster.Posted.size(), 3u);
    // The resend's headers are a separate object, yet they must print the same as the failed
    // request's.
    EXPECT_EQ(Wire(Poster.Posted[2]), Wire(Poster.Posted[1])) << "the very same request";
    EXPECT_EQ(Poster.Posted[2].Kind, TRequestKind::Nurse);
    EXPECT_FALSE(SendAgainButton(0).isEnabled()) << "once until its outcome";
    // A click on the disabled button posts nothing, so Posted stays at three.
    QTest::mouseClick(&SendAgainButton(0), Qt::LeftButton);
    EXPECT_EQ(Poster.Posted.size(), 3u);

    // A successful resend removes the code blue, leaving the take in charge alone at row 0 with
    // its button enabled again.
    Poster.Finish(2);
    EXPECT_EQ(ShownTexts(), QStringList{"Not sent: take in charge (ASYSTOLE) \u2013 No receipt from the broker"});
    EXPECT_TRUE(SendAgainButton(0).isEnabled());

    // The nurse clicks the row's button again instead: that request's success counts too.
    Frame->AlarmsListBoxAnchorClick(QStringLiteral("takecharge:G-A1|alarm"));
    // The new click was posted as request 3; its success matches the old notice's request and
    // clears it.
    Poster.Finish(3);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(Outcomes,
              (QStringList{"DoAlarmTakeCharge G-A1: No receipt from the broker",
                           "CodeBlue: Connection refused",
                           "CodeBlue: sent",
                           "DoAlarmTakeCharge G-A1: sent"}));
}

TEST_F(TileNotSentBar, MoreNoticesThanRoomAreCountedAndComeUpWhenOthersAreDismissed)
{
    // Four take-in-charge clicks and one Help-Me post five requests, Posted 0 to 4, which are all
    // failed below.
    for (const char *id : {"A1", "A2", "A3", "A4"})
        Frame->AlarmsListBoxAnchorClick(QStringLiteral("takecharge:G-%1|alarm").arg(QString::fromLatin1(id)));
    Frame->AlarmsListBoxAnchorClick(QStringLiteral("helpme:G-A2|alarm"));
    for (size_t i = 0; i < Poster.Posted.size(); ++i)
        Poster.Finish(i, QStringLiteral("Timeout"));
    QStringList shown = ShownTexts();
    ASSERT_EQ(shown.size(), TNotSentBar::kShownNotices);
    EXPECT_TRUE(shown[0].startsWith("Not sent: Help-Me")) << shown[0].toStdString();
    auto *more = Bar().findChild<QLabel *>(QStringLiteral("NotSentMore"));
    ASSERT_TRUE(more->isVisible());
    // Five notices minus the two counted here means the bar has room for three.
    EXPECT_EQ(more->text(), "2 more not sent");

    QTest::mouseClick(&DismissButton(0), Qt::LeftButton);
    QTest::mouseClick(&DismissButton(0), Qt::LeftButton);
    // Two dismissals leave exactly three notices, which all fit, so the count disappears.
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(ShownTexts().size(), 3);
    EXPECT_EQ(Frame->NotSent().Notices().size(), 3u);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(&DismissButton(0), Qt::LeftButton);
    EXPECT_FALSE(Bar().isVisible());

    // An outcome after the tile is gone reaches nothing.
    Frame->mnuCodeBlueClick();
    Frame.reset();
    Poster.Finish(Poster.Posted.size() - 1, QStringLiteral("Timeout"));
}
