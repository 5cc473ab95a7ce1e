// The huddle figures read from journals the journal thread writes: each
// alarm's facts from its rows, the version-4 index brought to an older
// file, and the sheet made from them with the journal's texts escaped.

#include "JournalTestKit.h"
#include "journal/JournalSchema.h"
#include "journal/JournalWriter.h"
#include "journal/huddle/HuddleQuery.h"
#include "journal/huddle/sheet/HuddleSheet.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

struct TStep {
    TJournalKind Kind;
    int AfterMs; // from the alarm's reception
    QString Detail{};
    QString Bed{}; // another bed than the alarm's
};

struct TLife {
    QString Guid;
    QString Bed;
    QString Parameter;
    QString Severity;
    int AtSeconds; // after the test's start
    std::vector<TStep> Steps;
};

void Record(TJournal &aJournal, const QDateTime &aStart, const TLife &aLife)
{
    const QDateTime at = aStart.addSecs(aLife.AtSeconds);
    TJournalEvent received = JournalEvent(TJournalKind::AlarmReceived, at);
    received.Guid = aLife.Guid, received.Bed = aLife.Bed, received.Parameter = aLife.Parameter;
    received.Severity = aLife.Severity;
    aJournal.Record(received);
    for (const TStep &step : aLife.Steps) {
        TJournalEvent e = JournalEvent(step.Kind, at.addMSecs(step.AfterMs));
        e.Bed = step.Bed.isEmpty() ? aLife.Bed : step.Bed;
        // The tile's sound rows name the bed only.
        if (step.Kind != TJournalKind::SoundStarted)
            e.Guid = aLife.Guid;
        e.Detail = step.Detail;
        aJournal.Record(e);
    }
}

using K = TJournalKind;
const QString kServer = QLatin1String(JournalClosedBy::Server);

class HuddleQueryTest : public ::testing::Test {
protected:
    void Write(const std::vector<TLife> &aLives)
    {
        TJournal journal(TJournalOptions{path});
        for (const TLife &life : aLives)
            Record(journal, start, life);
    }
    std::vector<TAlarmFacts> Facts(const QDateTime &aFrom, const QDateTime &aTo)
    {
        std::vector<TAlarmFacts> facts;
        QString error;
        EXPECT_TRUE(WithJournalReader(
            path, [&](QSqlDatabase &aDb) { facts = QueryAlarmFacts(aDb, aFrom, aTo, error); }, error));
        EXPECT_EQ(error, "");
        return facts;
    }
    QTemporaryDir dir;
    QString path = dir.filePath("j.sqlite");
    QDateTime start = QDateTime::currentDateTime().addSecs(-7200);
};

