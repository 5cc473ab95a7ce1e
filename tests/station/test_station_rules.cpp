// The station's small decisions: version rule, error panel text, computer
// name, the order of waiting requests, tile routing of alarms, and the
// registration sequence over a poster that answers at once.
#include "station/StationRules.h"
#include "station/link/FrameArrival.h"
#include "station/link/Registration.h"
#include "station/link/RepeatLimit.h"
#include "station/link/RequestQueue.h"

#include "protocol/uStompHeadersFactory.h"
#include "transport/StompFrameLimits.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

// In these cases a three-part server version is compatible with a file version that begins with
// it, with or without a fourth part or a _BETA suffix. A two-part or four-part server version, or
// a different third part, is a mismatch, and an empty server version gets its own outcome.
TEST(StationRules, VersionRule)
{
    struct Case {
        const char *server, *file;
        TVersionCheck expected;
    };
    // The braced list becomes a std::initializer_list<Case>, so each entry is spelled Case{...}
    // for the element type to be deduced.
    for (const Case &c : {Case{"2.4.1", "2.4.1.17", TVersionCheck::Compatible},
                          Case{"2.4.1", "2.4.1", TVersionCheck::Compatible},
                          Case{"2.4", "2.4.1.17", TVersionCheck::Mismatch},
                          Case{"2.4.1.17", "2.4.1.17", TVersionCheck::Mismatch},
                          Case{"2.4.2", "2.4.1.0_BETA", TVersionCheck::Mismatch},
                          Case{"2.4.1", "2.4.1.0_BETA", TVersionCheck::Compatible},
                          Case{"", "2.4.1.17", TVersionCheck::Empty}})
        EXPECT_EQ(CheckServerVersion(c.server, c.file), c.expected) << c.server << " vs " << c.file;
}

TEST(StationRules, ErrorPanelComputerNameAndTitle)
{
    // %TITLE% is replaced at every occurrence, and %DETAIL% becomes "Ip:" plus the address and "
    // Time:" plus the time.
    EXPECT_EQ(ConnectionErrorHtml("<b>%TITLE%</b> %DETAIL% / %TITLE%", "Lost", "10.0.0.9", "12.03.04"),
              "<b>Lost</b> Ip:10.0.0.9 Time:12.03.04 / Lost");
    // A template without placeholders comes back unchanged, so the title, address and time are
    // dropped.
    EXPECT_EQ(ConnectionErrorHtml("no placeholders", "Lost", "x", "y"), "no placeholders");
    // The optional fifth argument, the loss reason, goes after the detail behind a <BR>.
    EXPECT_EQ(ConnectionErrorHtml("<b>%TITLE%</b> %DETAIL%", "Lost", "10.0.0.9", "12.03.04", "Broker h:1: refused"),
              "<b>Lost</b> Ip:10.0.0.9 Time:12.03.04<BR>Broker h:1: refused");

    // The reason under the banner names its broker once.
    EXPECT_EQ(LossReasonText("Broker %1: %2", "h:61613", "Connection refused"), "Broker h:61613: Connection refused");
    // The reason already names broker h:61614, so it is returned as it stands rather than wrapped
    // in the template.
    EXPECT_EQ(LossReasonText("Broker %1: %2", "h:61614", "TLS: the certificate of broker h:61614 has expired"),
              "TLS: the certificate of broker h:61614 has expired");
    // An empty reason gives empty text, not a template with a blank second part.
    EXPECT_EQ(LossReasonText("Broker %1: %2", "h:61614", ""), "");
    // An empty broker still fills the template and leaves "Broker : refused".
    EXPECT_EQ(LossReasonText("Broker %1: %2", "", "refused"), "Broker : refused");

    EXPECT_EQ(StationComputerName("WARD-PC", "host"), "WARD-PC");
    // An empty or whitespace-only configured name falls back to the host name.
    EXPECT_EQ(StationComputerName("", "host"), "host");
    EXPECT_EQ(StationComputerName("  ", "host"), "host");

    // The flag picks the second name (MOB) over the first (ICU); the pin follows "Pin ".
    EXPECT_EQ(StationPanelTitle("ICU", "MOB", false, "7001"), "Halvora - ICU - Pin 7001");
    EXPECT_EQ(StationPanelTitle("ICU", "MOB", true, "7001"), "Halvora - MOB - Pin 7001");
}

