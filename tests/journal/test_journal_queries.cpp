// History and statistics read back from a journal written by the journal
// thread; the percentile and connection arithmetic by table; the CSV read
// back by an RFC 4180 reader.

#include "JournalTestKit.h"
#include "journal/JournalCsv.h"
#include "journal/JournalStatsRules.h"
#include "journal/JournalWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(JournalStatsRules, Percentiles)
{
    struct Case {
        std::vector<double> values;
        double p;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {{}, 0.5, std::nullopt},
        {{7}, 0.9, 7},
        {{30, 10, 20}, 0.5, 20},
        {{10, 20, 30, 40}, 0.5, 25},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9.1},
        {{5, 1}, 1.0, 5},
        {{5, 1}, 0.0, 1},
    };
    for (const Case &c : cases) {
        const auto got = Percentile(c.values, c.p);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.p;
        }
    }
}

TEST(JournalStatsRules, TimeWithoutConnection)
{
    using M = TConnectionMark;
    struct Case {
        const char *what;
        std::vector<M> marks;
        qint64 expected;
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"lost and restored", {{100, M::Lost}, {400, M::Restored}}, 300},
        {"a second loss report while lost", {{100, M::Lost}, {200, M::Lost}, {400, M::Restored}}, 300},
        {"lost before the range", {{300, M::Restored}}, 300},
        {"still lost at the end", {{900, M::Lost}}, 100},
        {"a restart ends the loss", {{100, M::Lost}, {150, M::RunEdge}, {200, M::Restored}}, 50},
        {"two losses", {{100, M::Lost}, {200, M::Restored}, {500, M::Lost}, {550, M::Restored}}, 150},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisconnectedMs(c.marks, 0, 1000), c.expected) << c.what;
}

// A small RFC 4180 reader: the CSV must come back field for field.
std::vector<QStringList> ReadCsv(const QByteArray &aBytes)
{
    QString text = QString::fromUtf8(aBytes);
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back() << field, field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back() << field, field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    rows.pop_back(); // after the last line end
    return rows;
}

TEST(JournalCsv, StartsWithAByteOrderMarkAndRoundTripsAwkwardText)
{
    TAlarmHistoryRow row;
    row.Received = QDateTime(QDate(2026, 3, 2), QTime(3, 4, 5));
    row.Bed = QStringLiteral("Lit 7 – Zoë");
    row.Description = QStringLiteral("Apnée, \"centrale\"\r\nvérifier");
    row.Value = QStringLiteral("1,5");
    row.InChargeBy = QStringLiteral("7001 Ångström");
    row.InChargeAt = row.Received.addSecs(42);
    row.ClosedHow = QStringLiteral("server");
    const QByteArray csv = HistoryCsv({row, TAlarmHistoryRow{}});
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const auto rows = ReadCsv(csv.mid(3));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], HistoryCsvHeader());
    EXPECT_EQ(rows[1], HistoryCsvFields(row));
    EXPECT_EQ(rows[1][1], row.Bed);
    EXPECT_EQ(rows[1][3], row.Description);
    EXPECT_EQ(rows[1][8], "42");
    EXPECT_EQ(rows[2].size(), HistoryCsvHeader().size());
}

// Two alarms for BED 7 and one for BED 9 over two nights, answered at
// different delays, a Help-Me and a Code Blue, ten minutes without connection.
class JournalQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TJournal journal(TJournalOptions{path});
        auto alarm = [&](const QString &aGuid, const QString &aBed, const QString &aSeverity, int aMinute) {
            TJournalEvent e = JournalEvent(TJournalKind::AlarmReceived, night.addSecs(aMinute * 60));
            e.Guid = aGuid, e.Bed = aBed, e.Severity = aSeverity, e.Description = "Désaturation " + aGuid;
            e.Parameter = "SpO2", e.Value = "85", e.Device = "mon";
            journal.Record(e);
        };
        auto follow = [&](TJournalKind aKind, const QString &aGuid, int aMinute, int aSecond,
                          const QString &aActor, const QString &aDetail) {
            TJournalEvent e = JournalEvent(aKind, night.addSecs(aMinute * 60 + aSecond));
            e.Guid = aGuid, e.Actor = aActor, e.Detail = aDetail;
            journal.Record(e);
        };
        alarm("g1", "BED 7", "high", 0);
        follow(TJournalKind::AlarmPainted, "g1", 0, 0, "", "");
        follow(TJournalKind::TakenInCharge, "g1", 0, 30, "7001 Anna", "");
        follow(TJournalKind::AlarmClosed, "g1", 5, 0, "", JournalClosedBy::Server);
        alarm("g2", "BED 7", "low", 60 * 24);
        follow(TJournalKind::TakenInCharge, "g2", 60 * 24, 90, "7002 Ben", "");
        follow(TJournalKind::AlarmPushedOut, "g2", 60 * 24 + 3, 0, "", "");
        alarm("g3", "BED 9", "high", 60 * 24 + 10);
        TJournalEvent help = JournalEvent(TJournalKind::HelpRaised, night.addSecs(120));
        help.Bed = "BED 9", help.Detail = JournalHelpKind::HelpMe;
        journal.Record(help);
        help.Detail = JournalHelpKind::CodeBlue;
        journal.Record(help);
        journal.Record(JournalEvent(TJournalKind::ConnectionLost, night.addSecs(600)));
        journal.Record(JournalEvent(TJournalKind::ConnectionRestored, night.addSecs(1200)));
    }
    std::vector<TAlarmHistoryRow> History(const THistoryFilter &aFilter)
    {
        std::vector<TAlarmHistoryRow> rows;
        QString error;
        EXPECT_TRUE(WithJournalReader(path, [&](QSqlDatabase &db) { rows = QueryAlarmHistory(db, aFilter, error); },
                                      error));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }
    static QStringList Guids(const std::vector<TAlarmHistoryRow> &aRows)
    {
        QStringList guids;
        for (const auto &row : aRows)
            guids << row.Guid;
        return guids;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("j.sqlite");
    QDateTime night{QDate(2026, 3, 1), QTime(23, 0)};
};