TEST_F(HuddleQueryTest, EachAlarmsFactsFromItsRows)
{
    struct Case {
        TLife life;
        TAlarmFacts expected; // ReceivedMs from the life
    };
    std::vector<Case> cases{
        {{"g1",
          "BED 1",
          "HR",
          "medium",
          0,
          {{K::SoundStarted, 30, "alarm"}, {K::TakenInCharge, 12'000}, {K::AlarmClosed, 40'000, kServer}}},
         {0, "BED 1", "HR", "medium", true, 12'000, std::nullopt, 0}},
        {{"g2", "BED 2", "SpO2", "low", 10, {{K::AlarmClosed, 9'000, kServer}}},
         {0, "BED 2", "SpO2", "low", false, std::nullopt, 9'000, 0}},
        // Closed by the station's close timer: not by itself.
        {{"g3", "BED 2", "SpO2", "low", 20, {{K::AlarmClosed, 9'000, JournalClosedBy::CloseTimer}}},
         {0, "BED 2", "SpO2", "low", false, std::nullopt, std::nullopt, 0}},
        // Taken in charge first: the end that follows is someone's doing.
        {{"g4",
          "BED 3",
          "HR",
          "high",
          30,
          {{K::AlarmEscalated, 60'000, "level 1"},
           {K::AlarmEscalated, 120'000, "level 2"},
           {K::TakenInCharge, 130'000},
           {K::AlarmClosed, 131'000, kServer}}},
         {0, "BED 3", "HR", "high", false, 130'000, std::nullopt, 2}},
        // Heard only once its sound started again (after a silence), while it still waited.
        {{"g5",
          "BED 4",
          "NIBP",
          "technical",
          40,
          {{K::SoundStarted, 5'000, "alarm"}, {K::AlarmPushedOut, 20'000}, {K::AlarmClosed, 30'000, kServer}}},
         {0, "BED 4", "NIBP", "technical", true, std::nullopt, std::nullopt, 0}},
        // Another bed's sound and this bed's sound after it was answered do not make it heard.
        {{"g6",
          "BED 5",
          "HR",
          "medium",
          50,
          {{K::SoundStarted, 10, "alarm", "BED 9"}, {K::TakenInCharge, 3'000}, {K::SoundStarted, 4'000, "alarm"}}},
         {0, "BED 5", "HR", "medium", false, 3'000, std::nullopt, 0}},
        // Received again (a reconnection): one alarm, timed by its first reception.
        {{"g1", "BED 1", "HR", "medium", 60, {}}, {}},
    };
    std::vector<TLife> lives;
    for (const Case &c : cases)
        lives.push_back(c.life);
    Write(lives);

    const auto facts = Facts(start.addSecs(-1), start.addSecs(3600));
    ASSERT_EQ(facts.size(), cases.size() - 1);
    for (size_t i = 0; i + 1 < cases.size(); ++i) {
        TAlarmFacts expected = cases[i].expected;
        expected.ReceivedMs = start.addSecs(cases[i].life.AtSeconds).toMSecsSinceEpoch();
        EXPECT_EQ(facts[i], expected) << cases[i].life.Guid.toStdString();
    }
    // The period's ends hold: g2 at 10 s to g3 at 20 s.
    EXPECT_EQ(Facts(start.addSecs(10), start.addSecs(20)).size(), 2u);

    // What the writer kept row by row is what verify makes again from the rows.
    TJournalFile file(path);
    EXPECT_TRUE(VerifyJournal(file.Db()).Whole());
    file.Exec("UPDATE alarm_lives SET heard = 0");
    const TJournalVerification tampered = VerifyJournal(file.Db());
    EXPECT_FALSE(tampered.Whole());
    EXPECT_TRUE(tampered.Problems.join('\n').contains("alarm_lives")) << tampered.Problems.join('\n').toStdString();
}

TEST_F(HuddleQueryTest, AVersion3FileGetsTheAlarmLivesFromItsRowsAndStaysWhole)
{
    Write({{"g1", "BED 1", "HR", "medium", 0, {{K::SoundStarted, 30, "alarm"}, {K::AlarmClosed, 4'000, kServer}}}});
    {
        TJournalFile file(path);
        file.Exec("DROP TABLE alarm_lives");
        file.Exec("DROP INDEX entries_sound");
        file.Exec("PRAGMA user_version = 3");
    }
    const auto facts = Facts(start.addSecs(-1), start.addSecs(1));
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_TRUE(facts[0].Audible);
    TJournalFile file(path);
    QSqlQuery q(file.Db());
    ASSERT_TRUE(q.exec("PRAGMA user_version") && q.next());
    EXPECT_EQ(q.value(0).toInt(), kJournalSchemaVersion);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('entries_sound', 'alarm_lives')") &&
                q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    const TJournalVerification verification = VerifyJournal(file.Db());
    EXPECT_TRUE(verification.Whole()) << verification.Error.toStdString();
}

TEST_F(HuddleQueryTest, TheSheetEscapesTheJournalsTexts)
{
    const QString bed = "<b>BED</b> & <img src=x>";
    Write({{"g1", bed, "<i>HR</i>", "medium", 0, {{K::AlarmClosed, 4'000, kServer}}}});
    THuddleRequest request = LastDayRequest(QDateTime::currentDateTime(), "07:00,19:00");
    THuddleFigures figures;
    QString error;
    WithJournalReader(
        path, [&](QSqlDatabase &aDb) { figures = QueryHuddle(aDb, request, error); }, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(figures.Alarms, 1);
    EXPECT_EQ(figures.Delays.at(0).SelfEndedShare, (std::array<double, 4>{1, 1, 1, 1}));
    EXPECT_GE(figures.Shifts.size(), 2u);

    const QString html = HuddleSheetHtml(figures, QDateTime::currentDateTime());
    EXPECT_FALSE(html.contains(bed));
    EXPECT_FALSE(html.contains("<i>HR"));
    QTextDocument document;
    document.setHtml(html);
    EXPECT_TRUE(document.toPlainText().contains(bed)) << document.toPlainText().toStdString();
    EXPECT_TRUE(document.toPlainText().contains("<i>HR</i>"));

    const QByteArray pdf = HuddleSheetPdf(figures, QDateTime::currentDateTime());
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
}

} // namespace
