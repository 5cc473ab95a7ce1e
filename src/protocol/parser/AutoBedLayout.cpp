/*
 * Picks the FORMAT_LAYOUT_AUTO rule that fits the number of received beds. It then clears a fixed
 * block of position sections in the INI file, writes the bed names row by row, records the layout
 * name and asks for a restart. If the grid has no more cells than there are beds, only a status
 * text is shown and the INI file is left untouched. A scope object keeps the INI file open for all
 * the writes of one rewrite.
 */
#include "protocol/parser/AutoBedLayout.h"

#include "protocol/parser/ParserFields.h"

namespace {

// Position sections cleared before the new grid is written.
constexpr int ClearedRows = 13;
constexpr int ClearedColumns = 9;

QString PositionSection(int aRow, int aColumn)
{
    // Section names are "row,column": row 3, column 2 gives "3,2".
    return QString::number(aRow) + u',' + QString::number(aColumn);
}

// Keeps the INI file open for the whole rewrite and closes it however the
// rewrite ends.
class TIniScope {
public:
    // Opening in the constructor and closing in the destructor keeps the two paired, even when a
    // write throws.
    explicit TIniScope(IParserSettings &aSettings) : FSettings(aSettings) { FSettings.OpenIniFile(); }
    ~TIniScope()
    {
        try {
            // A destructor must not let an exception escape, so any failure while closing is
            // swallowed here.
            FSettings.CloseIniFile();
        } catch (...) {
            // Closing only releases the file object; nothing left to undo.
        }
    }
    TIniScope(const TIniScope &) = delete;
    TIniScope &operator=(const TIniScope &) = delete;

private:
    IParserSettings &FSettings;
};

void WriteGrid(IParserSettings &aSettings, const QStringList &aBedNames, const TAutoLayoutRule &aRule)
{
    const QString bed = QStringLiteral("BED");
    TIniScope ini(aSettings);
    // Clearing the whole 13 by 9 block first removes beds of a larger earlier grid that the new
    // grid would not overwrite.
    for (int row = 1; row <= ClearedRows; ++row)
        for (int column = 1; column <= ClearedColumns; ++column)
            aSettings.WriteIniString(PositionSection(row, column), bed, QString());
    for (int row = 1; row <= aRule.Rows; ++row) {
        for (int column = 1; column <= aRule.Columns; ++column) {
            // k is the row-major index: with 4 columns, row 2 column 3 gives k = 1*4 + 2 = 6, the
            // seventh name. Cells past the last name are written empty; qint64 keeps the product
            // from overflowing int.
            const qint64 k = qint64(row - 1) * aRule.Columns + (column - 1);
            aSettings.WriteIniString(
                PositionSection(row, column), bed, k < aBedNames.size() ? aBedNames[qsizetype(k)] : QString());
        }
    }
    aSettings.WriteIniString(QStringLiteral("SETTING"), QStringLiteral("FORMAT_LAYOUT"), aRule.Layout);
}

} // namespace

std::optional<TAutoLayoutRule> FindAutoLayoutRule(const QString &aRules, int aBedCount)
{
    // A text of zero or one characters is treated as holding no rule.
    if (aRules.size() <= 1)
        return std::nullopt;
    TFieldReader rules(aRules);
    // Only rules ended by ';' are read; a final rule without one is never looked at.
    while (rules.Contains(u';')) {
        TFieldReader rule(rules.Next(u';'));
        TAutoLayoutRule parsed;
        parsed.Min = StrictInt(rule.Next(u'-'));
        parsed.Max = StrictInt(rule.Next(u'|'));
        parsed.Layout = rule.NextString(u'|');
        parsed.Columns = StrictInt(rule.Next(u'|'));
        parsed.Rows = StrictInt(rule.Rest());
        // Both ends of the range are included: a rule 5-8 matches 5 beds and 8 beds. Rules are
        // tried in text order.
        if (parsed.Min <= aBedCount && aBedCount <= parsed.Max)
            return parsed;
    }
    return std::nullopt;
}

void RunAutoBedLayout(const TAutoLayoutTargets &aTargets, const QStringList &aBedNames)
{
    const int bedCount = int(aBedNames.size());
    const std::optional<TAutoLayoutRule> rule = FindAutoLayoutRule(aTargets.Settings.FormatLayoutAuto(), bedCount);
    if (!rule)
        return;
    const qint64 capacity = qint64(rule->Columns) * rule->Rows;
    // The grid must have strictly more cells than there are beds: 3 columns by 2 rows gives 6
    // cells, which is reported as an error for 6 beds.
    if (capacity <= bedCount) {
        aTargets.ShowStatus(QStringLiteral("Error bedlist layout:") + rule->Layout + QStringLiteral(" Beds layout: ") +
                            QString::number(capacity) + QStringLiteral(" < found: ") + QString::number(bedCount));
        return;
    }
    WriteGrid(aTargets.Settings, aBedNames, *rule);
    aTargets.Log.Debug(QStringLiteral("*Restart with: ") + rule->Layout);
    // The restart is requested only after WriteGrid has returned, that is, after all positions and
    // the layout are written and the INI file is closed.
    aTargets.Settings.RestartHalvora(QStringLiteral("RedoIniBedList"));
}
