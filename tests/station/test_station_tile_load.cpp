// Each tile's alarm load on a whole station with the ward simulator on the
// real broker: real alarms go through the tiles into the journal, and the
// headers count them, marking the noisiest bed; off, nothing is read or shown.
#include "station/StationProbes.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "JournalTestKit.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/tile/frmBed.h"
#include "config/uConfiguration.h"
#include "journal/JournalSchema.h"
#include "journal/JournalWriter.h"
#include "station/StationTileLoad.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace station_harness;
using station_probes::TileOf;
using station_test::WaitFor;

namespace {

// Three alarm steps for the simulator: two for BED01 (ids L1 and L2) and one for BED02 (L3). The
// tests therefore wait for alarm counts of 2 and 1 and expect BED03 to have none.
const QString kSteps = QStringLiteral("1 alarm bed=BED01 kind=spo2_low id=L1\n"
                                      "1.2 alarm bed=BED01 kind=hr_high id=L2\n"
                                      "1.4 alarm bed=BED02 kind=spo2_low id=L3\n");

// Starts from OnTestBroker and turns on the shipped tiles, so the station has tiles for BED01 to
// BED03 that TileOf can find.
TStationOptions Options()
{
    TStationOptions options = OnTestBroker(QStringLiteral("7001"));
    options.ShippedTiles = true;
    return options;
}

// Adds aLine to [LAYOUT_1] of the folder's halvora.ini, as IT staff would.
void AddLayoutLine(const TStationFolder &aFolder, const QByteArray &aLine)
{
    // Rewrites the whole file. The new line goes only after an exact "[LAYOUT_1]\n". If that
    // header is missing, or ends in "\r\n", replace finds nothing and the file is written back
    // unchanged.
    QFile ini(aFolder.Path() + QStringLiteral("halvora.ini"));
    // An ASSERT in a void helper returns only from this helper, not from the calling test.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    text.replace("[LAYOUT_1]\n", "[LAYOUT_1]\n" + aLine + '\n');
    // Truncate makes the longer text replace the old content instead of overwriting its start. The
    // QFile destructor closes and flushes the file.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
}

// A journal whose only alarm, for BED02, came 25 hours ago.
void JournalWithAnOldAlarm(const QString &aPath)
{
    // The journal path has a journal/ subfolder that QTemporaryDir does not create by itself.
    QDir().mkpath(QFileInfo(aPath).path());
    TJournalFile file(aPath);
    QString error;
    // The schema must be Ready before AppendJournalRows can add a row to it.
    ASSERT_EQ(EnsureJournalSchema(file.Db(), error), TSchemaOutcome::Ready) << error.toStdString();
    // An offset of -25 * 3600 = -90000 s puts this alarm an hour outside the last 24 hours. The
    // header must leave it out, so BED02 shows 1 and not 2.
    TJournalEvent old = JournalEvent(TJournalKind::AlarmReceived, QDateTime::currentDateTime().addSecs(-25 * 3600));
    old.Bed = QStringLiteral("BED02"), old.Guid = QStringLiteral("old"), old.Severity = QStringLiteral("high");
    // The single row is appended from a fresh chain head built on JournalChainOrigin().
    TChainHead head{0, JournalChainOrigin(), 0};
    QSqlError sqlError;
    ASSERT_TRUE(AppendJournalRows(file.Db(), head, {old}, sqlError)) << sqlError.text().toStdString();
}

// Gives an empty string when the bed has no tile, so the contains checks fail instead of
// dereferencing null.
QString HeaderOf(TMainForm &aForm, const QString &aBed)
{
    TBedFrame *tile = TileOf(aForm, aBed);
    return tile ? tile->HTMLHeader()->HTMLText() : QString();
}

} // namespace

// The layout line is added before Start so that the configuration the station loads has the alarm
// load turned on.
TEST(StationTileLoad, EachHeaderCountsItsBedsAlarmsOfTheLastDayAndMarksTheNoisiest)
{
    TStationWithWard ward(Options(), kSteps);
    AddLayoutLine(ward.Folder, "SHOW_ALARM_LOAD=1");
    QTemporaryDir dir;
    const QString path = dir.filePath("journal/halvora-journal.sqlite");
    JournalWithAnOldAlarm(path);
    TJournal journal(TJournalOptions{path});
    TMainFormServices services;
    services.Journal = &journal;
    services.JournalPath = path;
    ASSERT_TRUE(ward.Start(std::move(services))) << ward.Log().toStdString();
    // With the load on, ShowTileLoads returns a value that tests true; the next test checks that
    // it tests false when the load is off.
    const auto loads = ShowTileLoads(ward.Form(), path, GetConfiguration(), TTileLoadTiming{0, 300});
    ASSERT_TRUE(loads);

    // Waiting for the live counts first makes sure the journal holds the simulator's alarms before
    // any header is checked.
    ASSERT_TRUE(WaitFor([&] { return TileOf(ward.Form(), "BED01")->AlarmCount() == 2; }, 20000))
        << ward.Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return TileOf(ward.Form(), "BED02")->AlarmCount() == 1; }, 5000));
    // BED01 has the most alarms (2), so its header alone gets the diamond mark and a bold count.
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(ward.Form(), "BED01").contains("◆ <B>2</B> alarms/24 h"); }, 10000))
        << HeaderOf(ward.Form(), "BED01").toStdString();
    // BED02 shows only L3; the journal row from 25 h ago is older than the last day.
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(ward.Form(), "BED02").contains(">1 alarms/24 h"); }, 10000))
        << "the alarm of 25 h ago is not counted: " << HeaderOf(ward.Form(), "BED02").toStdString();
    EXPECT_TRUE(HeaderOf(ward.Form(), "BED01").contains("◆ <B>2</B> alarms/24 h"));
    EXPECT_FALSE(HeaderOf(ward.Form(), "BED02").contains("◆"));
    // BED03 received nothing, yet its header still shows a count of 0.
    EXPECT_TRUE(HeaderOf(ward.Form(), "BED03").contains(">0 alarms/24 h"))
        << HeaderOf(ward.Form(), "BED03").toStdString();
}

// No SHOW_ALARM_LOAD line and no old journal row here, so the configuration keeps fShowAlarmLoad
// false.
TEST(StationTileLoad, OffByDefaultNothingIsReadOrShown)
{
    TStationWithWard ward(Options(), kSteps);
    QTemporaryDir dir;
    const QString path = dir.filePath("journal/halvora-journal.sqlite");
    TJournal journal(TJournalOptions{path});
    TMainFormServices services;
    services.Journal = &journal;
    services.JournalPath = path;
    ASSERT_TRUE(ward.Start(std::move(services))) << ward.Log().toStdString();
    EXPECT_FALSE(GetConfiguration().Layout().fShowAlarmLoad);
    EXPECT_FALSE(ShowTileLoads(ward.Form(), path, GetConfiguration(), TTileLoadTiming{0, 300}));

    ASSERT_TRUE(WaitFor([&] { return TileOf(ward.Form(), "BED01")->AlarmCount() == 2; }, 20000))
        << ward.Log().toStdString();
    // A tile handed a load all the same keeps it out of a header that is off.
    TileOf(ward.Form(), "BED01")->ShowAlarmLoad(TTileLoad{2, true});
    // The header stays free of the "24 h" text even after ShowAlarmLoad was called directly with
    // TTileLoad{2, true}.
    EXPECT_FALSE(HeaderOf(ward.Form(), "BED01").contains("24 h")) << HeaderOf(ward.Form(), "BED01").toStdString();
    EXPECT_FALSE(HeaderOf(ward.Form(), "BED02").contains("24 h"));
}