// A script of posts ("a": the next automatic request, "n": the next nurse's)
// and sends ("-"): what is sent, in order.
TEST(StationRules, NurseRequestsGoAheadOfWaitingAutomaticOnes)
{
    struct Case {
        const char *script, *sent;
    };
    // For "a a - n n - - -", a1 leaves at the first pop because it is alone. Then n1 and n2
    // overtake the waiting a2, giving "a1 n1 n2 a2".
    for (const Case &c : {Case{"a a a - - -", "a1 a2 a3"},
                          Case{"n n n - - -", "n1 n2 n3"},
                          Case{"a a a n - - - -", "n1 a1 a2 a3"},
                          Case{"a n a n a - - - - -", "n1 n2 a1 a2 a3"},
                          Case{"a a - n n - - -", "a1 n1 n2 a2"},
                          Case{"a a - - n a - -", "a1 a2 n1 a3"},
                          Case{"n a - n - -", "n1 n2 a1"}}) {
        // A fresh queue per case, so one script leaves nothing behind for the next.
        TRequestQueue<QString> queue;
        // Each kind is numbered in its own posting order, so the names show whether a kind kept
        // its order among itself.
        int automatic = 0, nurse = 0;
        QStringList sent;
        for (const QString &step : QString::fromLatin1(c.script).split(u' ')) {
            if (step == u"a")
                queue.Push(TRequestKind::Automatic, QStringLiteral("a%1").arg(++automatic));
            else if (step == u"n")
                queue.Push(TRequestKind::Nurse, QStringLiteral("n%1").arg(++nurse));
            else if (!queue.Empty())
                sent << queue.Pop();
        }
        EXPECT_EQ(sent.join(u' '), QString::fromLatin1(c.sent)) << c.script;
        // Every script pops as many times as it pushes, so the queue must end empty with nothing
        // lost or sent twice.
        EXPECT_TRUE(queue.Empty()) << c.script;
    }
}

// An alarm's requests share its GUID as their order key: its take-in-charge
// still overtakes every other alarm's confirmation, never its own.
TEST(StationRules, AnAlarmsRequestsLeaveInPostingOrderWhateverTheirKind)
{
    struct Case {
        const char *script, *sent;
    };
    // "a:k" / "n:k": an automatic or nurse request keyed k ("-" none); "." pops one.
    for (const Case &c : {Case{"a:1 a:2 a:3 n:2 . . . .", "a2 n1 a1 a3"},
                          Case{"a:1 a:2 n:3 . . .", "n1 a1 a2"},
                          Case{"a:1 a:1 n:1 . . .", "a1 a2 n1"},
                          Case{"a:1 n:1 n:2 a:2 . . . .", "a1 n1 a2 n2"},
                          Case{"a:- n:- . .", "n1 a1"}}) {
        TRequestQueue<QString> queue;
        int automatic = 0, nurse = 0;
        QStringList sent;
        for (const QString &step : QString::fromLatin1(c.script).split(u' ')) {
            // section(u':', 1) is the text after the colon. "-" maps to a null QString, the
            // keyless case, and "." has no colon, so its empty key goes unused.
            const QString key = step.section(u':', 1) == u"-" ? QString() : step.section(u':', 1);
            // Only the first character picks the kind; "." matches neither and pops instead.
            if (step.startsWith(u'a'))
                queue.Push(TRequestKind::Automatic, QStringLiteral("a%1").arg(++automatic), key);
            else if (step.startsWith(u'n'))
                queue.Push(TRequestKind::Nurse, QStringLiteral("n%1").arg(++nurse), key);
            else if (!queue.Empty())
                sent << queue.Pop();
        }
        // In "a:1 a:2 a:3 n:2 . . . .", n1 shares key 2 with a2, so a2 leaves first, then n1, both
        // ahead of a1 and a3. With every request keyed 1 the order is plain posting order, and
        // with no keys the nurse request overtakes again.
        EXPECT_EQ(sent.join(u' '), QString::fromLatin1(c.sent)) << c.script;
        EXPECT_TRUE(queue.Empty()) << c.script;
    }
}

// Empty, non-numeric, zero, negative or overlong text falls back to the default. 4096 is raised to
// 1 MiB, and surrounding spaces are ignored.
TEST(StationRules, FrameLimitSetting)
{
    const std::pair<const char *, qint64> cases[] = {
        {"", kStompDefaultMaxFrameBytes},
        {"lots", kStompDefaultMaxFrameBytes},
        {"0", kStompDefaultMaxFrameBytes},
        {"-5", kStompDefaultMaxFrameBytes},
        {"4096", 1024 * 1024},
        {" 536870912 ", 536870912},
        {"9999999999999999999999", kStompDefaultMaxFrameBytes},
    };
    for (const auto &[text, bytes] : cases)
        EXPECT_EQ(MaxFrameBytesSetting(QString::fromLatin1(text)), bytes) << text;
}

