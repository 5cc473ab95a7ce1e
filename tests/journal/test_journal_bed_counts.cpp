// Each bed's alarms of a span, as the tiles' headers read them: whole hours
// from the summaries, the part hours at either end from the rows, one alarm
// counted once however often it is listed.
#include "JournalTestKit.h"

#include "journal/JournalBedCounts.h"
#include "journal/JournalQueries.h"
#include "journal/JournalSchema.h"
#include "journal/JournalSummary.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class JournalBedCountsTest : public ::testing::Test {
protected:
    void Write(const std::vector<TJournalEvent> &aEvents)
    {
        TJournalFile file(path);
        QString error;
        ASSERT_EQ(EnsureJournalSchema(file.Db(), error), TSchemaOutcome::Ready) << error.toStdString();
        QSqlError sqlError;
        ASSERT_TRUE(AppendJournalRows(file.Db(), head, aEvents, sqlError)) << sqlError.text().toStdString();
    }
    TJournalEvent Alarm(const QString &aBed, qint64 aMsBeforeNow, const QString &aGuid = {})
    {
        TJournalEvent e = JournalEvent(TJournalKind::AlarmReceived, QDateTime::fromMSecsSinceEpoch(now - aMsBeforeNow));
        e.Bed = aBed, e.Severity = QStringLiteral("high");
        e.Guid = aGuid.isEmpty() ? QStringLiteral("g%1").arg(++guids) : aGuid;
        return e;
    }
    TJournalEvent Listed(const QString &aGuid, qint64 aMsBeforeNow)
    {
        TJournalEvent e = Alarm(QStringLiteral("BED 1"), aMsBeforeNow, aGuid);
        e.Kind = TJournalKind::AlarmListedAgain;
        return e;
    }
    std::map<QString, int> Counts(qint64 aFromMs, qint64 aToMs)
    {
        std::map<QString, int> counts;
        QString error;
        EXPECT_TRUE(WithJournalReader(
            path, [&](QSqlDatabase &aDb) { counts = QueryBedAlarmCounts(aDb, aFromMs, aToMs, error); }, error));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return counts;
    }
    // The statistics' per-bed alarms over the same span from the rows alone.
    std::map<QString, int> CountsFromRows(qint64 aFromMs, qint64 aToMs)
    {
        THistoryFilter filter;
        filter.From = QDateTime::fromMSecsSinceEpoch(aFromMs);
        filter.To = QDateTime::fromMSecsSinceEpoch(aToMs);
        filter.Text = QStringLiteral("bed"); // every row holds it: no summary is read
        std::map<QString, int> counts;
        QString error;
        WithJournalReader(
            path,
            [&](QSqlDatabase &aDb) {
                for (const TBedResponse &bed : QueryJournalStatistics(aDb, filter, error).Beds)
                    counts[bed.Bed] = bed.Alarms;
            },
            error);
        return counts;
    }

    static constexpr qint64 kMinute = 60000;
    QTemporaryDir dir;
    const QString path = dir.filePath("counts.sqlite");
    // Half past an hour, so the last day has part hours at both ends.
    const qint64 now = (QDateTime::currentMSecsSinceEpoch() / kJournalHourMs - 1) * kJournalHourMs + 30 * kMinute;
    TChainHead head{0, JournalChainOrigin(), 0};
    int guids = 0;
};

} // namespace

TEST_F(JournalBedCountsTest, TheLastDayOfEachBedAndNothingBeforeIt)
{
    const qint64 day = 24 * kJournalHourMs;
    Write({
        Alarm("BED 1", 25 * kJournalHourMs),      // a day and an hour ago: not counted
        Alarm("BED 1", day + 1),                  // a moment before the day
        Alarm("BED 1", day),                      // its first moment, in the first part hour
        Alarm("BED 1", day - 20 * kMinute),       // still in the first part hour
        Alarm("BED 1", 10 * kJournalHourMs, "w"), // a whole hour
        Listed("w", 9 * kJournalHourMs),          // the same alarm listed again: still one
        Alarm("BED 2", 5 * kMinute),              // the last part hour
        Alarm("BED 2", 0),                        // now
        Alarm("BED 2", -kMinute),                 // a clock set ahead: not yet
        Alarm("BED 3", 26 * kJournalHourMs),      // only old alarms: absent
    });
    const std::map<QString, int> expected{{"BED 1", 3}, {"BED 2", 2}};
    EXPECT_EQ(Counts(now - day, now), expected);
    EXPECT_EQ(CountsFromRows(now - day, now), expected) << "as the statistics count them";
}

TEST_F(JournalBedCountsTest, AnySpanCountsAsTheRows)
{
    std::vector<TJournalEvent> events;
    for (int i = 0; i < 300; ++i) // one alarm every 11 minutes, over two days and a half
        events.push_back(Alarm(QStringLiteral("BED %1").arg(i % 7), qint64(i) * 11 * kMinute));
    Write(events);
    const struct {
        const char *what;
        qint64 from, to;
    } spans[] = {
        {"the last day", now - 24 * kJournalHourMs, now},
        {"within one hour", now - 25 * kMinute, now - 3 * kMinute},
        {"on whole hours", now - 30 * kMinute - 5 * kJournalHourMs, now - 30 * kMinute - 1},
        {"nothing in it", now + kJournalHourMs, now + 2 * kJournalHourMs},
    };
    for (const auto &span : spans) {
        SCOPED_TRACE(span.what);
        EXPECT_EQ(Counts(span.from, span.to), CountsFromRows(span.from, span.to));
    }
}

TEST(JournalBedCounts, AFileThatIsNoJournalIsAnError)
{
    QTemporaryDir dir;
    QString error;
    std::map<QString, int> counts;
    WithJournalReader(
        dir.filePath("none.sqlite"), [&](QSqlDatabase &aDb) { counts = QueryBedAlarmCounts(aDb, 0, 1, error); }, error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(counts.empty());
}
