/*
 * Picks the first FORMAT_LAYOUT_AUTO rule whose bed-count range holds the number of received beds.
 * When that rule's grid has more cells than there are beds, it blanks a fixed 13×9 block of
 * position sections in the INI file, writes the bed names row by row, records the layout name and
 * asks for a restart. A grid that is too small is reported through ShowStatus, and nothing is
 * written.
 */
#include "station/adapters/AutoBedLayout.h"

#include "config/RestartService.h"
#include "config/uConfiguration.h"
#include "logging/uLogger.h"
#include "protocol/parser/ParserFields.h"

namespace {

// Position sections cleared before the new grid is written.
constexpr int ClearedRows = 13;
// Blanking wipes positions that an earlier, larger grid left behind. Sections outside 13×9 are
// never cleared, but a rule larger than that is still written in full.
constexpr int ClearedColumns = 9;

// Row 2, column 3 gives the section "2,3".
QString PositionSection(int aRow, int aColumn)
{
    return QString::number(aRow) + u',' + QString::number(aColumn);
}

// Keeps the INI file open for the whole rewrite and closes it however the
// rewrite ends.
class TIniScope {
public:
    explicit TIniScope(TConfiguration &aConfiguration) : FConfiguration(aConfiguration)
    {
        FConfiguration.OpenIniFile();
    }
    // Runs even when a Write throws partway through, so the file is closed on every path out of
    // WriteGrid.
    ~TIniScope()
    {
        try {
            FConfiguration.CloseIniFile(true);
        } catch (...) {
            // Closing only releases the file object; nothing left to undo.
        }
    }
    TIniScope(const TIniScope &) = delete;
    TIniScope &operator=(const TIniScope &) = delete;

    void Write(const QString &aSection, const QString &aKey, const QString &aValue)
    {
        // Throws rather than writing through a null file object when OpenIniFile left no file.
        if (!FConfiguration.IniFile())
            throw EParserError(QStringLiteral("INI file not open"));
        FConfiguration.IniFile()->WriteString(aSection, aKey, aValue);
    }

private:
    TConfiguration &FConfiguration;
};

void WriteGrid(TConfiguration &aConfiguration, const QStringList &aBedNames, const TAutoLayoutRule &aRule)
{
    const QString bed = QStringLiteral("BED");
    TIniScope ini(aConfiguration);
    for (int row = 1; row <= ClearedRows; ++row)
        for (int column = 1; column <= ClearedColumns; ++column)
            ini.Write(PositionSection(row, column), bed, QString());
    for (int row = 1; row <= aRule.Rows; ++row) {
        for (int column = 1; column <= aRule.Columns; ++column) {
            // Row-major index. With 4 columns, row 2, column 3 gives k = 1*4+2 = 6, the seventh
            // name. Cells past the last name are written empty, and qint64 keeps the product from
            // overflowing int.
            const qint64 k = qint64(row - 1) * aRule.Columns + (column - 1);
            ini.Write(PositionSection(row, column), bed, k < aBedNames.size() ? aBedNames[qsizetype(k)] : QString());
        }
    }
    ini.Write(QStringLiteral("SETTING"), QStringLiteral("FORMAT_LAYOUT"), aRule.Layout);
}

} // namespace

std::optional<TAutoLayoutRule> FindAutoLayoutRule(const QString &aRules, int aBedCount)
{
    if (aRules.size() <= 1)
        return std::nullopt;
    TFieldReader rules(aRules);
    // Only text ended by ';' forms a rule. Given "1-4|A|2|2;5-9|B|3|3;" and 6 beds, the first
    // range fails and the second matches, giving 3 columns by 3 rows.
    while (rules.Contains(u';')) {
        TFieldReader rule(rules.Next(u';'));
        TAutoLayoutRule parsed;
        parsed.Min = StrictInt(rule.Next(u'-'));
        parsed.Max = StrictInt(rule.Next(u'|'));
        parsed.Layout = rule.NextString(u'|');
        parsed.Columns = StrictInt(rule.Next(u'|'));
        // Rows takes everything left after the third '|'.
        parsed.Rows = StrictInt(rule.Rest());
        if (parsed.Min <= aBedCount && aBedCount <= parsed.Max)
            return parsed;
    }
    return std::nullopt;
}

void RunAutoBedLayout(const TAutoLayoutTargets &aTargets, const QStringList &aBedNames)
{
    const int bedCount = int(aBedNames.size());
    const std::optional<TAutoLayoutRule> rule =
        FindAutoLayoutRule(aTargets.Configuration.Setting().fFormatLayoutAuto, bedCount);
    if (!rule)
        return;
    const qint64 capacity = qint64(rule->Columns) * rule->Rows;
    // The grid must have strictly more cells than beds, so a 3×3 grid with 9 beds is reported and
    // nothing is written.
    if (capacity <= bedCount) {
        aTargets.ShowStatus(QStringLiteral("Error bedlist layout:") + rule->Layout + QStringLiteral(" Beds layout: ") +
                            QString::number(capacity) + QStringLiteral(" < found: ") + QString::number(bedCount));
        return;
    }
    WriteGrid(aTargets.Configuration, aBedNames, *rule);
    LogDebug(QStringLiteral("*Restart with: ") + rule->Layout);
    // Called only after WriteGrid has returned, so the INI file has already been closed by the
    // scope's destructor.
    aTargets.Restart.RestartHalvora(QStringLiteral("RedoIniBedList"), false);
}