namespace {

// Answers each request with the next scripted reply, at once.
class ScriptedPoster final : public IRequestPoster {
public:
    // A non-empty Error reports a failed send; a non-empty FrameText produces a MESSAGE frame.
    struct Reply {
        QString Error;
        QString FrameText; // empty: no frame
    };
    // The reply is delivered inside Post, so each registration step's callback runs before Post
    // returns, and the whole registration finishes within Start.
    void Post(TOutgoingRequest aRequest, TRequestDone aDone) override
    {
        Sent.push_back(std::move(aRequest));
        // Once the script runs out, a default Reply with no error and no frame stands for an
        // unanswered request.
        const Reply reply = Replies.empty() ? Reply{} : Replies.front();
        if (!Replies.empty())
            Replies.pop_front();
        StompFramePtr frame;
        if (!reply.FrameText.isEmpty()) {
            frame = StompUtils::NewFrame();
            frame->SetCommand("MESSAGE");
            // The scripted text travels in header "f", where Parse reads it back.
            frame->Headers()->Add("f", reply.FrameText);
        }
        if (aDone)
            aDone(frame, reply.Error);
    }
    std::deque<Reply> Replies;
    std::vector<TOutgoingRequest> Sent;
};

// Keeps each list it is offered and returns the scripted choice; std::nullopt stands for a
// cancelled prompt.
class Prompt final : public IDepartmentPrompt {
public:
    std::optional<QString> ChooseDepartment(const QString &aList) override
    {
        Offered << aList;
        return Answer;
    }
    std::optional<QString> Answer;
    QStringList Offered;
};

// The answer types by their first field, as the parser reads them.
std::unique_ptr<TStompMessage> Parse(const StompFramePtr &aFrame)
{
    // "10||ICU,CARDIO||" splits on '|' into field 0 "10" and field 2 "ICU,CARDIO". value(2) yields
    // an empty string where that field is missing.
    const QStringList f = aFrame->Headers()->Value("f").split('|');
    if (f[0] == "10")
        return std::make_unique<TStompDepartmentMessage>(f.value(2));
    if (f[0] == "11")
        return std::make_unique<TStompPINMessage>(f.value(2));
    return nullptr;
}

} // namespace

TEST(StationRegistration, StepsPromptAndPin)
{
    using R = TRegistrationOutcome::TResult;
    // After the result come the department and the stored PIN the outcome must carry, the number
    // of requests sent, and whether the prompt was shown.
    struct Case {
        const char *name;
        QString department, pin;
        std::deque<ScriptedPoster::Reply> replies;
        std::optional<QString> prompt;
        R result;
        QString registeredDepartment, storedPin;
        int requests;
        bool prompted;
    };
    // In the third case OLD is not in "ICU,CARDIO", so the prompt's answer CARDIO is both sent and
    // returned. In the second case the configured PIN 5555 leaves the outcome's Pin empty although
    // the broker sent 7001.
    const std::vector<Case> cases{
        {"known department, no PIN yet",
         "ICU",
         "",
         {{"", "10||ICU,CARDIO||"}, {"", "11||7001|"}},
         {},
         R::Registered,
         "ICU",
         "7001",
         2,
         false},
        {"PIN configured is kept",
         "ICU",
         "5555",
         {{"", "10||ICU,CARDIO||"}, {"", "11||7001|"}},
         {},
         R::Registered,
         "ICU",
         "",
         2,
         false},
        {"department missing from the list",
         "OLD",
         "",
         {{"", "10||ICU,CARDIO||"}, {"", "11||7002|"}},
         "CARDIO",
         R::Registered,
         "CARDIO",
         "7002",
         2,
         true},
        {"prompt cancelled", "OLD", "", {{"", "10||ICU,CARDIO||"}}, std::nullopt, R::Cancelled, "OLD", "", 1, true},
        {"installation refused", "ICU", "", {{"Connection refused", ""}}, {}, R::SendError, "ICU", "", 1, false},
        {"no installation answer", "ICU", "", {{"", ""}}, {}, R::NoAnswer, "ICU", "", 1, false},
        {"installation answered with a PIN",
         "ICU",
         "",
         {{"", "11||7001|"}},
         {},
         R::UnexpectedAnswer,
         "ICU",
         "",
         1,
         false},
        {"department request fails",
         "ICU",
         "",
         {{"", "10||ICU||"}, {"Connection timed out", ""}},
         {},
         R::SendError,
         "ICU",
         "",
         2,
         false},
        {"no PIN answer", "ICU", "", {{"", "10||ICU||"}, {"", ""}}, {}, R::NoAnswer, "ICU", "", 2, false},
    };
    for (const Case &c : cases) {
        ScriptedPoster poster;
        poster.Replies = c.replies;
        Prompt prompt;
        prompt.Answer = c.prompt;
        TRegistration registration(poster, Parse, prompt);
        std::optional<TRegistrationOutcome> outcome;
        // The assertions below show the second topic receives every request and the first is named
        // as the reply topic.
        registration.Start({"/topic/install", "/topic/echo", "echo", "GUID1", c.department, c.pin},
                           [&](const TRegistrationOutcome &aOutcome) { outcome = aOutcome; });
        // Because the poster answers at once, the outcome must already be set when Start returns.
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->Result, c.result) << c.name;
        EXPECT_EQ(outcome->Department, c.registeredDepartment) << c.name;
        EXPECT_EQ(outcome->Pin, c.storedPin) << c.name;
        EXPECT_EQ(int(poster.Sent.size()), c.requests) << c.name;
        EXPECT_EQ(!prompt.Offered.isEmpty(), c.prompted) << c.name;
        EXPECT_FALSE(registration.Running()) << c.name;
        for (const TOutgoingRequest &sent : poster.Sent) {
            EXPECT_EQ(sent.Topic, "/topic/echo");
            EXPECT_EQ(sent.ReplyTopic, "/topic/install");
        }
        // Every case sends at least the installation request, with its own timeout and an "ip"
        // header of "1".
        EXPECT_EQ(poster.Sent[0].TimeoutMs, TRegistration::kInstallationTimeoutMs);
        EXPECT_EQ(poster.Sent[0].Headers->Value("ip"), "1");
        // A second request, the department request, goes out only after an installation answer and
        // carries the department finally registered.
        if (poster.Sent.size() > 1) {
            EXPECT_EQ(poster.Sent[1].TimeoutMs, TRegistration::kDepartmentTimeoutMs);
            EXPECT_EQ(poster.Sent[1].Headers->Value("dep"), c.registeredDepartment) << c.name;
        }
    }
}

