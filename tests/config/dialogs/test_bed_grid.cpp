// The bed grid rules: sizing, placement, repeats, holes and the position
// writes that reach the INI file.
#include "config/ConfigTestSupport.h"
#include "config/IniFile.h"
#include "config/dialogs/BedGrid.h"
#include "config/dialogs/IniReplace.h"

#include <map>

using namespace halvora::test;

namespace {

// Rows holds the number of columns, with one grid row per list; a short list leaves the rest of
// its row unset.
TBedGrid Rows(int columns, const std::vector<QStringList> &rows)
{
    TBedGrid grid(columns, int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            grid.SetCell(column, row, rows[row][column]);
    return grid;
}

// The BED value each position ends with, "row,column" keyed; empty ones left out.
std::map<QString, QString> Result(const std::vector<TBedWrite> &writes)
{
    // Only the last write to each position counts; because every position is emptied first, the
    // map ends up holding just the positions a cell set.
    std::map<QString, QString> last;
    for (const TBedWrite &w : writes)
        last[QStringLiteral("%1,%2").arg(w.row).arg(w.column)] = w.value;
    std::erase_if(last, [](const auto &entry) { return entry.second.isEmpty(); });
    return last;
}

// Every section with a non-empty BED value, keyed by section name such as "1,1"; other sections
// are skipped.
std::map<QString, QString> PositionsInFile(const QString &fileName)
{
    TIniFile ini(fileName);
    std::map<QString, QString> positions;
    for (const QString &section : ini.ReadSections()) {
        const QString bed = ini.ReadString(section, QStringLiteral("BED"), QString());
        if (!bed.isEmpty())
            positions[section] = bed;
    }
    return positions;
}

QStringList Numbered(int count)
{
    QStringList beds;
    // Entries take the form identifier=name; the tests below expect the identifiers B1, B2 and so
    // on to be the ones placed.
    for (int i = 1; i <= count; ++i)
        beds << QStringLiteral("B%1=Bed %1").arg(i);
    return beds;
}

} // namespace

TEST(BedGridTest, SizeFollowsTheColumnSetting)
{
    const struct {
        int setting, columns, rows;
    } cases[] = {{0, 3, 6}, {2, 3, 6}, {3, 3, 6}, {4, 4, 4}, {5, 4, 4}, {8, 4, 4}};
    for (const auto &c : cases) {
        const TBedGrid grid = TBedGrid::ForSetting(c.setting);
        EXPECT_EQ(grid.Columns(), c.columns) << c.setting;
        EXPECT_EQ(grid.Rows(), c.rows) << c.setting;
    }
}

TEST(BedGridTest, RepeatsAndHolesBecomeTheirWrites)
{
    const struct {
        const char *name;
        std::vector<QStringList> rows;
        std::vector<TRepeatedBed> repeats;
        std::map<QString, QString> written;
    } cases[] = {
        {"gap kept", {{"A", "", "B"}}, {}, {{"1,1", "A"}, {"1,2", "_"}, {"1,3", "B"}}},
        {"trailing gap dropped", {{"A", "", ""}, {"", "C", ""}}, {}, {{"1,1", "A"}, {"2,1", "_"}, {"2,2", "C"}}},
        {"repeat in one row", {{"A", "A", ""}}, {{"A", 1, 0, 0, 0}}, {{"1,1", "A"}}},
        {"repeat across rows",
         {{"A", "", "B"}, {"B", "C", ""}},
         {{"B", 0, 1, 2, 0}},
         {{"1,1", "A"}, {"1,2", "_"}, {"1,3", "B"}, {"2,2", "C"}}},
        {"unused row written nowhere", {{"", "", ""}, {"", "", "D"}}, {}, {{"2,1", "_"}, {"2,2", "_"}, {"2,3", "D"}}},
    };
    for (const auto &c : cases) {
        TBedGrid grid = Rows(3, c.rows);
        EXPECT_EQ(MarkRepeats(grid), c.repeats) << c.name;
        EXPECT_EQ(Result(PositionWrites(grid)), c.written) << c.name;
    }
    // Messages use the 0-based grid form, unlike the 1-based keys of the writes.
    EXPECT_EQ(PositionText(1, 0), "1,0"); // the message form of a position
}

TEST(BedGridTest, EveryPositionToThirteenByNineIsEmptiedBeforeTheCells)
{
    const auto writes = PositionWrites(Rows(3, {{"A"}}));
    ASSERT_GE(writes.size(), 117u);
    // The first 117 writes (13 rows by 9 columns) clear each position row by row: i = 9 gives row
    // 2, column 1. This is why stale positions such as 13,9 end up empty.
    for (int i = 0; i < 117; ++i) {
        EXPECT_EQ(writes[i].row, i / 9 + 1);
        EXPECT_EQ(writes[i].column, i % 9 + 1);
        EXPECT_TRUE(writes[i].value.isEmpty());
    }
}

class BedGridFileTest : public ConfigFixture {};

TEST_F(BedGridFileTest, TenImportedBedsWithFourColumnsReplaceEveryOtherPosition)
{
    // The file starts with stale beds at 1,1 and 13,9, a "_" at 3,3 and a camera key under 1,1.
    WriteIni("[SETTING]\nFORMAT_LAYOUT=1\n[1,1]\nBED=OLD\nURL1=http://cam\n[13,9]\nBED=FAR\n[3,3]\nBED=_\n");
    const TPlacement placement = PlaceBeds(4, BedIdentifiers(Numbered(10)));
    EXPECT_EQ(placement.leftOut, 0);
    ASSERT_TRUE(WritePositions(iniFile, PositionWrites(placement.grid)));

    std::map<QString, QString> expected;
    // With 4 columns, bed i fills row i/4+1 and column i%4+1; the tenth bed (i = 9) lands at
    // "3,2".
    for (int i = 0; i < 10; ++i)
        expected[QStringLiteral("%1,%2").arg(i / 4 + 1).arg(i % 4 + 1)] = QStringLiteral("B%1").arg(i + 1);
    // Only the ten new positions carry a BED value; the stale 13,9 and 3,3 entries were cleared.
    EXPECT_EQ(PositionsInFile(iniFile), expected);
    TIniFile ini(iniFile);
    EXPECT_EQ(ini.ReadString("1,1", "URL1", ""), "http://cam"); // camera keys stay
    EXPECT_EQ(ini.ReadString("SETTING", "FORMAT_LAYOUT", ""), "1");
    EXPECT_FALSE(QFile::exists(iniFile + ".positions"));
}

TEST(BedGridTest, MoreBedsThanCellsStopAtTheLastCell)
{
    // Setting 2 gives a 3 by 6 grid of 18 cells. B18 fills the last cell, column 2 of row 5, and
    // the remaining 2 beds are counted in leftOut.
    const TPlacement placement = PlaceBeds(2, BedIdentifiers(Numbered(20)));
    EXPECT_EQ(placement.grid.Beds().size(), 18);
    EXPECT_EQ(placement.grid.Cell(2, 5), "B18");
    EXPECT_EQ(placement.leftOut, 2);
}

TEST(BedGridTest, LoadingShowsEveryConfiguredPositionAndEachBedOnce)
{
    // File keys are 1-based (row, column). Z at 10,7 widens the grid to 7 columns, and A at 12,2
    // gives 12 rows. The "_" at 1,2 loads as an empty cell, and the second A is dropped from the
    // grid and reported as a repeat.
    const std::map<std::pair<int, int>, QString> file = {
        {{1, 1}, "A"}, {{1, 2}, "_"}, {{2, 1}, "B"}, {{10, 7}, "Z"}, {{12, 2}, "A"}};
    const TGridLoad load = LoadGrid(3, [&](int row, int column) {
        const auto it = file.find({row, column});
        return it == file.end() ? QString() : it->second;
    });
    EXPECT_EQ(load.grid.Columns(), 7);
    EXPECT_EQ(load.grid.Rows(), 12);
    EXPECT_EQ(load.grid.Beds(), QStringList({"A", "B", "Z"}));
    EXPECT_EQ(load.grid.Cell(6, 9), "Z");
    EXPECT_TRUE(load.grid.Cell(1, 0).isEmpty());
    EXPECT_EQ(load.repeats, (std::vector<TRepeatedBed>{{"A", 1, 11, 0, 0}}));

    // With setting 5 and X inside the 4 by 4 grid, nothing forces the grid larger.
    const TGridLoad small = LoadGrid(5, [](int row, int column) { return row == 2 && column == 2 ? "X" : ""; });
    EXPECT_EQ(small.grid.Columns(), 4); // nothing beyond: the setting's size
    EXPECT_EQ(small.grid.Rows(), 4);
}

TEST(RawIniTest, OnlyTextWithTheStationsSectionsMayReplaceTheFile)
{
    const struct {
        const char *text;
        bool accepted;
        const char *mentions;
    } cases[] = {
        {"", false, "no [section]"},
        {"IP=1.2.3.4\n", false, "no [section]"},
        {"[CORVANE]\n[STOMP]\n", false, "[LAYOUT_1]"},
        {"[corvane]\nIP=1\n [Stomp]\n[LAYOUT_1]\n", true, ""},
        {"; [CORVANE]\n[STOMP]\n[LAYOUT_1]\n", false, "[CORVANE]"},
    };
    for (const auto &c : cases) {
        const auto problem = RawIniProblem(QString::fromUtf8(c.text));
        EXPECT_EQ(!problem.has_value(), c.accepted) << c.text;
        if (problem) {
            EXPECT_TRUE(problem->contains(QLatin1String(c.mentions))) << problem->toStdString();
        }
    }
}