TEST_F(JournalQueriesTest, HistoryShowsEachAlarmsLifeNewestFirst)
{
    const auto rows = History({});
    ASSERT_EQ(Guids(rows), QStringList({"g3", "g2", "g1"}));
    const TAlarmHistoryRow &g1 = rows[2];
    EXPECT_EQ(g1.Bed, "BED 7");
    EXPECT_EQ(g1.InChargeBy, "7001 Anna");
    EXPECT_EQ(g1.SecondsToInCharge(), 30);
    EXPECT_EQ(g1.ClosedAt, night.addSecs(300));
    EXPECT_EQ(g1.ClosedHow, "server");
    EXPECT_EQ(rows[1].ClosedHow, "pushed out");
    EXPECT_FALSE(rows[0].InChargeAt.isValid());
    EXPECT_FALSE(rows[0].ClosedAt.isValid());
}

TEST_F(JournalQueriesTest, HistoryFilters)
{
    struct Case {
        const char *what;
        std::function<void(THistoryFilter &)> set;
        QStringList guids;
    };
    const QDateTime nextDay = night.addSecs(60 * 60 * 12);
    const Case cases[] = {
        {"bed", [](auto &f) { f.Bed = "BED 7"; }, {"g2", "g1"}},
        {"severity", [](auto &f) { f.Severity = "high"; }, {"g3", "g1"}},
        {"text, any case, accents", [](auto &f) { f.Text = "DÉSATURATION G2"; }, {"g2"}},
        {"text in the bed", [](auto &f) { f.Text = "bed 9"; }, {"g3"}},
        {"from", [&](auto &f) { f.From = nextDay; }, {"g3", "g2"}},
        {"to", [&](auto &f) { f.To = nextDay; }, {"g1"}},
        {"limit", [](auto &f) { f.Limit = 1; }, {"g3"}},
        {"nothing", [](auto &f) { f.Bed = "BED 1"; }, {}},
    };
    for (const Case &c : cases) {
        THistoryFilter filter;
        c.set(filter);
        EXPECT_EQ(Guids(History(filter)), c.guids) << c.what;
    }
}

TEST_F(JournalQueriesTest, StatisticsCountByBedDayAndSeverity)
{
    TJournalStatistics stats;
    QString error;
    ASSERT_TRUE(WithJournalReader(path, [&](QSqlDatabase &db) { stats = QueryJournalStatistics(db, {}, error); },
                                  error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(stats.Beds.size(), 2u);
    EXPECT_EQ(stats.Beds[0].Bed, "BED 7");
    EXPECT_EQ(stats.Beds[0].Alarms, 2);
    EXPECT_EQ(stats.Beds[0].MedianSecondsToInCharge, 60.0);
    EXPECT_EQ(stats.Beds[1].Alarms, 1);
    EXPECT_FALSE(stats.Beds[1].MedianSecondsToInCharge.has_value());
    EXPECT_EQ(stats.MedianSecondsToInCharge, 60.0);
    EXPECT_NEAR(*stats.P90SecondsToInCharge, 84.0, 1e-9);
    EXPECT_EQ(stats.Counts.size(), 3u);
    EXPECT_EQ(stats.AlarmsByHour[23], 3);
    EXPECT_EQ(stats.HelpMeCalls, 1);
    EXPECT_EQ(stats.CodeBlueCalls, 1);
    EXPECT_DOUBLE_EQ(stats.MinutesWithoutConnection, 10.0);
}

} // namespace