// A total outage brings the same move and the same error about once a
// second: each text passes once a minute, the next one with its count.
TEST(OutageRepeats, EachTextPassesOnceAMinuteWithTheCountHeldBack)
{
    // One limiter serves the whole timeline, and each text keeps its own minute.
    TRepeatLimit limit;
    struct Step {
        qint64 atMs;
        const char *text;
        const char *passed; // nullptr: held back
    };
    // "a -> b" passes at 0, is held at 1800 and 30000, and passes at 60000 with those two held
    // copies counted. At 200000 only the copy held at 62000 is counted.
    const Step steps[] = {
        {0, "a -> b", "a -> b"},
        {900, "b -> a", "b -> a"},
        {1800, "a -> b", nullptr},
        {2700, "b -> a", nullptr},
        {30000, "a -> b", nullptr},
        {60000, "a -> b", "a -> b (repeated 2 times since the last one)"},
        {61000, "b -> a", "b -> a (repeated 1 times since the last one)"},
        {62000, "a -> b", nullptr},
        {200000, "a -> b", "a -> b (repeated 1 times since the last one)"},
        {200001, "Cannot connect", "Cannot connect"},
    };
    for (const Step &s : steps) {
        const std::optional<QString> passed = limit.Pass(QString::fromLatin1(s.text), s.atMs);
        // value_or turns a held-back result into a marker, so both sides compare as std::string.
        EXPECT_EQ(passed.value_or(QStringLiteral("(held back)")).toStdString(), s.passed ? s.passed : "(held back)")
            << s.atMs;
    }
}

// An arrival gives the same local moment whether the listener noted it before
// the main thread asked or not, also while the listener is noting it.
TEST(FrameArrival, TheSameLocalMomentWhoeverReadsTheClock)
{
    // A fixed moment in the past, so a Moment() that read the current clock instead of the stored
    // value would differ.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch() - 1234;
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms);
    TFrameArrival early(ms), noted(ms);
    noted.Note();
    for (const TFrameArrival *arrival : {&early, &noted}) {
        EXPECT_EQ(arrival->Moment(), expected);
        // The moment must be in local time, not merely equal as an instant.
        EXPECT_EQ(arrival->Moment().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(arrival->Moment().time(), expected.time());
    }
    // In each of 200 rounds, Note on a second thread races Moment here on a fresh arrival with its
    // own value, and every read must give that stored moment.
    for (int round = 0; round < 200; ++round) {
        TFrameArrival racing(ms + round);
        std::thread listener([&] { racing.Note(); });
        const QDateTime seen = racing.Moment();
        listener.join();
        EXPECT_EQ(seen, QDateTime::fromMSecsSinceEpoch(ms + round));
    }
}
